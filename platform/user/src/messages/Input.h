// Qt's events as window messages.
#pragma once
#include <user/Window.h>

class QEvent;
class QKeyEvent;
class QObject;

namespace vn::user {

// Turns an event of a window's own widget into messages; true when it was
// taken (Qt's default handling is then skipped).
bool HandleWindowEvent(HWND hwnd, QWidget *widget, QEvent *event);
// A control's widget took Qt's focus: the window focus follows.
void NoteQtFocus(HWND hwnd);
// Deletes widgets of destroyed windows once no event handler runs.
void EmptyGraveyard();
// Keys that a menu takes while it is open never reach the queue: the keys'
// state follows them at once, as when the menu's own loop takes them from it
// (a menu opened with Alt and a letter takes the release of Alt).
void NoteKeyTakenByMenu(QKeyEvent *event);
// Makes a menu widget (a menu bar or a menu) note the keys it takes so.
void WatchMenuKeys(QObject *menu);
// The virtual-key code of a Qt key, 0 for none.
int VirtualKeyFromQt(int qtKey);

} // namespace vn::user
