// The "Button" class: push buttons, check boxes, radio buttons and group
// boxes over Qt's buttons; owner-draw buttons are the layer's own painted
// windows whose WM_PAINT asks the parent for WM_DRAWITEM.
//
// The check state lives in the record; Qt's own toggling is switched off so
// that a click follows the rules of the button's type (auto or not, three
// states, radio groups) whether it comes from Qt, BM_CLICK or mouse messages.
#include "Controls.h"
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

struct ButtonState {
    UINT check { BST_UNCHECKED };
    bool pushed { false };
    bool focus { false };
    bool tracking { false };      // the left button went down on the button
    HANDLE bitmap { nullptr };
    HANDLE icon { nullptr };
};

ButtonState *State(HWND hwnd) { return StateOf<ButtonState>(hwnd); }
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
        Base::mouseDoubleClickEvent(event);
    }

private:
    HWND m_hwnd;
};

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
    QSignalBlocker block(button);
    if (auto *box = qobject_cast<QCheckBox *>(button))
        box->setCheckState(state->check == BST_INDETERMINATE ? Qt::PartiallyChecked
                           : state->check == BST_CHECKED     ? Qt::Checked
                                                             : Qt::Unchecked);
    else if (button->isCheckable())
        button->setChecked(state->check != BST_UNCHECKED);
    button->setDown(state->pushed);
}

void ShowImage(HWND hwnd)
{
    ButtonState *state = State(hwnd);
    auto *button = qobject_cast<QAbstractButton *>(LiveWidget(hwnd));
    if (!state || !button)
        return;
    const DWORD style = StyleOf(hwnd);
    const QImage image = ImageOfHandle((style & BS_ICON) ? state->icon : state->bitmap ? state->bitmap : state->icon);
    if (image.isNull()) {
        button->setIcon(QIcon());
        return;
    }
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(image.size());
    if (style & (BS_BITMAP | BS_ICON))
        button->setText(QString());
}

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
        if (sibling != first && (StyleOf(sibling) & WS_GROUP))
            break;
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
    Notify(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, bool pushed)
{
    ButtonState *state = State(hwnd);
    if (!state || state->pushed == pushed)
        return;
    state->pushed = pushed;
    Show(hwnd);
}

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
    EndPaint(hwnd, &ps);
}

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
        return group;
    }
    QAbstractButton *button = nullptr;
    if ((style & BS_PUSHLIKE) || IsPush(type)) {
        auto *push = new QtButton<QPushButton>(hwnd, parent);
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
    button->setAutoExclusive(false);
    button->setText(text);
    if (style & BS_LEFTTEXT)
        button->setLayoutDirection(Qt::RightToLeft);
    QObject::connect(button, &QAbstractButton::clicked, button, [hwnd] { Clicked(hwnd); });
    RouteKeys(hwnd, button);
    return button;
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ButtonState *state = State(hwnd);
    const DWORD style = StyleOf(hwnd);
    const UINT type = TypeOf(style);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new ButtonState));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        delete state;
        SetWindowLongPtrW(hwnd, 0, 0);
        return 0;
    case WM_PAINT:
        if (OwnPainted(style)) {
            PaintOwnerDraw(hwnd);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND:
        return OwnPainted(style) ? 1 : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        const QString text = lParam ? QString::fromWCharArray(reinterpret_cast<LPCWSTR>(lParam)) : QString();
        QWidget *widget = LiveWidget(hwnd);
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            group->setTitle(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !(style & (BS_BITMAP | BS_ICON)))
            button->setText(text);
        else if (OwnPainted(style))
            InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_GETDLGCODE:
        if (IsRadio(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (IsPush(type) || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case BM_GETCHECK:
        return state && (IsCheck(type) || IsRadio(type)) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK:
        SetCheck(hwnd, static_cast<UINT>(wParam));
        return 0;
    case BM_GETSTATE:
        return state ? (state->check | (state->pushed ? BST_PUSHED : 0) | (state->focus ? BST_FOCUS : 0)) : 0;
    case BM_SETSTATE:
        SetPushed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        const DWORD wanted = (style & 0xFFFF0000u) | LOWORD(wParam);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
        if (auto *push = qobject_cast<QPushButton *>(LiveWidget(hwnd)))
            push->setDefault(TypeOf(wanted) == BS_DEFPUSHBUTTON);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        Clicked(hwnd);
        return 0;
    case BM_SETIMAGE: {
        if (!state || (wParam != kImageBitmap && wParam != kImageIcon))
            return 0;
        HANDLE &slot = wParam == kImageBitmap ? state->bitmap : state->icon;
        HANDLE old = slot;
        slot = reinterpret_cast<HANDLE>(lParam);
        ShowImage(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        if (!state)
            return 0;
        return reinterpret_cast<LRESULT>(wParam == kImageBitmap ? state->bitmap : wParam == kImageIcon ? state->icon : nullptr);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (state)
            state->focus = message == WM_SETFOCUS;
        if (message == WM_KILLFOCUS && state && state->tracking) {
            state->tracking = false;
            SetPushed(hwnd, false);
        }
        if (OwnPainted(style))
            InvalidateRect(hwnd, nullptr, FALSE);
        if (style & BS_NOTIFY)
            Notify(hwnd, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (WantsDoubleClick(style)) {
            Notify(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (!state || type == BS_GROUPBOX)
            return 0;
        state->tracking = true;
        SetCapture(hwnd);
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        SetPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (state && state->tracking) {
            RECT client;
            GetClientRect(hwnd, &client);
            SetPushed(hwnd, PtInRect(&client, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!state || !state->tracking)
            return 0;
        state->tracking = false;
        const bool inside = state->pushed;
        SetPushed(hwnd, false);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (inside)
            Clicked(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (state && state->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
            state->tracking = false;
            SetPushed(hwnd, false);
        }
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (QWidget *widget = LiveWidget(hwnd); widget && !OwnPainted(style)) {
            DeliverKey(widget, message, wParam, lParam, false);
            return 0;
        }
        // The space bar pushes and releases the layer's own buttons.
        if (wParam == VK_SPACE && message == WM_KEYDOWN && state) {
            state->tracking = true;
            SetPushed(hwnd, true);
        } else if (wParam == VK_SPACE && message == WM_KEYUP && state && state->tracking) {
            state->tracking = false;
            SetPushed(hwnd, false);
            Clicked(hwnd);
        }
        return 0;
    case WM_ENABLE:
        if (OwnPainted(style))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace btn

using namespace btn;

void RegisterButtonClass()
{
    RegisterSystemClass(L"Button", &ButtonProc, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, &MakeButtonWidget);
}

} // namespace vn::user::ctl
