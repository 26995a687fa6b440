// The standard controls' shared parts and their registration.
#include "Controls.h"
#include "ItemStore.h"
#include "messages/Input.h"
#include "windows/WindowDC.h"
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>

namespace vn::user {

// Registers the system control classes and supplies what the controls share. Messages to the
// parent are sent synchronously with the control's ID, so the parent has dealt with them before
// the helper returns. A key pressed in a widget goes through KeyRouter to the window side and
// comes back through DeliverKey; the per-thread g_delivering marks the way back, so the key does
// not circle. The item delegate reads rows from an ItemStore at each request and lets Qt paint
// them, sets tabbed pieces at stops, or has the parent draw into an image.
void RegisterControlClasses()
{
    ctl::RegisterButtonClass();
    ctl::RegisterEditClass();
    ctl::RegisterStaticClass();
    ctl::RegisterListBoxClass();
    ctl::RegisterComboBoxClass();
    ctl::RegisterScrollBarClass();
}

} // namespace vn::user

namespace vn::user::ctl {

namespace {

// Set while a key message is handed back to a widget, so the router lets it through.
thread_local int g_delivering = 0;

// Catches keys before the widget sees them and turns them over to the control's window. The window
// handle can outlive or predate Qt's view of things, so it is checked with IsWindow at each event.
class KeyRouter final : public QObject {
public:
    KeyRouter(HWND hwnd, QObject *parent) : QObject(parent), m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (g_delivering || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
            return false;
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || !IsWindow(m_hwnd))
            return false;
        // The key goes to the focus window, which is this control once Qt's focus is here.
        if (type != QEvent::ShortcutOverride && GetFocus() != m_hwnd)
            SetFocus(m_hwnd);
        // The answer is the filter's verdict: true keeps the event from the widget, which then
        // gets the key only if the control's procedure hands it back with DeliverKey.
        return HandleWindowEvent(m_hwnd, widget, event);
    }

private:
    HWND m_hwnd;
};

// Reports focus arriving at a widget inside a control, such as a combo's line edit, as focus for
// the control's window. It only listens: the filter returns false, so Qt handles the event as
// usual.
class FocusWatcher final : public QObject {
public:
    FocusWatcher(HWND hwnd, QObject *parent) : QObject(parent), m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && IsWindow(m_hwnd))
            NoteQtFocus(m_hwnd);
        return false;
    }

private:
    HWND m_hwnd;
};

// Letters, digits and F1 to F12 are mapped by their distance from the first of the run: 'C' is two
// past 'A', so it gives Key_A + 2, which is Key_C. Zero means no mapping, and DeliverKey then
// refuses the key.
int QtKeyOfVirtual(WPARAM vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + static_cast<int>(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

} // namespace

// Qt widgets may be touched only on the GUI thread, so on other threads this answers null, and
// callers treat that like a window without a widget.
QWidget *LiveWidget(HWND hwnd) { return OnGuiThread() ? WidgetOf(hwnd) : nullptr; }

void Notify(HWND hwnd, int code)
{
    HWND parent = GetParent(hwnd);
    // The ID goes in the low word and the code in the high one: control 5 sending CBN_CLOSEUP,
    // which is 8, gives 0x00080005. The parent may do anything in its handler, including
    // destroying the control, before this returns.
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), static_cast<WORD>(code)),
                     reinterpret_cast<LPARAM>(hwnd));
}

// Lets the parent draw one item into an image. The rectangle is in the image's coordinates, and
// the clip keeps drawing inside the item; without a parent, a DC bridge or an image with pixels,
// nothing is drawn.
void DrawItem(HWND hwnd, QImage &image, const QRect &clip, UINT ctlType, UINT itemId, UINT action, UINT state,
              const RECT &rcItem, ULONG_PTR itemData)
{
    const WindowDCBridge &bridge = GetWindowDCBridge();
    HWND parent = GetParent(hwnd);
    if (!parent || !bridge.create || image.isNull())
        return;
    HDC hdc = bridge.create(&image, QRegion(clip), hwnd);
    if (!hdc)
        return;
    const UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
    DRAWITEMSTRUCT dis { ctlType, id, itemId, action, state, hwnd, hdc, rcItem, itemData };
    SendMessageW(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    // The DC lives only for the one message: the parent has finished with it once SendMessageW
    // returns, and the caller can then use the image.
    bridge.release(hdc);
}

UINT MeasureItem(HWND hwnd, UINT ctlType, UINT itemId, ULONG_PTR itemData, UINT defaultHeight)
{
    RECT client {};
    GetClientRect(hwnd, &client);
    const UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
    // Filled with the default height beforehand, so a parent that does not answer leaves that
    // height in place.
    MEASUREITEMSTRUCT mis { ctlType, id, itemId, static_cast<UINT>(client.right), defaultHeight, itemData };
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis));
    // Keeps an answer of 0 from producing rows without height: 0 becomes 1, and 40000 becomes
    // 32767.
    return std::clamp<UINT>(mis.itemHeight, 1, 32767);
}

