// The tool bar and status bar controls over Qt widgets. Each keeps its state
// in a record hung on its window (extra bytes), so it answers its messages on
// any thread; its widget shows that state.
#include "controls/ControlWindow.h"
#include <user/Window.h>
#include "windows/WindowDC.h"
#include <commctrl.h>
#include <QAction>
#include <QHelpEvent>
#include <QLayout>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace vn::user {

namespace {

// --- Tool bar ----------------------------------------------------------------

struct ToolButton {
    // Kept as the caller gave it, iString included; the label that iString stood for is resolved
    // once, into text.
    TBBUTTON button {};
    std::wstring text;
};

// What the tool bar's messages read and change. The Qt actions are derived from buttons, so a
// handler changes the record first and then calls RebuildToolbar or UpdateButton.
struct ToolbarState : ControlRecord {
    std::vector<ToolButton> buttons;
    std::vector<std::wstring> strings;
    HWND notify { nullptr };
    SIZE buttonSize { 23, 22 };
    SIZE bitmapSize { 16, 15 };
    DWORD extendedStyle { 0 };
    QImage images;                      // the strip added with TB_ADDBITMAP
    int imageCount { 0 };
    // Matched to buttons by index, separators included. QPointer turns null when Qt deletes an
    // action, so a stale entry can be tested instead of followed.
    std::vector<QPointer<QAction>> actions;
};

ToolbarState *Toolbar(HWND hwnd) { return RecordOf<ToolbarState>(hwnd); }

// Finds the first button with the command, or -1. Separators are passed over, since their
// idCommand names no command and could equal a real one.
int IndexOfCommand(const ToolbarState &state, int id)
{
    for (size_t i = 0; i < state.buttons.size(); ++i)
        if (state.buttons[i].button.idCommand == id && !(state.buttons[i].button.fsStyle & TBSTYLE_SEP))
            return static_cast<int>(i);
    return -1;
}

// Cuts one cell out of the strip: with 16 by 15 images, image 2 starts at x = 32. An index outside
// the strip gives an empty icon, so the button still appears.
QIcon ButtonIcon(const ToolbarState &state, int image)
{
    if (state.images.isNull() || image < 0 || image >= state.imageCount)
        return QIcon();
    const int w = state.bitmapSize.cx, h = state.bitmapSize.cy;
    QImage part = state.images.copy(image * w, 0, w, h);
    // The bitmap's button-face grey shows the bar through, as on Windows.
    part = part.convertToFormat(QImage::Format_ARGB32);
    // Opaque C0C0C0 in ARGB32 form. The conversion above is what allows a scan line to be read as
    // QRgb values; writing 0 makes the pixel fully transparent.
    const QRgb face = 0xFFC0C0C0;
    for (int y = 0; y < part.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
            if (line[x] == face)
                line[x] = 0;
    }
    return QIcon(QPixmap::fromImage(part));
}

void ApplyState(QAction *action, const TBBUTTON &button)
{
    action->setEnabled((button.fsState & TBSTATE_ENABLED) != 0);
    action->setVisible(!(button.fsState & TBSTATE_HIDDEN));
    // Checkable has to be set before the check mark, because Qt shows no check on an action that
    // is not checkable. setChecked emits toggled and not triggered, so a state set by message
    // sends no WM_COMMAND back.
    const bool checkable = (button.fsStyle & TBSTYLE_CHECK) != 0 || (button.fsState & TBSTATE_CHECKED);
    action->setCheckable(checkable);
    action->setChecked((button.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) != 0);
}

// Throws away the bar's actions and makes them again from the record. Qt widgets may be touched on
// the GUI thread alone, so elsewhere this returns at once and the record keeps the change.
void RebuildToolbar(HWND hwnd)
{
    if (!OnGuiThread())
        return;
    auto *bar = qobject_cast<QToolBar *>(WidgetOf(hwnd));
    ToolbarState *state = Toolbar(hwnd);
    if (!bar || !state)
        return;
    bar->clear();
    state->actions.clear();
    const bool vertical = (GetWindowLongW(hwnd, GWL_STYLE) & CCS_VERT) != 0;
    bar->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    bar->setIconSize(QSize(state->bitmapSize.cx, state->bitmapSize.cy));
    for (size_t i = 0; i < state->buttons.size(); ++i) {
        const ToolButton &entry = state->buttons[i];
        if (entry.button.fsStyle & TBSTYLE_SEP) {
            auto *gap = new QWidget(bar);
            // For a separator iBitmap is not an image but the length of the gap, with 8 pixels
            // when it is 0 or less. ItemRect uses the same rule, and the two must stay alike.
            const int length = entry.button.iBitmap > 0 ? entry.button.iBitmap : 8;
            if (vertical)
                gap->setFixedSize(state->buttonSize.cx, length);
            else
                gap->setFixedSize(length, state->buttonSize.cy);
            // The gap's action is stored as well; without it the actions after a separator would
            // no longer match their buttons by index.
            state->actions.emplace_back(bar->addWidget(gap));
            continue;
        }
        QAction *action = bar->addAction(ButtonIcon(*state, entry.button.iBitmap),
                                         QString::fromWCharArray(entry.text.data(), static_cast<qsizetype>(entry.text.size())));
        ApplyState(action, entry.button);
        // The handler keeps the command and not the index, because inserting or deleting buttons
        // shifts indexes. It also looks the record up again at the click, when the window may have
        // lost it.
        const int id = entry.button.idCommand;
        QObject::connect(action, &QAction::triggered, action, [hwnd, id](bool checked) {
            ToolbarState *s = Toolbar(hwnd);
            if (!s)
                return;
            const int index = IndexOfCommand(*s, id);
            // Qt has already flipped a check button by now, so its new state is copied into the
            // record; otherwise TB_ISBUTTONCHECKED would answer with the old one.
            if (index >= 0 && (s->buttons[static_cast<size_t>(index)].button.fsStyle & TBSTYLE_CHECK)) {
                BYTE &fs = s->buttons[static_cast<size_t>(index)].button.fsState;
                fs = checked ? (fs | TBSTATE_CHECKED) : (fs & ~TBSTATE_CHECKED);
            }
            HWND notify = s->notify ? s->notify : GetParent(hwnd);
            // Posted and not sent, so the receiver runs after Qt's signal has returned and may
            // delete or rebuild buttons without destroying the action that is still emitting.
            PostMessageW(notify, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
        });
        if (QWidget *button = bar->widgetForAction(action))
            button->setMinimumSize(state->buttonSize.cx, state->buttonSize.cy);
        state->actions.emplace_back(action);
    }
}

// Refreshes one action in place after a change of state bits, which spares a full rebuild. Image,
// text and command are not carried over here; a change to those needs RebuildToolbar.
void UpdateButton(HWND hwnd, size_t index)
{
    if (!OnGuiThread())
        return;
    ToolbarState *state = Toolbar(hwnd);
    if (!state || index >= state->actions.size() || !state->actions[index])
        return;
    if (!(state->buttons[index].button.fsStyle & TBSTYLE_SEP))
        ApplyState(state->actions[index], state->buttons[index].button);
}

// Takes the button's place from the Qt layout when there is a widget to ask, and otherwise works
// it out from the sizes in the record.
RECT ItemRect(HWND hwnd, const ToolbarState &state, size_t index)
{
    if (OnGuiThread() && index < state.actions.size() && state.actions[index])
        if (auto *bar = qobject_cast<QToolBar *>(WidgetOf(hwnd)))
            if (QWidget *w = bar->widgetForAction(state.actions[index])) {
                // Buttons just added have their places only once the layout ran.
                if (QLayout *layout = bar->layout())
                    layout->activate();
                // RECT's right and bottom lie one past the last pixel, while QRect::right() is the
                // last pixel itself, hence left plus width.
                const QRect g = w->geometry();
                return { g.left(), g.top(), g.left() + g.width(), g.top() + g.height() };
            }
    // Without a widget: buttons side by side (or in a column), as the bar
    // lays them out.
    const bool vertical = (GetWindowLongW(hwnd, GWL_STYLE) & CCS_VERT) != 0;
    // Running offset along the bar. With 23 by 22 buttons, a button, a separator with iBitmap 0
    // and a second button, the offsets are 0, 23 and 31, so index 2 gives { 31, 0, 54, 22 }.
    int at = 0;
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        const TBBUTTON &b = state.buttons[i].button;
        const int sep = b.iBitmap > 0 ? b.iBitmap : 8;
        const int length = (b.fsStyle & TBSTYLE_SEP) ? sep : vertical ? state.buttonSize.cy : state.buttonSize.cx;
        if (i == index)
            return vertical ? RECT { 0, at, state.buttonSize.cx, at + length }
                            : RECT { at, 0, at + length, state.buttonSize.cy };
        // A hidden button takes no room, so the next one starts at the same offset.
        if (!(b.fsState & TBSTATE_HIDDEN))
            at += length;
    }
    return {};
}

// Turns Qt's tool tip event into the TTN_GETDISPINFOW notification, so the program supplies the
// text when the tip is about to show and none is stored here.
class ToolTipWatcher final : public QObject {
public:
    // The bar owns its watcher: both go together.
    ToolTipWatcher(HWND hwnd, QObject *bar) : QObject(bar), m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto *bar = qobject_cast<QToolBar *>(object);
        ToolbarState *state = Toolbar(m_hwnd);
        auto *help = static_cast<QHelpEvent *>(event);
        if (!bar || !state)
            return false;
        // Null over an empty stretch of the bar; the loop then does not run and any tip still
        // showing is hidden.
        QAction *action = bar->actionAt(help->pos());
        for (size_t i = 0; action && i < state->actions.size(); ++i) {
            if (state->actions[i] != action)
                continue;
            // Zeroed, so a receiver that fills in nothing leaves an empty szText, and Qt shows no
            // tip for an empty text.
            NMTTDISPINFOW info {};
            info.hdr.hwndFrom = m_hwnd;
            info.hdr.idFrom = static_cast<UINT_PTR>(state->buttons[i].button.idCommand);
            info.hdr.code = TTN_GETDISPINFOW;
            HWND notify = state->notify ? state->notify : GetParent(m_hwnd);
            // Sent and not posted: info lives on this stack and the answer is read from it right
            // after the call.
            SendMessageW(notify, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
            // The receiver may point lpszText at its own string or fill szText. A resource id in
            // lpszText is no pointer and must not be read as one, so szText is used then.
            const wchar_t *text = info.lpszText && !IS_INTRESOURCE(info.lpszText) ? info.lpszText : info.szText;
            QToolTip::showText(help->globalPos(), QString::fromWCharArray(text), bar);
            return true;
        }
        QToolTip::hideText();
        return true;
    }

private:
    HWND m_hwnd;
};

// Margins and spacing are set to 0 so that buttons stand edge to edge, which is also what ItemRect
// assumes when it works without a widget.
QWidget *MakeToolbarWidget(Window &window, QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    bar->installEventFilter(new ToolTipWatcher(window.handle, bar));
    return bar;
}

using ToolbarControl = ControlWindow<ToolbarState>;
using ToolbarMsg = ToolbarControl::Msg;

// The window given at creation gets the commands and tip requests until TB_SETPARENT names
// another.
LRESULT OnToolbarNcCreate(const ToolbarMsg &m)
{
    m.state.notify = m.Pointer<const CREATESTRUCTW>()->hwndParent;
    return TRUE;
}

// Gives the new widget its orientation and icon size from the style and the record before buttons
// are added.
LRESULT OnToolbarCreate(const ToolbarMsg &m)
{
    RebuildToolbar(m.hwnd);
    return 0;
}

// Serves both adding and inserting. wParam is the number of buttons for TB_ADDBUTTONSW, but the
// position for TB_INSERTBUTTONW, which brings one button; a position past the end is cut to the
// end.
LRESULT OnAddButtons(const ToolbarMsg &m)
{
    ToolbarState &state = m.state;
    if (!m.lParam)
        return FALSE;
    const auto *buttons = reinterpret_cast<LPCTBBUTTON>(m.lParam);
    const size_t count = m.message == TB_ADDBUTTONSW ? m.wParam : 1;
    size_t at = m.message == TB_ADDBUTTONSW ? state.buttons.size() : std::min<size_t>(m.wParam, state.buttons.size());
    for (size_t i = 0; i < count; ++i) {
        ToolButton entry;
        entry.button = buttons[i];
        // iString is either an index into the strings added earlier or a pointer to text. Values
        // up to 0xFFFF cannot be pointers, so one that matches no added string leaves the button
        // without text. Strings therefore have to be added before the buttons that use them.
        const INT_PTR s = buttons[i].iString;
        if (s >= 0 && static_cast<size_t>(s) < state.strings.size())
            entry.text = state.strings[static_cast<size_t>(s)];
        else if (s > 0xFFFF)
            entry.text = reinterpret_cast<LPCWSTR>(s);
        // Moving the position on keeps the caller's order: three buttons added to a bar of two
        // land at 2, 3 and 4.
        state.buttons.insert(state.buttons.begin() + static_cast<ptrdiff_t>(at++), entry);
    }
    RebuildToolbar(m.hwnd);
    return TRUE;
}

// wParam is an index here, not a command, so separators can be deleted too. The rebuild brings the
// actions back in step with the shortened list.
LRESULT OnDeleteButton(const ToolbarMsg &m)
{
    if (m.wParam >= m.state.buttons.size())
        return FALSE;
    m.state.buttons.erase(m.state.buttons.begin() + static_cast<ptrdiff_t>(m.wParam));
    RebuildToolbar(m.hwnd);
    return TRUE;
}

LRESULT OnButtonCount(const ToolbarMsg &m) { return static_cast<LRESULT>(m.state.buttons.size()); }

// Hands out the structure as it was stored: iString is the caller's original value, not the
// resolved text.
LRESULT OnGetButton(const ToolbarMsg &m)
{
    if (m.wParam >= m.state.buttons.size() || !m.lParam)
        return FALSE;
    *m.Pointer<TBBUTTON>() = m.state.buttons[m.wParam].button;
    return TRUE;
}

LRESULT OnCommandToIndex(const ToolbarMsg &m) { return IndexOfCommand(m.state, static_cast<int>(m.wParam)); }

// TB_ENABLEBUTTON and its kind: one state bit of the button with the command in wParam.
template <BYTE Bit> LRESULT SetStateBit(const ToolbarMsg &m)
{
    // wParam is a command, so separators cannot be reached this way, and an unknown command
    // changes nothing.
    const int index = IndexOfCommand(m.state, static_cast<int>(m.wParam));
    if (index < 0)
        return FALSE;
    BYTE &fs = m.state.buttons[static_cast<size_t>(index)].button.fsState;
    // Sets or clears the one bit and leaves the rest: with state 0x04, setting bit 0x01 gives
    // 0x05.
    fs = LOWORD(m.lParam) != 0 ? (fs | Bit) : (fs & ~Bit);
    UpdateButton(m.hwnd, static_cast<size_t>(index));
    return TRUE;
}

// TB_ISBUTTONENABLED and its kind.
template <BYTE Bit> LRESULT GetStateBit(const ToolbarMsg &m)
{
    const int index = IndexOfCommand(m.state, static_cast<int>(m.wParam));
    return index >= 0 && (m.state.buttons[static_cast<size_t>(index)].button.fsState & Bit) ? TRUE : FALSE;
}

// Replaces the whole state byte, unlike SetStateBit: a caller that leaves out TBSTATE_ENABLED
// disables the button.
LRESULT OnSetState(const ToolbarMsg &m)
{
    const int index = IndexOfCommand(m.state, static_cast<int>(m.wParam));
    if (index < 0)
        return FALSE;
    m.state.buttons[static_cast<size_t>(index)].button.fsState = static_cast<BYTE>(LOWORD(m.lParam));
    UpdateButton(m.hwnd, static_cast<size_t>(index));
    return TRUE;
}

LRESULT OnGetState(const ToolbarMsg &m)
{
    const int index = IndexOfCommand(m.state, static_cast<int>(m.wParam));
    // -1 marks an unknown command, since 0 is a valid state with no bits set.
    return index < 0 ? -1 : m.state.buttons[static_cast<size_t>(index)].button.fsState;
}

// The button TB_GETBUTTONINFO and TB_SETBUTTONINFO name, by command or by index.
ToolButton *ButtonOf(const ToolbarMsg &m, const TBBUTTONINFOW *info, int &index)
{
    if (!info)
        return nullptr;
    // By index a separator can be reached, by command it cannot. The range check below covers both
    // ways, including the -1 of an unknown command.
    index = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(m.wParam)
                                          : IndexOfCommand(m.state, static_cast<int>(m.wParam));
    if (index < 0 || static_cast<size_t>(index) >= m.state.buttons.size())
        return nullptr;
    return &m.state.buttons[static_cast<size_t>(index)];
}

// Fills in just the fields named in dwMask and returns the button's index, or -1 when there is no
// such button.
LRESULT OnGetButtonInfo(const ToolbarMsg &m)
{
    auto *info = m.Pointer<TBBUTTONINFOW>();
    int index = -1;
    const ToolButton *entry = ButtonOf(m, info, index);
    if (!entry)
        return -1;
    if (info->dwMask & TBIF_COMMAND) info->idCommand = entry->button.idCommand;
    if (info->dwMask & TBIF_IMAGE) info->iImage = entry->button.iBitmap;
    if (info->dwMask & TBIF_STATE) info->fsState = entry->button.fsState;
    if (info->dwMask & TBIF_STYLE) info->fsStyle = entry->button.fsStyle;
    if (info->dwMask & TBIF_LPARAM) info->lParam = entry->button.dwData;
    // A cchText of 0 has to be kept out, because cchText - 1 would become a huge size. The copy is
    // cut to leave room for the terminator: "Open" with cchText 4 gives "Ope".
    if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
        const size_t n = std::min<size_t>(entry->text.size(), static_cast<size_t>(info->cchText - 1));
        wmemcpy(info->pszText, entry->text.data(), n);
        info->pszText[n] = 0;
    }
    return index;
}

