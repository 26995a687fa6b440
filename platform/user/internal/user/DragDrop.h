// Drag and drop over windows: file lists dropped on windows that accept
// them, and the hand-over of Qt's drag events to the drop targets that the
// OLE layer registers on windows.
#pragma once
#include "Window.h"

class QEvent;

namespace vn::user {

// A CF_HDROP block: DROPFILES, then the names (wide), each terminated, and
// an empty name. Null when out of memory.
HGLOBAL MakeDropFiles(const std::vector<std::wstring> &files, POINT pt, BOOL fNC);

// Handles Qt's drag events (enter, move, leave, drop) over a window that
// has a drop target; true when the event was taken.
using DropTargetHandler = bool (*)(HWND hwnd, QEvent *event);
void SetDropTargetHandler(DropTargetHandler handler);
// Marks a window as having a drop target or not; its widget takes drags
// while it has one or accepts files.
void SetWindowDropTarget(HWND hwnd, bool bRegistered);
bool HasDropTarget(HWND hwnd);
bool WindowAcceptsDrops(HWND hwnd);

// The drag events of a window's widget: its drop target's, else a file
// list for a window that accepts files (WM_DROPFILES).
bool DragEvent(HWND hwnd, QEvent *event);

} // namespace vn::user
