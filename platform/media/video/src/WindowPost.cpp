/*
 * Queues a message to a window through a C-linkage function and returns PostMessageW's own result.
 */
#include "dshow/WindowPost.h"

#include <windows.h>

extern "C" BOOL VnPostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(window, message, wParam, lParam);
}