// Changes the fields named in dwMask. A full rebuild follows because image, style and text may
// differ, and because the click handler holds the command it was made with.
LRESULT OnSetButtonInfo(const ToolbarMsg &m)
{
    const auto *info = m.Pointer<const TBBUTTONINFOW>();
    int index = -1;
    ToolButton *entry = ButtonOf(m, info, index);
    if (!entry)
        return FALSE;
    if (info->dwMask & TBIF_COMMAND) entry->button.idCommand = info->idCommand;
    if (info->dwMask & TBIF_IMAGE) entry->button.iBitmap = info->iImage;
    if (info->dwMask & TBIF_STATE) entry->button.fsState = info->fsState;
    if (info->dwMask & TBIF_STYLE) entry->button.fsStyle = info->fsStyle;
    if (info->dwMask & TBIF_LPARAM) entry->button.dwData = info->lParam;
    if ((info->dwMask & TBIF_TEXT) && info->pszText) entry->text = info->pszText;
    RebuildToolbar(m.hwnd);
    return TRUE;
}

// Takes a list in memory; a nonzero wParam, which would name a module's resource, is refused with
// -1.
LRESULT OnAddString(const ToolbarMsg &m)
{
    if (!m.lParam || m.wParam)
        return -1;
    // Strings one after another, an empty one ending the list.
    const int first = static_cast<int>(m.state.strings.size());
    // Each step passes a string and its terminator. With two strings already stored,
    // "Cut\0Copy\0\0" adds indexes 2 and 3, and the answer is 2.
    for (auto p = reinterpret_cast<LPCWSTR>(m.lParam); *p; p += wcslen(p) + 1)
        m.state.strings.emplace_back(p);
    return first;
}

