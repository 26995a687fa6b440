// Answering the property frame (OleCreatePropertyFrame) without a person:
// tests drive its pages through the frame's window.
#pragma once
#include <windows.h>

// Called once the frame is up with its first page shown; the frame is a
// property sheet (PropSheet_ messages reach its pages and buttons). The
// answer returns IDOK or IDCANCEL, which the frame then presses; a frame that
// stays open after OK (a page refused its values) is cancelled. Without an
// answer and without a display the frame is cancelled at once.
typedef int (*VN_PROPERTYFRAME_ANSWER)(HWND hwndFrame);
VN_PROPERTYFRAME_ANSWER VnSetPropertyFrameAnswer(VN_PROPERTYFRAME_ANSWER pfnAnswer);
