// Top-level windows of this user's other processes. A process that shows a
// top-level window answers on a local socket in the user's runtime folder,
// named for its process id; another process lists its windows, asks whether
// one still exists and sends it WM_COPYDATA or WM_CLOSE there. Such a
// window is known here by a stand-in handle that no window of this process
// ever has.
#pragma once
#include "windef.h"

#include <functional>

namespace vn::user {

// This process answers for its windows from now on (once; later calls do
// nothing). Called when a top-level window is first shown.
void PublishWindows();

// True when hwnd stands for a window of another process.
bool IsRemoteHandle(HWND hwnd);
// Whether that window still exists (asked of its process).
bool RemoteWindowExists(HWND hwnd);
// Its process and thread; false for a handle that is no stand-in.
bool RemoteWindowOwner(HWND hwnd, DWORD *processId, DWORD *threadId);
// Calls visit with each top-level window of the other processes, until it
// answers false; false then.
bool EnumRemoteWindows(const std::function<bool(HWND)> &visit);
// Sends WM_COPYDATA (wParam the sender's window) or WM_CLOSE to a window of
// another process and waits for its answer, at most a few seconds. Other
// messages do not cross: 0.
LRESULT SendToRemoteWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// True when process answers with at least one top-level window.
bool ProcessHasWindows(DWORD processId);

} // namespace vn::user
