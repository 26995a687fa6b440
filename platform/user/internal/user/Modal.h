// Modal loops: message boxes, popup menus, dialogs (the dialog layer uses
// this too) and window drags run one, so other windows keep painting and
// their timers keep firing while it lasts.
#pragma once
#include <windows.h>
#include <functional>

namespace vn::user {

// Disables owner (and its top-level window) while the loop runs. Each message
// first goes through CallMsgFilter(msgf), then to handle, which dispatches it
// (or not) and returns false to end the loop. WM_QUIT ends the loop and is
// posted again for the outer loop.
void RunModalLoop(HWND owner, int msgf, const std::function<bool(MSG &msg)> &handle);

// A loop until done() holds; messages are translated and dispatched.
void RunModalLoopUntil(HWND owner, int msgf, const std::function<bool()> &done);

} // namespace vn::user
