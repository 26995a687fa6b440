// What the common controls share: notifications to the parent, image lists
// as Qt images, Qt input turned into the control's own messages, custom draw
// and in-place label editing.
#pragma once
#include "controls/ControlWindow.h"
#include <user/Window.h>
#include <commctrl.h>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

class QLineEdit;

namespace vn::user {

inline QString ToQString(const std::wstring &text)
{
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::wstring FromQString(const QString &text) { return text.toStdWString(); }
inline QColor FromColorRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Copies text into a caller's buffer of cch characters, always terminated.
void CopyText(const std::wstring &text, LPWSTR buffer, int cch);
// Text from a caller: null and the callback marker give nothing.
std::wstring TextFrom(LPCWSTR text);

// WM_NOTIFY to the window a control reports to (its parent unless told
// otherwise); fills the header.
LRESULT SendNotify(HWND control, UINT code, NMHDR *header, HWND to = nullptr);
// The same with only a header.
LRESULT SendSimpleNotify(HWND control, UINT code, HWND to = nullptr);

// Image lists (ImageList.cpp): whether a handle is a live list, its image
// size, and one image composed for drawing (premultiplied ARGB).
bool ImageListValid(HIMAGELIST himl);
QSize ImageListSize(HIMAGELIST himl);
int ImageListCount(HIMAGELIST himl);
QImage ImageListImage(HIMAGELIST himl, int index, UINT style = ILD_TRANSPARENT);
// A masked list of the given images (the check boxes a control makes itself).
HIMAGELIST ImageListFromImages(int cx, int cy, const std::vector<QImage> &images);
// A one-image list of an icon and a label, as drag images show an item.
HIMAGELIST MakeItemDragImage(const QImage &icon, const QString &text, const QFont &font, int height);
// Check box state images: blank, unchecked, checked (state index 1 and 2).
HIMAGELIST MakeCheckBoxImageList();

// Qt's mouse and key input on a control's widgets becomes messages of its
// window (posted as for any window), so the control's procedure, and any
// subclass, handles them. Positions are in the window's client area, which
// is `control`'s rectangle less the window's non-client edges.
void RouteInput(HWND hwnd, QWidget *control, QWidget *target, bool wheel = false);
// A point of the window's client area in `target`'s coordinates, and back.
QPoint ClientToWidget(HWND hwnd, QWidget *control, QWidget *target, POINT pt);
POINT WidgetToClient(HWND hwnd, QWidget *control, QWidget *target, QPoint pt);

// Custom draw: a paint pass asks the parent at CDDS_PREPAINT, then for each
// item when it asked for item notifications.
struct CustomDrawPass {
    bool itemDraw { false };
    bool postPaint { false };
};
// What the parent draws during custom draw: a DC over a transparent image
// of the control's client area, kept for one paint pass. An item's part of
// it is cleared before the parent is asked and laid over the control's own
// painting after (under it for a pre-paint the control paints over).
class CustomDrawSurface {
public:
    ~CustomDrawSurface() { End(); }
    void Begin(HWND hwnd, const QSize &clientSize);
    void End();
    HDC Dc() const { return m_dc; }
    void Clear(const QRect &clientRect);
    // Lays the part drawn in clientRect over painter, whose coordinates are
    // the client's moved by offset.
    void Composite(class QPainter *painter, const QRect &clientRect, const QPoint &offset);

private:
    QImage m_image;
    HDC m_dc { nullptr };
};

// In-place label editing over a control's widget: an edit window when the
// Edit class is there, otherwise a Qt line edit. done(accepted, text) runs
// once when editing ends.
class LabelEditor {
public:
    LabelEditor() = default;
    ~LabelEditor();
    bool Begin(HWND owner, QWidget *host, const QRect &rect, const std::wstring &text,
               std::function<void(bool accepted, const std::wstring &text)> done);
    void End(bool accept);
    bool Active() const { return m_active; }
    HWND EditWindow() const { return m_edit; }

private:
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool m_active { false };
    HWND m_edit { nullptr };
    WNDPROC m_previous { nullptr };
    QLineEdit *m_line { nullptr };
    std::function<void(bool, const std::wstring &)> m_done;
};

// A stable merge sort that stays within its range whatever the comparison
// answers: the comparison functions are the program's, and one that is not
// a strict ordering must give some order, never a crash.
template <typename T, typename Less> void SafeStableSort(std::vector<T> &items, Less less)
{
    const size_t n = items.size();
    std::vector<T> buffer(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi)
                buffer[k++] = less(items[b], items[a]) ? std::move(items[b++]) : std::move(items[a++]);
            while (a < mid)
                buffer[k++] = std::move(items[a++]);
            while (b < hi)
                buffer[k++] = std::move(items[b++]);
        }
        items.swap(buffer);
    }
}

// The widget of a window when on the user-interface thread.
template <typename T> T *ControlWidget(HWND hwnd)
{
    return OnGuiThread() ? dynamic_cast<T *>(WidgetOf(hwnd)) : nullptr;
}

} // namespace vn::user
