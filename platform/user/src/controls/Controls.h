// What the standard controls (Button.cpp, Edit.cpp, Static.cpp, ListBox.cpp,
// ComboBox.cpp, ScrollBarCtl.cpp) share: notifications to the parent, owner
// drawing through the drawing layer's DCs, the item delegate of list and
// combo boxes (their items are an ItemStore), and keys that reach a
// control's widget through the message queue.
//
// Each control keeps its state in a record hung on its window (extra bytes)
// and answers its messages from it (ControlWindow.h); its Qt widget shows
// that state and hands what the user does back as the same state changes and
// notifications.
#pragma once
#include "ControlWindow.h"
#include <user/Window.h>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

class QKeyEvent;
class QPainter;

namespace vn::user::ctl {

inline QString ToQ(const std::wstring &s) { return QString::fromWCharArray(s.data(), static_cast<qsizetype>(s.size())); }
inline std::wstring FromQ(const QString &s) { return s.toStdWString(); }
inline DWORD StyleOf(HWND hwnd) { return ControlStyle(hwnd); }

// The widget of a control, on the thread that may touch it; null elsewhere.
QWidget *LiveWidget(HWND hwnd);

// WM_COMMAND to the parent with the control's id and the code.
void Notify(HWND hwnd, int code);

// Sends WM_DRAWITEM to the parent with a DC drawing into image, whose
// coordinates are the control's client coordinates; clip limits it.
void DrawItem(HWND hwnd, QImage &image, const QRect &clip, UINT ctlType, UINT itemId, UINT action, UINT state,
              const RECT &rcItem, ULONG_PTR itemData);
// WM_MEASUREITEM to the parent: the item height it answers (at least 1).
UINT MeasureItem(HWND hwnd, UINT ctlType, UINT itemId, ULONG_PTR itemData, UINT defaultHeight);
// Pixels of a bitmap or icon handle, null when the drawing layer has none.
QImage ImageOfHandle(HANDLE handle);
// The text height of the Qt font, the default item height.
int DefaultItemHeight();

class ItemStore;
// A delegate for the item view of a list box or combo box: it sizes rows by
// the store's heights, and owner-draw rows are drawn by the parent
// (WM_DRAWITEM) into the view's image, in the view's coordinates. store
// gives the control's items, null once they are gone.
// tabStops, when given, answers whether the control expands tabs in its
// rows and where its stops lie (pixels from the row's text start, ascending;
// past the last, stops repeat at the last gap): such rows draw their
// tab-separated pieces at the stops.
QObject *MakeItemDelegate(HWND hwnd, const ItemStore *(*store)(HWND hwnd), QObject *parent,
                          bool (*tabStops)(HWND hwnd, std::vector<int> &stops) = nullptr);

// WM_DELETEITEM for an owner-draw item going away.
void DeleteItemNotice(HWND hwnd, UINT ctlType, UINT itemId, ULONG_PTR data);

// Keys reach a Qt-backed control through the message queue, as on Windows:
// the widget's key events become WM_KEYDOWN/WM_CHAR posted to the focus
// (so a dialog's IsDialogMessage sees them first), and the control's
// procedure hands them back to the widget with DeliverKey.
void RouteKeys(HWND hwnd, QWidget *widget);
// Gives a key message to the widget as a Qt key event; WM_CHAR carries its
// character as the event's text. False when there is no widget.
bool DeliverKey(QWidget *widget, UINT message, WPARAM wParam, LPARAM lParam, bool withText);
// Focus taken by a widget inside a control (a combo box's edit field).
void WatchFocus(HWND hwnd, QWidget *inner);

// Registration, one per control file.
void RegisterButtonClass();
void RegisterEditClass();
void RegisterStaticClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();

} // namespace vn::user::ctl
