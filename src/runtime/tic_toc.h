// The stopwatch behind tic and toc, as the timing features see it.
#pragma once

enum class TicTocMode { ClockVector, PerformanceCounter, TimeOfDay, CpuCounter };

TicTocMode ticTocMode() noexcept;
void setTicTocMode(TicTocMode mode);

/// The tick of the current mode's clock, in seconds.
double ticTocResolution();
/// The shortest time that toc reports right after tic. The user's own tic is left as it was.
double ticTocOverhead();