// Gives a null image when there is no handle or no bitmap reader, so callers can test isNull().
QImage ImageOfHandle(HANDLE handle)
{
    QImage image;
    const auto read = GetWindowDCBridge().readBitmap;
    if (handle && read)
        read(reinterpret_cast<HBITMAP>(handle), image);
    return image;
}

int DefaultItemHeight()
{
    // Font metrics need a running QApplication; without one a fixed 16 is used. With a font 15
    // pixels high the answer is 17.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 16;
    return QFontMetrics(QApplication::font()).height() + 2;
}

// The index and data come from the caller and are not looked up, because the item may have left
// the store already.
void DeleteItemNotice(HWND hwnd, UINT ctlType, UINT itemId, ULONG_PTR data)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    const UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
    DELETEITEMSTRUCT dis { ctlType, id, itemId, hwnd, data };
    SendMessageW(parent, WM_DELETEITEM, id, reinterpret_cast<LPARAM>(&dis));
}

// The filter's parent is the widget it watches, so it is deleted with the widget and needs no
// removal.
void RouteKeys(HWND hwnd, QWidget *widget)
{
    if (widget)
        widget->installEventFilter(new KeyRouter(hwnd, widget));
}

void WatchFocus(HWND hwnd, QWidget *inner)
{
    if (inner)
        inner->installEventFilter(new FocusWatcher(hwnd, inner));
}

// Turns a key message into a Qt key event for the widget. True means the event was delivered, not
// that the widget used it; false means there was no widget or the key is not passed on.
bool DeliverKey(QWidget *widget, UINT message, WPARAM wParam, LPARAM lParam, bool withText)
{
    if (!widget)
        return false;
    Qt::KeyboardModifiers modifiers;
    // GetKeyState sets the high bit of its short while a key is down, which makes the value
    // negative.
    if (GetKeyState(VK_SHIFT) < 0)
        modifiers |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) < 0)
        modifiers |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) < 0)
        modifiers |= Qt::AltModifier;
    const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
    int key = 0;
    QString text;
    if (message == WM_CHAR || message == WM_SYSCHAR) {
        const auto ch = static_cast<char32_t>(wParam);
        // Control characters are dropped here because their keys come as WM_KEYDOWN too:
        // Backspace, for one, also arrives as character 8 and would otherwise act twice.
        if (ch < 0x20)
            return false;
        text = QString::fromUcs4(&ch, 1);
        // Qt names letter keys by their capitals, so 'a' gives the key code of 'A' while the text
        // keeps the small letter.
        key = text.toUpper().at(0).unicode();
    } else {
        // Tab, Return and Escape are the dialog's keys; a control left
        // alone with them does nothing (Qt would move focus or click).
        if (wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE)
            return false;
        key = QtKeyOfVirtual(wParam);
        if (!key)
            return false;
        if (withText && key == Qt::Key_Space)
            text = QStringLiteral(" ");
    }
    // Bit 30 says the key was already down, which marks an auto-repeat. It is also set on each key
    // release, so releases are left out.
    QKeyEvent event(up ? QEvent::KeyRelease : QEvent::KeyPress, key, modifiers, text, ((lParam >> 30) & 1) && !up);
    // Straight to the widget: a key it does not take must not travel on to
    // the parent's widget, which would post it to the focus window again.
    ++g_delivering;
    // Calling event() directly passes by the event filters as well as the parent chain. The cast
    // is needed because event() is public in QObject but protected in QWidget.
    static_cast<QObject *>(widget)->event(&event);
    --g_delivering;
    return true;
}

} // namespace vn::user::ctl

#include <QPainter>
#include <QStyledItemDelegate>
#include <QAbstractItemView>

