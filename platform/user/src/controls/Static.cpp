// The "Static" class: text, images, rectangles and frames over a Qt label
// or a small painted widget; owner-draw statics are the layer's own painted
// windows asking the parent for WM_DRAWITEM.
#include "Controls.h"
#include "windows/WindowDC.h"
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace vn::user::ctl {

// Named rather than anonymous: the controls share one unity source.
namespace stc {

// The image kinds in the wParam of STM_SETIMAGE and STM_GETIMAGE. For another kind OnSetImage
// changes nothing and OnGetImage answers null.
constexpr UINT kImageBitmap = 0;
constexpr UINT kImageIcon = 1;

// The two image slots are independent, and the style decides in ShowImage which one is seen. The
// handles are just stored: a replaced one goes back to the sender, and nothing here deletes it.
struct StaticState : ControlRecord {
    HANDLE bitmap { nullptr };
    HANDLE icon { nullptr };
};

StaticState *State(HWND hwnd) { return RecordOf<StaticState>(hwnd); }
// The type is a number in the low bits, not a set of flags, so it has to be compared whole:
// SS_CENTER is 1, SS_RIGHT 2 and SS_ICON 3, which holds the bits of both.
UINT TypeOf(DWORD style) { return style & SS_TYPEMASK; }

bool IsText(UINT type)
{
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}
bool IsImage(UINT type) { return type == SS_ICON || type == SS_BITMAP; }

// "&x" marks a mnemonic and "&&" a plain ampersand, unless SS_NOPREFIX.
QString ShownText(const std::wstring &text, DWORD style)
{
    QString shown = ToQ(text);
    if (style & SS_NOPREFIX)
        return shown;
    QString result;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Skips the mark and takes the next character as it is, so the second ampersand of a pair
        // is kept: "&Save" gives "Save" and "A&&B" gives "A&B". An ampersand at the very end has
        // nothing to mark and is dropped.
        if (shown[i] == u'&' && i + 1 < shown.size())
            ++i;
        else if (shown[i] == u'&')
            continue;
        result += shown[i];
    }
    return result;
}

// Rectangles, frames and etched lines.
class FrameWidget final : public QWidget {
public:
    FrameWidget(HWND hwnd, QWidget *parent) : QWidget(parent), m_hwnd(hwnd) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The type is read at each paint, so one widget class serves the rectangle, frame and
        // etched styles.
        const UINT type = TypeOf(StyleOf(m_hwnd));
        const QColor black = QColor::fromRgb(SysColorRgb(COLOR_3DDKSHADOW));
        const QColor gray = QColor::fromRgb(SysColorRgb(COLOR_BTNSHADOW));
        const QColor white = QColor::fromRgb(SysColorRgb(COLOR_BTNHIGHLIGHT));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height. In a widget 100 wide, r is 99 wide and its outline runs from column 0 to 99;
        // with rect() the right and bottom edges would fall outside.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        switch (type) {
        case SS_BLACKRECT: painter.fillRect(rect(), black); break;
        case SS_GRAYRECT: painter.fillRect(rect(), gray); break;
        case SS_WHITERECT: painter.fillRect(rect(), white); break;
        case SS_BLACKFRAME: painter.setPen(black); painter.drawRect(r); break;
        case SS_GRAYFRAME: painter.setPen(gray); painter.drawRect(r); break;
        case SS_WHITEFRAME: painter.setPen(white); painter.drawRect(r); break;
        case SS_ETCHEDHORZ:
            painter.setPen(gray);
            painter.drawLine(0, 0, width() - 1, 0);
            painter.setPen(white);
            painter.drawLine(0, 1, width() - 1, 1);
            break;
        case SS_ETCHEDVERT:
            painter.setPen(gray);
            painter.drawLine(0, 0, 0, height() - 1);
            painter.setPen(white);
            painter.drawLine(1, 0, 1, height() - 1);
            break;
        case SS_ETCHEDFRAME:
            // Two outlines one pixel apart make the groove. At width 100 the white one has its
            // sides at columns 1 and 99, the gray one at 0 and 98. Gray is drawn last and wins
            // where they cross.
            painter.setPen(white);
            painter.drawRect(r.adjusted(1, 1, 0, 0));
            painter.setPen(gray);
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            break;
        default: break;
        }
    }