LRESULT OnAddBitmap(const ToolbarMsg &m)
{
    ToolbarState &state = m.state;
    const auto *add = m.Pointer<const TBADDBITMAP>();
    // Pixels come through the window DC bridge, whose reader may be unset; that case fails like a
    // bitmap it cannot read. With hInst null, nID is the bitmap handle itself.
    const auto read = GetWindowDCBridge().readBitmap;
    QImage image;
    if (!add || add->hInst || !read || !read(reinterpret_cast<HBITMAP>(add->nID), image))
        return -1;
    const int first = state.imageCount;
    state.images = image;
    // A strip 64 pixels wide holds 4 images of 16. A strip narrower than one image still counts as
    // 1.
    state.imageCount = std::max<int>(1, image.width() / std::max<LONG>(1, state.bitmapSize.cx));
    RebuildToolbar(m.hwnd);
    return first;
}

LRESULT OnSetButtonSize(const ToolbarMsg &m)
{
    // Width is in the low word, height in the high word. At least 1 each, so a button cannot
    // vanish.
    m.state.buttonSize = { std::max<LONG>(1, LOWORD(m.lParam)), std::max<LONG>(1, HIWORD(m.lParam)) };
    RebuildToolbar(m.hwnd);
    return TRUE;
}

LRESULT OnGetButtonSize(const ToolbarMsg &m) { return MAKELONG(m.state.buttonSize.cx, m.state.buttonSize.cy); }