namespace vn::user::ctl {

namespace {

// Draws and measures the rows of a list for a control. It keeps the window handle and a lookup
// function, not the store, so a row asked for after the record is gone falls back to Qt's
// painting.
class ItemDelegate final : public QStyledItemDelegate {
public:
    ItemDelegate(HWND hwnd, const ItemStore *(*store)(HWND), QObject *parent,
                 bool (*tabStops)(HWND, std::vector<int> &))
        : QStyledItemDelegate(parent), m_hwnd(hwnd), m_store(store), m_tabStops(tabStops)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const ItemStore *store = m_store(m_hwnd);
        // The width stays Qt's and only the height comes from the store, because rows may differ
        // in a variable-height control. Without a store, 16 is used.
        size.setHeight(store ? store->RowHeight(StyleOf(m_hwnd), index.row()) : 16);
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ItemStore *store = m_store(m_hwnd);
        const Item *item = store ? store->At(index.row()) : nullptr;
        if (!item || !store->KindOf(StyleOf(m_hwnd)).ownerDraw) {
            std::vector<int> stops;
            // Tabs matter only if the control supplied a stop function, that function says yes,
            // and the text really holds a tab; other rows take Qt's normal path.
            if (m_tabStops && m_tabStops(m_hwnd, stops) && index.data().toString().contains(QLatin1Char('\t')))
                PaintWithTabs(painter, option, index, stops);
            else
                QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The parent draws with a DC over an image of the whole view, so
        // that rcItem is in the view's own coordinates.
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        // The image must reach at least the row's far corner: a row ending at pixel 199 across and
        // 59 down needs 200 by 60, even if the viewport is smaller.
        const QSize size = view ? view->viewport()->size().expandedTo(QSize(option.rect.right() + 1, option.rect.bottom() + 1))
                                : QSize(option.rect.right() + 1, option.rect.bottom() + 1);
        // The image is kept between rows and made anew only when the size changes. It is filled
        // again for each row, so no drawing is left over from the one before.
        if (m_image.size() != size)
            m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(option.palette.base().color());
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            state |= ODS_DISABLED;
        const QRect r = option.rect;
        const RECT rc { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
        DrawItem(m_hwnd, m_image, r, store->CtlType(), static_cast<UINT>(index.row()), ODA_DRAWENTIRE, state, rc,
                 item->data);
        // Copies only this row out of the view-sized image, to the same place it was drawn at.
        painter->drawImage(r.topLeft(), m_image, r);
    }

private:
    // The row as the style draws it without its text, then each
    // tab-separated piece from its stop, cut where the next one starts.
    void PaintWithTabs(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                       const std::vector<int> &stops) const
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QStringList pieces = opt.text.split(QLatin1Char('\t'));
        opt.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // Gives stops past the end of the list by repeating the last gap. With stops 20 and 50 the
        // next are 80 and 110; a single stop of 40 goes on to 80 and 120; with none, they fall at
        // each 32 pixels.
        auto stopAt = [&stops](int i) {
            if (i < static_cast<int>(stops.size()))
                return stops[static_cast<size_t>(i)];
            const int last = stops.empty() ? 0 : stops.back();
            const int gap = stops.size() >= 2 ? stops.back() - stops[stops.size() - 2] : (stops.empty() ? 32 : stops.back());
            return last + gap * (i - static_cast<int>(stops.size()) + 1);
        };
        // The view uses the same painter for other rows, so the font and pen set here are undone
        // by the restore at the end.
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                          opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(opt.font);
        int x = 0;
        int stop = 0;
        // With stops 20 and 50 and a first piece 35 wide, stop 20 is already passed, so the second
        // piece starts at 50. The stop index only moves forward, and x is the right end of the
        // last piece.
        for (int i = 0; i < pieces.size(); ++i) {
            // A tab moves on to the first stop past the text before it.
            while (i > 0 && stopAt(stop) <= x)
                ++stop;
            const int left = i == 0 ? 0 : stopAt(stop);
            const int width = metrics.horizontalAdvance(pieces[i]);
            const QRect piece(text.left() + left, text.top(), std::max(0, text.width() - left), text.height());
            painter->drawText(piece, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              metrics.elidedText(pieces[i], Qt::ElideRight, piece.width()));
            x = left + width;
        }
        painter->restore();
    }

    HWND m_hwnd;
    const ItemStore *(*m_store)(HWND);
    bool (*m_tabStops)(HWND, std::vector<int> &);
    mutable QImage m_image;
};

} // namespace

// Returned as a QObject, so the caller casts it to a delegate type. The parent given here owns it,
// and the tab stop function may be null for controls without tabs.
QObject *MakeItemDelegate(HWND hwnd, const ItemStore *(*store)(HWND), QObject *parent,
                          bool (*tabStops)(HWND, std::vector<int> &))
{
    return new ItemDelegate(hwnd, store, parent, tabStops);
}

} // namespace vn::user::ctl
