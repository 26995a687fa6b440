// Posting to a window from the media layer, which links no window layer: the
// media layer's window-side library (platform_media_video) offers the call,
// and the graph looks it up by name when it has a window to tell.
#pragma once
#include <windef.h>

extern "C" BOOL VnPostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
