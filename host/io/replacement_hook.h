// Where a test may act in the middle of a replacement, as another process could.
#pragma once

#include <functional>

namespace korvex::io {

/// Runs `hook` whenever `ioReplacement::open` has opened its target, before it looks at it; an
/// empty one runs nothing.
void setOpenedTargetHook(std::function<void()> hook);

}  // namespace korvex::io
