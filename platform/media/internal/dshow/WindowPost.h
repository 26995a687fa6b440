// Posting to a window from the media layer, which links no window layer: the
// media layer's window-side library (platform_media_video) offers the call,
// looked up by name the first time there is a window to tell.
#pragma once
#include <windows.h>

extern "C" BOOL VnPostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace vn::dshow {

// FALSE when the window-side library is not there.
inline BOOL PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using PostFunction = decltype(&VnPostWindowMessage);
    static HMODULE module = LoadLibraryW(L"platform_media_video.dll");
    static auto post = module ? reinterpret_cast<PostFunction>(GetProcAddress(module, "VnPostWindowMessage")) : nullptr;
    return post ? post(window, message, wParam, lParam) : FALSE;
}

} // namespace vn::dshow
