// The "Button" class: push buttons, check boxes, radio buttons and group
// boxes over Qt's buttons; owner-draw buttons are the layer's own painted
// windows whose WM_PAINT asks the parent for WM_DRAWITEM.
//
// The check state lives in the record; Qt's own toggling is switched off so
// that a click follows the rules of the button's type (auto or not, three
// states, radio groups) whether it comes from Qt, BM_CLICK or mouse messages.
#include "Controls.h"
#include "windows/WindowDC.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace vn::user::ctl {

// Named rather than anonymous: the controls share one unity source.
namespace btn {

constexpr UINT kImageBitmap = 0; // IMAGE_BITMAP, IMAGE_ICON of the drawing layer
constexpr UINT kImageIcon = 1;

// The record is the authority for what the button shows, and the Qt widget only mirrors it through
// Show. While the mouse is held, pushed follows whether the pointer is inside, and tracking says a
// press is still open; the space bar opens one too on own-painted buttons. The image handles are
// borrowed: this code stores and returns them but frees neither.
struct ButtonState : ControlRecord {
    UINT check { BST_UNCHECKED };
    bool pushed { false };
    bool focus { false };
    bool tracking { false };      // the left button went down on the button
    HANDLE bitmap { nullptr };
    HANDLE icon { nullptr };
};

ButtonState *State(HWND hwnd) { return RecordOf<ButtonState>(hwnd); }
// The type is a number in the low bits, not a set of flags, so it has to be masked out and
// compared as a whole. BS_AUTORADIOBUTTON is 9 and BS_DEFPUSHBUTTON is 1, so a plain bit test
// would take the one for the other.
UINT TypeOf(DWORD style) { return style & BS_TYPEMASK; }

bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(UINT type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsThreeState(UINT type) { return type == BS_3STATE || type == BS_AUTO3STATE; }
bool IsPush(UINT type)
{
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX || type == BS_USERBUTTON;
}
bool OwnPainted(DWORD style) { return TypeOf(style) == BS_OWNERDRAW; }

// Buttons that report a double click rather than taking it as a second click.
bool WantsDoubleClick(DWORD style)
{
    const UINT type = TypeOf(style);
    return IsRadio(type) || type == BS_OWNERDRAW || (style & BS_NOTIFY);
}

// One template gives push buttons, check boxes and radio buttons the same two overrides. With
// nextCheckState empty, a Qt click still emits clicked, and Clicked then changes the record and
// has Show bring the widget into line.
template <class Base>
class QtButton final : public Base {
public:
    QtButton(HWND hwnd, QWidget *parent) : Base(parent), m_hwnd(hwnd) {}

protected:
    // The record decides what a click does to the check state.
    void nextCheckState() override {}
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (WantsDoubleClick(StyleOf(m_hwnd))) {
            Notify(m_hwnd, BN_DOUBLECLICKED);
            event->accept();
            return;
        }
        // Qt's default treats the second press as an ordinary one, so two quick clicks on a plain
        // check box toggle it twice.
        Base::mouseDoubleClickEvent(event);
    }

private:
    HWND m_hwnd;
};

// Copies the record to the screen after a change. An own-painted button has no widget to update,
// so it is invalidated and its next WM_PAINT asks the parent to draw the new state.
void Show(HWND hwnd)
{
    ButtonState *state = State(hwnd);
    if (!state)
        return;
    if (OwnPainted(StyleOf(hwnd))) {
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    auto *button = qobject_cast<QAbstractButton *>(LiveWidget(hwnd));
    if (!button)
        return;
    // Setting the state from here must not look like a user's change to anything connected to the
    // widget's signals.
    QSignalBlocker block(button);
    if (auto *box = qobject_cast<QCheckBox *>(button))
        box->setCheckState(state->check == BST_INDETERMINATE ? Qt::PartiallyChecked
                           : state->check == BST_CHECKED     ? Qt::Checked
                                                             : Qt::Unchecked);
    else if (button->isCheckable())
        button->setChecked(state->check != BST_UNCHECKED);
    button->setDown(state->pushed);
}

// The image the button holds, on its widget (made now or earlier).
void ShowImageOn(QAbstractButton *button, HWND hwnd, DWORD style)
{
    ButtonState *state = State(hwnd);
    if (!state || !button)
        return;
    // An icon's pixels come with its mask as transparency; a bitmap's as they are.
    QImage image;
    // The icon is preferred if the style asks for it or there is no bitmap. With both handles set
    // and no BS_ICON the bitmap wins; with BS_ICON but no icon set, the branch below falls back to
    // the bitmap.
    const bool showIcon = (style & BS_ICON) || !state->bitmap;
    if (showIcon && state->icon) {
        if (const auto readIcon = GetWindowDCBridge().readIcon)
            readIcon(reinterpret_cast<HICON>(state->icon), image);
    } else {
        image = ImageOfHandle(state->bitmap);
    }
    if (image.isNull()) {
        button->setIcon(QIcon());
        return;
    }
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    // Without this the picture would be scaled down to the style's default icon size.
    button->setIconSize(image.size());
    // Only the picture styles drop the caption. A button without them that is given an image shows
    // it beside its text.
    if (style & (BS_BITMAP | BS_ICON))
        button->setText(QString());
}

void ShowImage(HWND hwnd)
{
    ShowImageOn(qobject_cast<QAbstractButton *>(LiveWidget(hwnd)), hwnd, StyleOf(hwnd));
}

// Sets the check state for check boxes and radio buttons and ignores other types. Values are
// brought into range first: BST_INDETERMINATE (2) on a two-state box becomes BST_CHECKED (1), and
// 5 on a three-state box becomes 1 as well. It sends the parent no notification; that is left to
// Clicked.
void SetCheck(HWND hwnd, UINT check)
{
    ButtonState *state = State(hwnd);
    const UINT type = TypeOf(StyleOf(hwnd));
    if (!state || !(IsCheck(type) || IsRadio(type)))
        return;
    if (check == BST_INDETERMINATE && !IsThreeState(type))
        check = BST_CHECKED;
    state->check = check > BST_INDETERMINATE ? BST_CHECKED : check;
    // A checked radio button is where the tab key enters its group.
    if (IsRadio(type)) {
        const DWORD style = StyleOf(hwnd);
        const DWORD wanted = state->check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (wanted != style)
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    }
    Show(hwnd);
}

// The other radio buttons of hwnd's group: the siblings from the last one
// with WS_GROUP at or before hwnd up to the next one with WS_GROUP.
void UncheckGroup(HWND hwnd)
{
    HWND first = hwnd;
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev)
            break;
        first = prev;
    }
    for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        // The first window is exempt because it normally carries the WS_GROUP that opens this very
        // group.
        if (sibling != first && (StyleOf(sibling) & WS_GROUP))
            break;
        // Asking by message instead of looking at the style lets any window that reports itself as
        // a radio button take part, and leaves labels or edit fields in the group alone.
        if (sibling != hwnd && (SendMessageW(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// A click by any means: the auto types change their state, then the parent hears.
void Clicked(HWND hwnd)
{
    ButtonState *state = State(hwnd);
    if (!state || !IsWindowEnabled(hwnd))
        return;
    switch (TypeOf(StyleOf(hwnd))) {
    case BS_AUTOCHECKBOX:
        SetCheck(hwnd, state->check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
        break;
    case BS_AUTO3STATE:
        // The cycle is unchecked, checked, indeterminate, then unchecked again.
        SetCheck(hwnd, state->check == BST_UNCHECKED ? BST_CHECKED
                       : state->check == BST_CHECKED ? BST_INDETERMINATE
                                                     : BST_UNCHECKED);
        break;
    case BS_AUTORADIOBUTTON:
        SetCheck(hwnd, BST_CHECKED);
        UncheckGroup(hwnd);
        break;
    default:
        break;
    }
    // The notification comes last so that the parent, when it asks for check states in its
    // handler, finds this button and its group already settled.
    Notify(hwnd, BN_CLICKED);
}

// The early return on an unchanged value keeps a run of mouse moves or repeated key messages from
// redrawing the button each time.
void SetPushed(HWND hwnd, bool pushed)
{
    ButtonState *state = State(hwnd);
    if (!state || state->pushed == pushed)
        return;
    state->pushed = pushed;
    Show(hwnd);
}

// Draws nothing itself: it gathers the record's state into ODS_ flags and lets the parent paint
// the whole client area. A button that is pushed and focused sends ODS_SELECTED | ODS_FOCUS, which
// is 0x11. The structure and its device context are valid only while the message is being handled.
void PaintOwnerDraw(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    ButtonState *state = State(hwnd);
    HWND parent = GetParent(hwnd);
    if (hdc && state && parent) {
        UINT itemState = 0;
        if (state->pushed)
            itemState |= ODS_SELECTED;
        if (state->focus)
            itemState |= ODS_FOCUS;
        if (!IsWindowEnabled(hwnd))
            itemState |= ODS_DISABLED;
        if (state->check)
            itemState |= ODS_CHECKED;
        const UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
        DRAWITEMSTRUCT dis { ODT_BUTTON, id, 0, ODA_DRAWENTIRE, itemState, hwnd, hdc, {}, 0 };
        GetClientRect(hwnd, &dis.rcItem);
        SendMessageW(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    }
    // Runs even when there was nobody to ask, since each BeginPaint needs its EndPaint and the
    // update region would otherwise not be closed properly.
    EndPaint(hwnd, &ps);
}

// Chooses the Qt widget from the style at creation. Returning null for BS_OWNERDRAW is what leaves
// such a button to the painting, mouse and key handlers below.
QWidget *MakeButtonWidget(Window &window, QWidget *parent)
{
    const DWORD style = window.style;
    const UINT type = TypeOf(style);
    const HWND hwnd = window.handle;
    const QString text = ToQ(window.text);
    if (type == BS_OWNERDRAW)
        return nullptr;
    if (type == BS_GROUPBOX) {
        auto *group = new QGroupBox(text, parent);
        group->setFocusPolicy(Qt::NoFocus);
        // A group box is transparent to the pointer: clicks go to the
        // controls it frames, whatever their order.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        return group;
    }
    QAbstractButton *button = nullptr;
    // BS_PUSHLIKE is tested before the radio and check types, so a push-like check box becomes a
    // QPushButton; it is made checkable to be able to stay down.
    if ((style & BS_PUSHLIKE) || IsPush(type)) {
        auto *push = new QtButton<QPushButton>(hwnd, parent);
        // Qt would otherwise let a focused push button in a dialog become the default one by
        // itself, while here BS_DEFPUSHBUTTON decides.
        push->setAutoDefault(false);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        push->setCheckable(IsCheck(type) || IsRadio(type));
        button = push;
    } else if (IsRadio(type)) {
        button = new QtButton<QRadioButton>(hwnd, parent);
    } else {
        auto *box = new QtButton<QCheckBox>(hwnd, parent);
        box->setTristate(IsThreeState(type));
        button = box;
    }
    // Qt refuses to uncheck the checked button of an exclusive group, which would defeat Show when
    // UncheckGroup clears a radio button. The WS_GROUP rules do the grouping instead.
    button->setAutoExclusive(false);
    // A picture button shows its picture, also when its widget is made anew.
    if (style & (BS_BITMAP | BS_ICON))
        ShowImageOn(button, hwnd, style);
    else
        button->setText(text);
    if (style & BS_LEFTTEXT)
        button->setLayoutDirection(Qt::RightToLeft);
    // The button is also the connection's context, so the connection ends with the widget. Show
    // cannot loop back here, because setChecked and setDown do not emit clicked.
    QObject::connect(button, &QAbstractButton::clicked, button, [hwnd] { Clicked(hwnd); });
    RouteKeys(hwnd, button);
    return button;
}

using Control = ControlWindow<ButtonState>;
using Msg = Control::Msg;

LRESULT OnPaint(const Msg &m)
{
    if (!OwnPainted(m.Style()))
        return m.Default();
    PaintOwnerDraw(m.hwnd);
    return 0;
}

// Reporting the background as erased avoids a flash before the parent paints the entire button.
LRESULT OnEraseBackground(const Msg &m) { return OwnPainted(m.Style()) ? 1 : m.Default(); }

// The default handling runs first and supplies the result; afterwards the visible caption is
// updated. A null pointer counts as empty text, and a picture button's widget keeps showing only
// its picture.
LRESULT OnSetText(const Msg &m)
{
    const LRESULT result = m.Default();
    const QString text = m.lParam ? QString::fromWCharArray(m.Pointer<const wchar_t>()) : QString();
    QWidget *widget = LiveWidget(m.hwnd);
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !(m.Style() & (BS_BITMAP | BS_ICON)))
        button->setText(text);
    else if (OwnPainted(m.Style()))
        InvalidateRect(m.hwnd, nullptr, FALSE);
    return result;
}

// Tells the dialog code what kind of button this is. UncheckGroup also relies on the
// DLGC_RADIOBUTTON bit to find the members of a group.
LRESULT OnGetDlgCode(const Msg &m)
{
    const UINT type = TypeOf(m.Style());
    if (IsRadio(type))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (type == BS_GROUPBOX)
        return DLGC_STATIC;
    if (type == BS_DEFPUSHBUTTON)
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (IsPush(type) || type == BS_OWNERDRAW)
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    return DLGC_BUTTON;
}

LRESULT OnGetCheck(const Msg &m)
{
    const UINT type = TypeOf(m.Style());
    return IsCheck(type) || IsRadio(type) ? m.state.check : BST_UNCHECKED;
}

LRESULT OnGetState(const Msg &m)
{
    // The check state fills the low two bits and the others lie above it: a checked, pushed and
    // focused button gives 1 + 4 + 8 = 13.
    return m.state.check | (m.state.pushed ? BST_PUSHED : 0) | (m.state.focus ? BST_FOCUS : 0);
}

LRESULT OnSetStyle(const Msg &m)
{
    // Only the low word, which holds the button styles, is replaced. From 0x50010000 and a wParam
    // of 1 comes 0x50010001, so WS_VISIBLE, WS_CHILD and WS_TABSTOP survive.
    const DWORD wanted = (m.Style() & 0xFFFF0000u) | LOWORD(m.wParam);
    SetWindowLongW(m.hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    if (auto *push = qobject_cast<QPushButton *>(LiveWidget(m.hwnd)))
        push->setDefault(TypeOf(wanted) == BS_DEFPUSHBUTTON);
    if (m.lParam)
        InvalidateRect(m.hwnd, nullptr, TRUE);
    return 0;
}

// Swaps one image and hands the previous handle back, so the caller can dispose of it. A zero
// lParam clears the slot, and an unknown image kind changes nothing.
LRESULT OnSetImage(const Msg &m)
{
    if (m.wParam != kImageBitmap && m.wParam != kImageIcon)
        return 0;
    HANDLE &slot = m.wParam == kImageBitmap ? m.state.bitmap : m.state.icon;
    HANDLE old = slot;
    slot = reinterpret_cast<HANDLE>(m.lParam);
    ShowImage(m.hwnd);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnGetImage(const Msg &m)
{
    const HANDLE image = m.wParam == kImageBitmap ? m.state.bitmap : m.wParam == kImageIcon ? m.state.icon : nullptr;
    return reinterpret_cast<LRESULT>(image);
}

LRESULT OnFocus(const Msg &m)
{
    ButtonState &state = m.state;
    const DWORD style = m.Style();
    state.focus = m.message == WM_SETFOCUS;
    // Losing the focus in the middle of a press cancels it: the button comes up again and no click
    // is reported.
    if (m.message == WM_KILLFOCUS && state.tracking) {
        state.tracking = false;
        SetPushed(m.hwnd, false);
    }
    if (OwnPainted(style))
        InvalidateRect(m.hwnd, nullptr, FALSE);
    if (style & BS_NOTIFY)
        Notify(m.hwnd, m.message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
    return 0;
}

LRESULT OnButtonDown(const Msg &m)
{
    if (TypeOf(m.Style()) == BS_GROUPBOX)
        return 0;
    // Tracking has to be on before the pointer is captured, since the move, release and capture
    // handlers all do nothing without it. The capture keeps those messages coming when the pointer
    // leaves the button.
    m.state.tracking = true;
    SetCapture(m.hwnd);
    if (GetFocus() != m.hwnd)
        SetFocus(m.hwnd);
    SetPushed(m.hwnd, true);
    return 0;
}

// As the class has CS_DBLCLKS, the second of two quick presses arrives here and not as
// WM_LBUTTONDOWN. A button that does not report double clicks must treat it as a normal press, or
// every other fast click would be lost.
LRESULT OnDoubleClick(const Msg &m)
{
    if (!WantsDoubleClick(m.Style()))
        return OnButtonDown(m);
    Notify(m.hwnd, BN_DOUBLECLICKED);
    return 0;
}

LRESULT OnMouseMove(const Msg &m)
{
    if (m.state.tracking) {
        RECT client;
        GetClientRect(m.hwnd, &client);
        // Sliding off the button releases it and sliding back pushes it again. The coordinates are
        // read as signed because a captured pointer can be left of or above the client area. The
        // right and bottom edges are outside: at a width of 80, x = 79 hits and x = 80 does not.
        SetPushed(m.hwnd, PtInRect(&client, { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) }) != FALSE);
    }
    return 0;
}

LRESULT OnButtonUp(const Msg &m)
{
    if (!m.state.tracking)
        return 0;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; OnCaptureChanged then
    // finds no open press to cancel.
    m.state.tracking = false;
    // Read before the next line resets it. It is true only if the pointer was last seen over the
    // button, so a release outside is no click.
    const bool inside = m.state.pushed;
    SetPushed(m.hwnd, false);
    if (GetCapture() == m.hwnd)
        ReleaseCapture();
    // Kept last because the parent may destroy the window while handling the notification, and the
    // record should not be touched after that.
    if (inside)
        Clicked(m.hwnd);
    return 0;
}

// Another window taking the capture abandons the press without a click. Capturing again for the
// same window is not a loss and is let through.
LRESULT OnCaptureChanged(const Msg &m)
{
    if (m.state.tracking && reinterpret_cast<HWND>(m.lParam) != m.hwnd) {
        m.state.tracking = false;
        SetPushed(m.hwnd, false);
    }
    return 0;
}

LRESULT OnKey(const Msg &m)
{
    // A button with a widget leaves keys to Qt, whose clicked signal then leads to Clicked.
    if (QWidget *widget = LiveWidget(m.hwnd); widget && !OwnPainted(m.Style())) {
        DeliverKey(widget, m.message, m.wParam, m.lParam, false);
        return 0;
    }
    // The space bar pushes and releases the layer's own buttons.
    if (m.wParam == VK_SPACE && m.message == WM_KEYDOWN) {
        // Repeated WM_KEYDOWN messages while the key is held are harmless, as the state is already
        // set. The click comes on release, and only if the press is still open, so moving the
        // focus away in between cancels it.
        m.state.tracking = true;
        SetPushed(m.hwnd, true);
    } else if (m.wParam == VK_SPACE && m.message == WM_KEYUP && m.state.tracking) {
        m.state.tracking = false;
        SetPushed(m.hwnd, false);
        Clicked(m.hwnd);
    }
    return 0;
}

LRESULT OnEnable(const Msg &m)
{
    // The parent must draw again because the ODS_DISABLED flag it was last given no longer holds.
    if (OwnPainted(m.Style()))
        InvalidateRect(m.hwnd, nullptr, FALSE);
    return 0;
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The table is built once and shared by all buttons; what differs between windows reaches the
    // handlers through Msg. BM_SETSTATE only changes the pushed look, while BM_CLICK goes straight
    // to Clicked without a press.
    static const Control control {
        { WM_PAINT, &OnPaint },
        { WM_ERASEBKGND, &OnEraseBackground },
        { WM_SETTEXT, &OnSetText },
        { WM_GETDLGCODE, &OnGetDlgCode },
        { BM_GETCHECK, &OnGetCheck },
        { BM_SETCHECK, [](const Msg &m) -> LRESULT { SetCheck(m.hwnd, static_cast<UINT>(m.wParam)); return 0; } },
        { BM_GETSTATE, &OnGetState },
        { BM_SETSTATE, [](const Msg &m) -> LRESULT { SetPushed(m.hwnd, m.wParam != 0); return 0; } },
        { BM_SETSTYLE, &OnSetStyle },
        { BM_CLICK, [](const Msg &m) -> LRESULT { Clicked(m.hwnd); return 0; } },
        { BM_SETIMAGE, &OnSetImage },
        { BM_GETIMAGE, &OnGetImage },
        { WM_SETFOCUS, &OnFocus },
        { WM_KILLFOCUS, &OnFocus },
        { WM_LBUTTONDBLCLK, &OnDoubleClick },
        { WM_LBUTTONDOWN, &OnButtonDown },
        { WM_MOUSEMOVE, &OnMouseMove },
        { WM_LBUTTONUP, &OnButtonUp },
        { WM_CAPTURECHANGED, &OnCaptureChanged },
        { WM_KEYDOWN, &OnKey },
        { WM_KEYUP, &OnKey },
        { WM_CHAR, &OnKey },
        { WM_ENABLE, &OnEnable },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace btn

using namespace btn;

// Has to run before any window of class "Button" is created. CS_DBLCLKS is needed for
// WM_LBUTTONDBLCLK to arrive at all.
void RegisterButtonClass()
{
    RegisterSystemClass(L"Button", &ButtonProc, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, &MakeButtonWidget);
}

} // namespace vn::user::ctl
