// The save level, which picks the format of a save to "stdio".
#pragma once

/// At level 1, as at the start, a save to "stdio" writes version 4 whatever its options say.
int defaultSaveLevel();
