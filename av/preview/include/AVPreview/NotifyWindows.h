// Gives the engine's notification objects (CNotifyWnd) their hidden windows
// and timers; done when this library loads.
#pragma once

namespace QuarnAV {

void InstallNotifyWindows();

} // namespace QuarnAV