private:
    HWND m_hwnd;
};

// STN_CLICKED and STN_DBLCLK from a Qt-backed static with SS_NOTIFY.
class ClickWatcher final : public QObject {
public:
    ClickWatcher(HWND hwnd, QObject *parent) : QObject(parent), m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The style is looked up at each event, which is why the watcher can be installed on
        // widgets without SS_NOTIFY too.
        if (!(StyleOf(m_hwnd) & SS_NOTIFY))
            return false;
        // Qt sends the second press of a double click as MouseButtonDblClick, not as another
        // press, so a double click gives one STN_CLICKED and then one STN_DBLCLK.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Notify(m_hwnd, STN_CLICKED);
        else if (event->type() == QEvent::MouseButtonDblClick)
            Notify(m_hwnd, STN_DBLCLK);
        return false;
    }

private:
    HWND m_hwnd;
};

void ShowImage(HWND hwnd)
{
    StaticState *state = State(hwnd);
    auto *label = qobject_cast<QLabel *>(LiveWidget(hwnd));
    if (!state || !label)
        return;
    // An SS_ICON static shows the icon slot, the others the bitmap slot. An empty slot gives a
    // null image, which clears the label.
    const QImage image = ImageOfHandle(TypeOf(StyleOf(hwnd)) == SS_ICON ? state->icon : state->bitmap);
    label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

QWidget *MakeStaticWidget(Window &window, QWidget *parent)
{
    const DWORD style = window.style;
    const UINT type = TypeOf(style);
    QWidget *widget = nullptr;
    // No Qt widget: WM_PAINT then leads to OnPaint and PaintOwnerDraw. The other functions find no
    // label for such a window and repaint it by invalidating.
    if (type == SS_OWNERDRAW)
        return nullptr;
    if (IsText(type) || IsImage(type)) {
        auto *label = new QLabel(parent);
        // Qt would otherwise guess the format and could render a text that looks like markup as
        // rich text.
        label->setTextFormat(Qt::PlainText);
        Qt::Alignment align = Qt::AlignTop | Qt::AlignLeft;
        if (type == SS_CENTER || IsImage(type))
            align = Qt::AlignTop | Qt::AlignHCenter;
        else if (type == SS_RIGHT)
            align = Qt::AlignTop | Qt::AlignRight;
        // Replaces the vertical part alone, so SS_RIGHT with SS_CENTERIMAGE stays at the right and
        // moves to the middle. It applies to text as well as to images.
        if (style & SS_CENTERIMAGE)
            align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        label->setAlignment(align);
        // SS_SIMPLE and SS_LEFTNOWORDWRAP are the text types that must not wrap.
        label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        if (IsText(type))
            label->setText(ShownText(window.text, style));
        if (style & SS_SUNKEN)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget = label;
    } else {
        widget = new FrameWidget(window.handle, parent);
    }
    // Mouse events then go to the widget beneath, as HTTRANSPARENT from WM_NCHITTEST does on the
    // message side.
    if (!(style & SS_NOTIFY))
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->installEventFilter(new ClickWatcher(window.handle, widget));
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

void PaintOwnerDraw(HWND hwnd)
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when there is no parent to ask. BeginPaint validates the
    // window; without it WM_PAINT would keep coming.
    HDC hdc = BeginPaint(hwnd, &ps);
    HWND parent = GetParent(hwnd);
    if (hdc && parent) {
        const UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
        DRAWITEMSTRUCT dis { ODT_STATIC, id, 0, ODA_DRAWENTIRE, IsWindowEnabled(hwnd) ? 0u : UINT(ODS_DISABLED), hwnd,
                             hdc, {}, 0 };
        GetClientRect(hwnd, &dis.rcItem);
        // Sent, not posted: dis lives on this stack and hdc is good only until EndPaint.
        SendMessageW(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    }
    EndPaint(hwnd, &ps);
}

using Control = ControlWindow<StaticState>;
using Msg = Control::Msg;

bool IsOwnerDraw(const Msg &m) { return TypeOf(m.Style()) == SS_OWNERDRAW; }

LRESULT OnPaint(const Msg &m)
{
    if (!IsOwnerDraw(m))
        return m.Default();
    PaintOwnerDraw(m.hwnd);
    return 0;
}

LRESULT OnSetText(const Msg &m)
{
    // The default handling runs first and its result is what the sender gets; the label then shows
    // the text without its mnemonic marks. An image static's label is left alone, and a null
    // lParam shows as empty text.
    const LRESULT result = m.Default();
    if (auto *label = qobject_cast<QLabel *>(LiveWidget(m.hwnd)); label && IsText(TypeOf(m.Style())))
        label->setText(ShownText(m.lParam ? m.Pointer<const wchar_t>() : L"", m.Style()));
    else if (IsOwnerDraw(m))
        InvalidateRect(m.hwnd, nullptr, FALSE);
    return result;
}

// STM_SETIMAGE, and STM_SETICON for an icon.
LRESULT OnSetImage(const Msg &m)
{
    const UINT kind = m.message == STM_SETICON ? kImageIcon : static_cast<UINT>(m.wParam);
    if (kind != kImageBitmap && kind != kImageIcon)
        return 0;
    // A reference, so the new handle goes straight into the record. That has to happen before
    // ShowImage, which reads the record and not the message.
    HANDLE &slot = kind == kImageBitmap ? m.state.bitmap : m.state.icon;
    HANDLE old = slot;
    // STM_SETICON carries the handle in wParam; STM_SETIMAGE has the kind there and the handle in
    // lParam.
    slot = reinterpret_cast<HANDLE>(m.message == STM_SETICON ? m.wParam : m.lParam);
    ShowImage(m.hwnd);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnGetImage(const Msg &m)
{
    const UINT kind = m.message == STM_GETICON ? kImageIcon : static_cast<UINT>(m.wParam);
    return reinterpret_cast<LRESULT>(kind == kImageBitmap ? m.state.bitmap : kind == kImageIcon ? m.state.icon : nullptr);
}

// A click or double click tells the parent with SS_NOTIFY.
template <int Code> LRESULT NotifyClick(const Msg &m)
{
    if (m.Style() & SS_NOTIFY)
        Notify(m.hwnd, Code);
    return 0;
}

LRESULT OnEnable(const Msg &m)
{
    if (m.Style() & SS_NOTIFY)
        Notify(m.hwnd, m.wParam ? STN_ENABLE : STN_DISABLE);
    // PaintOwnerDraw passes ODS_DISABLED by the window's enabled state, so the parent must draw
    // again when that changes.
    if (IsOwnerDraw(m))
        InvalidateRect(m.hwnd, nullptr, FALSE);
    return 0;
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // One table for all statics; what differs between them comes in with Msg. An owner-draw static
    // answers 1 to WM_ERASEBKGND, so no background is drawn before the parent's own drawing.
    static const Control control {
        { WM_PAINT, &OnPaint },
        { WM_ERASEBKGND, [](const Msg &m) -> LRESULT { return IsOwnerDraw(m) ? 1 : m.Default(); } },
        { WM_NCHITTEST, [](const Msg &m) -> LRESULT { return (m.Style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT; } },
        { WM_GETDLGCODE, [](const Msg &) -> LRESULT { return DLGC_STATIC; } },
        { WM_SETTEXT, &OnSetText },
        { STM_SETIMAGE, &OnSetImage },
        { STM_SETICON, &OnSetImage },
        { STM_GETIMAGE, &OnGetImage },
        { STM_GETICON, &OnGetImage },
        { WM_LBUTTONDOWN, &NotifyClick<STN_CLICKED> },
        { WM_LBUTTONDBLCLK, &NotifyClick<STN_DBLCLK> },
        { WM_ENABLE, &OnEnable },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace stc

using namespace stc;

void RegisterStaticClass()
{
    RegisterSystemClass(L"Static", &StaticProc, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, &MakeStaticWidget);
}

} // namespace vn::user::ctl