// Has to come before TB_ADDBITMAP, which divides the strip by this width; images already added are
// not counted again here. The minimum of 1 keeps that division valid.
LRESULT OnSetBitmapSize(const ToolbarMsg &m)
{
    m.state.bitmapSize = { std::max<LONG>(1, LOWORD(m.lParam)), std::max<LONG>(1, HIWORD(m.lParam)) };
    return TRUE;
}

LRESULT OnGetItemRect(const ToolbarMsg &m)
{
    if (m.wParam >= m.state.buttons.size() || !m.lParam)
        return FALSE;
    *m.Pointer<RECT>() = ItemRect(m.hwnd, m.state, m.wParam);
    return TRUE;
}

// Changes who is notified, not the window's real parent, and returns the previous receiver. With
// null, notifications go to GetParent.
LRESULT OnSetParent(const ToolbarMsg &m)
{
    HWND old = m.state.notify;
    m.state.notify = reinterpret_cast<HWND>(m.wParam);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnSetExtendedStyle(const ToolbarMsg &m)
{
    const DWORD old = m.state.extendedStyle;
    m.state.extendedStyle = static_cast<DWORD>(m.lParam);
    return old;
}

LRESULT OnSetStyle(const ToolbarMsg &m)
{
    // Read before the new style is stored, as the old direction is gone afterwards. Other style
    // changes need no rebuild.
    const bool wasVertical = (GetWindowLongW(m.hwnd, GWL_STYLE) & CCS_VERT) != 0;
    SetWindowLongW(m.hwnd, GWL_STYLE, static_cast<LONG>(m.lParam));
    // A bar docked on a side stands its buttons in a column.
    if (wasVertical != ((m.lParam & CCS_VERT) != 0))
        RebuildToolbar(m.hwnd);
    return 0;
}

// The table is built once and shared by the tool bars; what differs between them lies in the
// record that reaches the handlers as m.state. Adding a message means adding an entry here.
LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const ToolbarControl control {
        { WM_NCCREATE, &OnToolbarNcCreate },
        { WM_CREATE, &OnToolbarCreate },
        { WM_PAINT, &ToolbarControl::PaintedByWidget },
        { TB_BUTTONSTRUCTSIZE, [](const ToolbarMsg &) -> LRESULT { return 0; } },
        { TB_ADDBUTTONSW, &OnAddButtons },
        { TB_INSERTBUTTONW, &OnAddButtons },
        { TB_DELETEBUTTON, &OnDeleteButton },
        { TB_BUTTONCOUNT, &OnButtonCount },
        { TB_GETBUTTON, &OnGetButton },
        { TB_COMMANDTOINDEX, &OnCommandToIndex },
        { TB_ENABLEBUTTON, &SetStateBit<TBSTATE_ENABLED> },
        { TB_CHECKBUTTON, &SetStateBit<TBSTATE_CHECKED> },
        { TB_PRESSBUTTON, &SetStateBit<TBSTATE_PRESSED> },
        { TB_HIDEBUTTON, &SetStateBit<TBSTATE_HIDDEN> },
        { TB_INDETERMINATE, &SetStateBit<TBSTATE_INDETERMINATE> },
        { TB_ISBUTTONENABLED, &GetStateBit<TBSTATE_ENABLED> },
        { TB_ISBUTTONCHECKED, &GetStateBit<TBSTATE_CHECKED> },
        { TB_ISBUTTONPRESSED, &GetStateBit<TBSTATE_PRESSED> },
        { TB_ISBUTTONHIDDEN, &GetStateBit<TBSTATE_HIDDEN> },
        { TB_ISBUTTONINDETERMINATE, &GetStateBit<TBSTATE_INDETERMINATE> },
        { TB_SETSTATE, &OnSetState },
        { TB_GETSTATE, &OnGetState },
        { TB_SETBUTTONINFOW, &OnSetButtonInfo },
        { TB_GETBUTTONINFOW, &OnGetButtonInfo },
        { TB_ADDSTRINGW, &OnAddString },
        { TB_ADDBITMAP, &OnAddBitmap },
        { TB_SETBUTTONSIZE, &OnSetButtonSize },
        { TB_GETBUTTONSIZE, &OnGetButtonSize },
        { TB_SETBITMAPSIZE, &OnSetBitmapSize },
        { TB_GETITEMRECT, &OnGetItemRect },
        { TB_SETPARENT, &OnSetParent },
        { TB_SETEXTENDEDSTYLE, &OnSetExtendedStyle },
        { TB_GETEXTENDEDSTYLE, [](const ToolbarMsg &m) -> LRESULT { return m.state.extendedStyle; } },
        { TB_SETSTYLE, &OnSetStyle },
        { TB_GETSTYLE, [](const ToolbarMsg &m) -> LRESULT { return GetWindowLongW(m.hwnd, GWL_STYLE); } },
        { TB_AUTOSIZE, [](const ToolbarMsg &) -> LRESULT { return TRUE; } },
        { TB_SETMAXTEXTROWS, [](const ToolbarMsg &) -> LRESULT { return TRUE; } },
        { TB_SETROWS, [](const ToolbarMsg &) -> LRESULT { return TRUE; } },
        { TB_GETTOOLTIPS, [](const ToolbarMsg &) -> LRESULT { return 0; } },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

// --- Status bar --------------------------------------------------------------

// Space between a part's bevel and its text, and between two parts (as
// SB_GETBORDERS tells them).
constexpr int kStatusTextMargin = 3;
constexpr int kStatusPartGap = 2;

// One field of the bar. right is the client x where it ends, and a negative value means it runs to
// the window's edge. flags holds SBT_ bits in place, in bits 8 to 15.
struct StatusPart {
    int right { -1 };
    std::wstring text;
    UINT flags { 0 };
};

// Starts with one part across the full width. The simple mode's text has its own part, so
// switching modes loses neither text.
struct StatusState : ControlRecord {
    std::vector<StatusPart> parts { StatusPart {} };
    bool simple { false };
    StatusPart simplePart;
    int minHeight { 0 };
};

StatusState *Status(HWND hwnd) { return RecordOf<StatusState>(hwnd); }

// Keeps the window handle and no copy of the texts; painting reads the record afresh, so a handler
// has only to change the record and ask for a repaint.
class StatusWidget final : public QWidget {
public:
    StatusWidget(HWND hwnd, QWidget *parent) : QWidget(parent), m_hwnd(hwnd)
    {
        // Qt then skips clearing the background, so paintEvent must cover the whole area itself;
        // it fills the rectangle before it looks for the record.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgb(SysColorRgb(COLOR_BTNFACE)));
        StatusState *state = Status(m_hwnd);
        if (!state)
            return;
        const std::vector<StatusPart> parts = state->simple ? std::vector<StatusPart> { state->simplePart } : state->parts;
        int left = 0;
        for (const StatusPart &part : parts) {
            const int right = part.right < 0 ? width() : std::min(part.right, width());
            // The box stops short of the next part by the gap: parts ending at 100 and 200 paint x
            // 0 to 97 and 100 to 197. The lower bound of 0 covers parts narrower than the gap or
            // out of order.
            QRect box(left, 2, std::max(0, right - left - kStatusPartGap), height() - 3);
            // Shadow on top and left with highlight at the bottom and right makes the part look
            // sunken.
            if (!(part.flags & SBT_NOBORDERS)) {
                painter.setPen(QColor::fromRgb(SysColorRgb(COLOR_BTNSHADOW)));
                painter.drawLine(box.topLeft(), box.topRight());
                painter.drawLine(box.topLeft(), box.bottomLeft());
                painter.setPen(QColor::fromRgb(SysColorRgb(COLOR_BTNHIGHLIGHT)));
                painter.drawLine(box.bottomLeft(), box.bottomRight());
                painter.drawLine(box.topRight(), box.bottomRight());
            }
            painter.setPen(QColor::fromRgb(SysColorRgb(COLOR_BTNTEXT)));
            painter.drawText(box.adjusted(kStatusTextMargin, 0, -kStatusTextMargin, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             QString::fromWCharArray(part.text.data(), static_cast<qsizetype>(part.text.size())));
            // The next part starts at this part's edge, not at its box's edge, so the gap is taken
            // off once.
            left = right;
        }
    }

private:
    HWND m_hwnd;
};

QWidget *MakeStatusWidget(Window &window, QWidget *parent) { return new StatusWidget(window.handle, parent); }

// update() queues the painting, so several messages in a row can end in a single repaint. Away
// from the GUI thread the widget is left alone.
void RepaintStatus(HWND hwnd)
{
    if (OnGuiThread())
        if (QWidget *widget = WidgetOf(hwnd))
            widget->update();
}

using StatusControl = ControlWindow<StatusState>;
using StatusMsg = StatusControl::Msg;

LRESULT OnSetParts(const StatusMsg &m)
{
    const int count = static_cast<int>(m.wParam);
    if (count <= 0 || count > 256 || !m.lParam)
        return FALSE;
    const int *rights = m.Pointer<const int>();
    // Resizing keeps the text and flags of the parts that remain; added ones start empty.
    m.state.parts.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m.state.parts[static_cast<size_t>(i)].right = rights[i];
    RepaintStatus(m.hwnd);
    return TRUE;
}

// wParam is the room in the caller's array. The answer is the full count even with a null or short
// array, so a caller can ask for the count first.
LRESULT OnGetParts(const StatusMsg &m)
{
    const int count = static_cast<int>(m.state.parts.size());
    if (auto *rights = m.Pointer<int>())
        for (int i = 0; i < std::min<int>(count, static_cast<int>(m.wParam)); ++i)
            rights[i] = m.state.parts[static_cast<size_t>(i)].right;
    return count;
}

LRESULT OnSetText(const StatusMsg &m)
{
    StatusState &state = m.state;
    // The low byte of wParam picks the part, and SB_SIMPLEID picks the simple mode's text whether
    // or not that mode is on. WM_SETTEXT carries no part and means part 0.
    const UINT index = m.message == WM_SETTEXT ? 0 : LOBYTE(m.wParam);
    StatusPart *part = index == SB_SIMPLEID         ? &state.simplePart
                       : index < state.parts.size() ? &state.parts[index]
                                                    : nullptr;
    if (!part)
        return FALSE;
    part->text = m.lParam ? m.Pointer<const wchar_t>() : L"";
    // The drawing flags are replaced along with the text, so a caller has to repeat them with
    // every new text.
    part->flags = m.message == WM_SETTEXT ? 0 : (m.wParam & 0xFF00);
    RepaintStatus(m.hwnd);
    // The window's own text is kept up to date too, by passing WM_SETTEXT on to the default
    // handling.
    if (m.message == WM_SETTEXT)
        m.Default();
    return TRUE;
}

// Serves the text and the length message; the latter skips the copy. Length is in the low word and
// flags in the high word: "Ready" with SBT_NOBORDERS, 0x0100, gives 0x01000005.
LRESULT OnGetText(const StatusMsg &m)
{
    if (m.wParam >= m.state.parts.size())
        return 0;
    const StatusPart &part = m.state.parts[m.wParam];
    if (m.message == SB_GETTEXTW && m.lParam) {
        // The message carries no buffer size, so the caller must provide the length plus one
        // characters, asking with SB_GETTEXTLENGTHW first.
        wmemcpy(m.Pointer<wchar_t>(), part.text.data(), part.text.size());
        m.Pointer<wchar_t>()[part.text.size()] = 0;
    }
    return MAKELONG(part.text.size(), part.flags);
}

LRESULT OnGetRect(const StatusMsg &m)
{
    const std::vector<StatusPart> &parts = m.state.parts;
    if (m.wParam >= parts.size() || !m.lParam)
        return FALSE;
    RECT client;
    GetClientRect(m.hwnd, &client);
    // Follows the same layout as paintEvent and must change with it. With parts ending at 100 and
    // 200 in a bar 20 high, part 1 gives { 100, 2, 198, 19 }, right and bottom exclusive.
    const int left = m.wParam == 0 ? 0 : parts[m.wParam - 1].right;
    const int right = parts[m.wParam].right < 0 ? client.right : parts[m.wParam].right;
    *m.Pointer<RECT>() = { left, 2, right - kStatusPartGap, client.bottom - 1 };
    return TRUE;
}

LRESULT OnGetBorders(const StatusMsg &m)
{
    if (int *borders = m.Pointer<int>()) {
        borders[0] = kStatusTextMargin;
        // The space above the part boxes, the same 2 that paintEvent and OnGetRect use as their
        // top.
        borders[1] = 2;
        borders[2] = kStatusPartGap;
    }
    return TRUE;
}

LRESULT OnSetMinHeight(const StatusMsg &m)
{
    m.state.minHeight = static_cast<int>(m.wParam);
    return 0;
}

LRESULT OnSimple(const StatusMsg &m)
{
    m.state.simple = m.wParam != 0;
    RepaintStatus(m.hwnd);
    return 0;
}

LRESULT CALLBACK StatusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const StatusControl control {
        { WM_PAINT, &StatusControl::PaintedByWidget },
        { SB_SETPARTS, &OnSetParts },
        { SB_GETPARTS, &OnGetParts },
        { SB_SETTEXTW, &OnSetText },
        { WM_SETTEXT, &OnSetText },
        { SB_GETTEXTW, &OnGetText },
        { SB_GETTEXTLENGTHW, &OnGetText },
        { SB_GETRECT, &OnGetRect },
        { SB_GETBORDERS, &OnGetBorders },
        { SB_SETMINHEIGHT, &OnSetMinHeight },
        { SB_SIMPLE, &OnSimple },
        { SB_ISSIMPLE, [](const StatusMsg &m) -> LRESULT { return m.state.simple; } },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace

// The extra bytes have room for one pointer, where the control's record hangs. The brush is a
// system colour number plus 1, the Windows convention that keeps colour 0 apart from a null brush.
void RegisterBarClasses()
{
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    RegisterSystemClass(TOOLBARCLASSNAMEW, &ToolbarProc, CS_DBLCLKS, sizeof(LONG_PTR), arrow,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &MakeToolbarWidget);
    RegisterSystemClass(STATUSCLASSNAMEW, &StatusProc, CS_DBLCLKS, sizeof(LONG_PTR), arrow,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &MakeStatusWidget);
}

} // namespace vn::user

// The class flags in picce are not read: the set-up is the same for any request. A null pointer
// still starts it but is answered with FALSE.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce)
{
    vn::user::EnsureInitialized();
    return picce != nullptr;
}

void InitCommonControls() { vn::user::EnsureInitialized(); }
