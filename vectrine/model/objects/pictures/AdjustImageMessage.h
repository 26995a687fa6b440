// The message a finished image-adjustment thread posts to the main window
// (the thread's serial number in wParam), and its handler: the main frame's map sends the
// message here. Closing the main frame stops the first running thread
// (AdjustImageThreadManager::StopFirst).
#pragma once

#include <windef.h>

constexpr UINT AdjustImageFinishedMessage = 0x807C;

// Collects the thread and hands a result to its client; answers 0.
LRESULT DeliverAdjustedImage(WPARAM wParam, LPARAM lParam);
