// Qt's events as window messages.
#pragma once
#include <user/Window.h>

class QEvent;

namespace vn::user {

// Turns an event of a window's own widget into messages; true when it was
// taken (Qt's default handling is then skipped).
bool HandleWindowEvent(HWND hwnd, QWidget *widget, QEvent *event);
// A control's widget took Qt's focus: the window focus follows.
void NoteQtFocus(HWND hwnd);
// Deletes widgets of destroyed windows once no event handler runs.
void EmptyGraveyard();
// The virtual-key code of a Qt key, 0 for none.
int VirtualKeyFromQt(int qtKey);

} // namespace vn::user
