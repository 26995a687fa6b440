// The tool bar and status bar controls over Qt widgets. Each keeps its state
// in a record hung on its window (extra bytes), so it answers its messages on
// any thread; its widget shows that state.
#include "Window.h"
#include "WindowDC.h"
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
    // Kept as the caller passed it, so TB_GETBUTTON hands back the same iString; the label shown
    // comes from the field below.
    TBBUTTON button {};
    // The label, resolved from iString when the button is inserted. It is a copy: strings added to
    // the pool later do not change it, only TB_SETBUTTONINFOW does.
    std::wstring text;
};

// Allocated in WM_NCCREATE, freed in WM_NCDESTROY; in between, the pointer sits in the window's
// extra bytes at offset 0. The widget is built from this record and can be rebuilt from it at any
// time, so a change goes into the record first.
struct ToolbarState {
    std::vector<ToolButton> buttons;
    // The pool filled by TB_ADDSTRINGW; a button's iString may be an index into it.
    std::vector<std::wstring> strings;
    // Gets WM_COMMAND and WM_NOTIFY. Starts as the parent given at creation and is replaced by
    // TB_SETPARENT; while null, GetParent is asked at the moment of use.
    HWND notify { nullptr };
    SIZE buttonSize { 23, 22 };
    SIZE bitmapSize { 16, 15 };
    DWORD extendedStyle { 0 };
    QImage images;                      // the strip added with TB_ADDBITMAP
    int imageCount { 0 };
    // One entry for each button, separators included, in the same order, so an index into buttons
    // is good here too. Empty until RebuildToolbar has found a widget; an entry turns null when Qt
    // deletes its action.
    std::vector<QPointer<QAction>> actions;
};

// Null before WM_NCCREATE and after WM_NCDESTROY, so callers have to check it.
ToolbarState *Toolbar(HWND hwnd) { return reinterpret_cast<ToolbarState *>(GetWindowLongPtrW(hwnd, 0)); }

// Separators are passed over because their idCommand names no command and could equal a real
// button's. With duplicate ids the first button wins; -1 when there is none.
int IndexOfCommand(const ToolbarState &state, int id)
{
    for (size_t i = 0; i < state.buttons.size(); ++i)
        if (state.buttons[i].button.idCommand == id && !(state.buttons[i].button.fsStyle & TBSTYLE_SEP))
            return static_cast<int>(i);
    return -1;
}

// Cuts one cell out of the strip: with 16-pixel cells, image 2 covers columns 32 to 47. An index
// outside the strip, or no strip at all, gives an empty icon, and the button shows just its text.
QIcon ButtonIcon(const ToolbarState &state, int image)
{
    if (state.images.isNull() || image < 0 || image >= state.imageCount)
        return QIcon();
    const int w = state.bitmapSize.cx, h = state.bitmapSize.cy;
    QImage part = state.images.copy(image * w, 0, w, h);
    // The bitmap's button-face grey shows the bar through, as on Windows.
    part = part.convertToFormat(QImage::Format_ARGB32);
    // Only this exact opaque grey is replaced; 0 is a fully transparent pixel. The conversion to
    // ARGB32 has to come first, since the loop reads the rows as QRgb and needs an alpha channel
    // to clear.
    const QRgb face = 0xFFC0C0C0;
    for (int y = 0; y < part.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
            if (line[x] == face)
                line[x] = 0;
    }
    return QIcon(QPixmap::fromImage(part));
}

// Carries the state bits over to the Qt action. It leaves text, icon and command id alone; those
// are set when RebuildToolbar makes the action.
void ApplyState(QAction *action, const TBBUTTON &button)
{
    action->setEnabled((button.fsState & TBSTATE_ENABLED) != 0);
    action->setVisible(!(button.fsState & TBSTATE_HIDDEN));
    // A plain button that carries TBSTATE_CHECKED is made checkable as well, because a Qt action
    // shows a checked state only while it is checkable. For the same reason setCheckable comes
    // before setChecked.
    const bool checkable = (button.fsStyle & TBSTYLE_CHECK) != 0 || (button.fsState & TBSTATE_CHECKED);
    action->setCheckable(checkable);
    action->setChecked((button.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) != 0);
}

// Drops the actions and makes them anew from the record. Needed whenever buttons are added,
// removed or given another image, text or id, as actions must stay parallel to buttons. On another
// thread, or with no widget yet, it returns and the change stands in the record alone.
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
    bar->setIconSize(QSize(state->bitmapSize.cx, state->bitmapSize.cy));
    for (size_t i = 0; i < state->buttons.size(); ++i) {
        const ToolButton &entry = state->buttons[i];
        if (entry.button.fsStyle & TBSTYLE_SEP) {
            auto *gap = new QWidget(bar);
            // A separator's iBitmap is its width in pixels, 8 when it is not positive. ItemRect
            // uses the same rule when it has no widget to measure, so the two must change
            // together.
            gap->setFixedSize(entry.button.iBitmap > 0 ? entry.button.iBitmap : 8, state->buttonSize.cy);
            // The gap's action is stored too; without it the entries after a separator would be
            // one place off from their buttons.
            state->actions.emplace_back(bar->addWidget(gap));
            continue;
        }
        QAction *action = bar->addAction(ButtonIcon(*state, entry.button.iBitmap),
                                         QString::fromWCharArray(entry.text.data(), static_cast<qsizetype>(entry.text.size())));
        ApplyState(action, entry.button);
        const int id = entry.button.idCommand;
        // Captures the handle and id by value and looks the record up again at each click: the
        // buttons vector may have been reallocated or reordered since, which would leave a kept
        // reference or index pointing elsewhere.
        QObject::connect(action, &QAction::triggered, action, [hwnd, id](bool checked) {
            ToolbarState *s = Toolbar(hwnd);
            if (!s)
                return;
            const int index = IndexOfCommand(*s, id);
            // Qt has already toggled the action by now; for check buttons the record follows, so
            // TB_ISBUTTONCHECKED and the next rebuild agree with what is shown.
            if (index >= 0 && (s->buttons[static_cast<size_t>(index)].button.fsStyle & TBSTYLE_CHECK)) {
                BYTE &fs = s->buttons[static_cast<size_t>(index)].button.fsState;
                fs = checked ? (fs | TBSTATE_CHECKED) : (fs & ~TBSTATE_CHECKED);
            }
            HWND notify = s->notify ? s->notify : GetParent(hwnd);
            // Posted rather than sent, so the handler runs from the message queue once Qt is
            // through with this signal. A handler that changes the buttons rebuilds the bar, and
            // with it the action that is signalling here.
            PostMessageW(notify, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
        });
        // A minimum, not a fixed size: a button with a wide label may grow beyond it.
        if (QWidget *button = bar->widgetForAction(action))
            button->setMinimumSize(state->buttonSize.cx, state->buttonSize.cy);
        state->actions.emplace_back(action);
    }
}

// The light path for a change of state bits: one action is updated and the rest of the bar stays
// as it is. An index without an action, as when no widget exists, is ignored.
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

// Prefers the real geometry of the button's widget, in the bar's coordinates, and otherwise counts
// widths from the left. Counting example with the default size: a button, a separator with iBitmap
// 0 and a button put the third at { 31, 0, 54, 22 }, as 23 + 8 = 31.
RECT ItemRect(HWND hwnd, const ToolbarState &state, size_t index)
{
    if (OnGuiThread() && index < state.actions.size() && state.actions[index])
        if (auto *bar = qobject_cast<QToolBar *>(WidgetOf(hwnd)))
            if (QWidget *w = bar->widgetForAction(state.actions[index])) {
                const QRect g = w->geometry();
                // RECT edges are exclusive, while QRect::right() and bottom() are one less than
                // left plus width or top plus height; hence the sums.
                return { g.left(), g.top(), g.left() + g.width(), g.top() + g.height() };
            }
    // Without a widget: buttons side by side, as the bar lays them out.
    int x = 0;
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        const TBBUTTON &b = state.buttons[i].button;
        const int width = (b.fsStyle & TBSTYLE_SEP) ? (b.iBitmap > 0 ? b.iBitmap : 8) : state.buttonSize.cx;
        if (i == index)
            return { x, 0, x + width, state.buttonSize.cy };
        // A hidden button takes no room from those after it, though asking for its own rectangle
        // still gives one.
        if (!(b.fsState & TBSTATE_HIDDEN))
            x += width;
    }
    return {};
}

// Answers Qt's tool tip events on the bar by asking the notify window for the text, as the Windows
// control does with TTN_GETDISPINFOW.
class ToolTipWatcher final : public QObject {
public:
    explicit ToolTipWatcher(HWND hwnd) : m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // False lets other events go on to the bar; true further down ends the event here, so Qt
        // shows no tip of its own.
        if (event->type() != QEvent::ToolTip)
            return false;
        auto *bar = qobject_cast<QToolBar *>(object);
        ToolbarState *state = Toolbar(m_hwnd);
        auto *help = static_cast<QHelpEvent *>(event);
        if (!bar || !state)
            return false;
        QAction *action = bar->actionAt(help->pos());
        for (size_t i = 0; action && i < state->actions.size(); ++i) {
            if (state->actions[i] != action)
                continue;
            // Zeroed, so when nobody answers, lpszText is null and szText empty; showText with an
            // empty string then shows no tip.
            NMTTDISPINFOW info {};
            info.hdr.hwndFrom = m_hwnd;
            info.hdr.idFrom = static_cast<UINT_PTR>(state->buttons[i].button.idCommand);
            info.hdr.code = TTN_GETDISPINFOW;
            HWND notify = state->notify ? state->notify : GetParent(m_hwnd);
            // Has to be sent, not posted: the answer is written into info, which lives in this
            // frame. The handler may change the bar meanwhile, so the button entry is not read
            // again after the call.
            SendMessageW(notify, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
            // The handler may point lpszText at its own string or fill szText. A resource id in
            // lpszText is no pointer and must not be read as text, so szText is used then.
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

// The factory registered with the class. It makes an empty bar; RebuildToolbar puts the buttons
// in.
QWidget *MakeToolbarWidget(Window &window, QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    // Without margins and spacing the buttons touch and start at the edge, which is what the
    // counted rectangles in ItemRect assume.
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    bar->installEventFilter(new ToolTipWatcher(window.handle));
    return bar;
}

// The record is fetched once at the top and may be null, which each case that uses it has to allow
// for. Cases that change the button list, pictures or sizes end in RebuildToolbar; those that
// change only state bits go through UpdateButton.
LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ToolbarState *state = Toolbar(hwnd);
    // Finds the button by command id, not position, and sets or clears just the mask's bits: an
    // enabled button (0x04) that gets checked (0x01) becomes 0x05. FALSE when no button has the
    // id.
    auto setState = [&](int id, BYTE mask, bool on) -> LRESULT {
        const int index = state ? IndexOfCommand(*state, id) : -1;
        if (index < 0)
            return FALSE;
        BYTE &fs = state->buttons[static_cast<size_t>(index)].button.fsState;
        fs = on ? (fs | mask) : (fs & ~mask);
        UpdateButton(hwnd, static_cast<size_t>(index));
        return TRUE;
    };
    auto getState = [&](int id, BYTE mask) -> LRESULT {
        const int index = state ? IndexOfCommand(*state, id) : -1;
        return index >= 0 && (state->buttons[static_cast<size_t>(index)].button.fsState & mask) ? TRUE : FALSE;
    };
    switch (message) {
    case WM_NCCREATE: {
        // WM_NCCREATE comes before the messages that need the record, and must answer TRUE or the
        // window is not created.
        auto *created = new ToolbarState;
        created->notify = reinterpret_cast<const CREATESTRUCTW *>(lParam)->hwndParent;
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(created));
        return TRUE;
    }
    case WM_CREATE:
        RebuildToolbar(hwnd);
        return 0;
    case WM_NCDESTROY:
        delete state;
        // Cleared after the delete, so that a message, click or tip that still arrives finds null
        // instead of a freed record.
        SetWindowLongPtrW(hwnd, 0, 0);
        return 0;
    case WM_PAINT:
        // The Qt widget paints itself. The update region still has to be emptied, or WM_PAINT
        // would keep coming.
        ValidateRect(hwnd, nullptr);
        return 0;
    case TB_BUTTONSTRUCTSIZE:
        return 0;
    case TB_ADDBUTTONSW:
    case TB_INSERTBUTTONW: {
        if (!state || !lParam)
            return FALSE;
        const auto *buttons = reinterpret_cast<LPCTBBUTTON>(lParam);
        const size_t count = message == TB_ADDBUTTONSW ? wParam : 1;
        // A position past the end appends: with 3 buttons, wParam 10 inserts at 3.
        size_t at = message == TB_ADDBUTTONSW ? state->buttons.size() : std::min<size_t>(wParam, state->buttons.size());
        for (size_t i = 0; i < count; ++i) {
            ToolButton entry;
            entry.button = buttons[i];
            // Either an index into the string pool or a pointer to text. The pool is tried first;
            // beyond it, only values above 0xFFFF are taken as pointers. With two strings, 1 gives
            // the second and 5 gives no text.
            const INT_PTR s = buttons[i].iString;
            if (s >= 0 && static_cast<size_t>(s) < state->strings.size())
                entry.text = state->strings[static_cast<size_t>(s)];
            else if (s > 0xFFFF)
                entry.text = reinterpret_cast<LPCWSTR>(s);
            // Advancing the position keeps a batch in the caller's order. The bar is rebuilt once,
            // after the whole batch.
            state->buttons.insert(state->buttons.begin() + static_cast<ptrdiff_t>(at++), entry);
        }
        RebuildToolbar(hwnd);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        if (!state || wParam >= state->buttons.size())
            return FALSE;
        state->buttons.erase(state->buttons.begin() + static_cast<ptrdiff_t>(wParam));
        RebuildToolbar(hwnd);
        return TRUE;
    case TB_BUTTONCOUNT:
        return state ? static_cast<LRESULT>(state->buttons.size()) : 0;
    case TB_GETBUTTON:
        if (!state || wParam >= state->buttons.size() || !lParam)
            return FALSE;
        *reinterpret_cast<TBBUTTON *>(lParam) = state->buttons[wParam].button;
        return TRUE;
    case TB_COMMANDTOINDEX:
        return state ? IndexOfCommand(*state, static_cast<int>(wParam)) : -1;
    case TB_ENABLEBUTTON:
        return setState(static_cast<int>(wParam), TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return setState(static_cast<int>(wParam), TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return setState(static_cast<int>(wParam), TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return setState(static_cast<int>(wParam), TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_INDETERMINATE:
        return setState(static_cast<int>(wParam), TBSTATE_INDETERMINATE, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
        return getState(static_cast<int>(wParam), TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
        return getState(static_cast<int>(wParam), TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED:
        return getState(static_cast<int>(wParam), TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN:
        return getState(static_cast<int>(wParam), TBSTATE_HIDDEN);
    case TB_ISBUTTONINDETERMINATE:
        return getState(static_cast<int>(wParam), TBSTATE_INDETERMINATE);
    case TB_SETSTATE: {
        const int index = state ? IndexOfCommand(*state, static_cast<int>(wParam)) : -1;
        if (index < 0)
            return FALSE;
        // Replaces the whole byte, unlike the single-bit messages: a value without TBSTATE_ENABLED
        // also disables the button.
        state->buttons[static_cast<size_t>(index)].button.fsState = static_cast<BYTE>(LOWORD(lParam));
        UpdateButton(hwnd, static_cast<size_t>(index));
        return TRUE;
    }
    case TB_GETSTATE: {
        const int index = state ? IndexOfCommand(*state, static_cast<int>(wParam)) : -1;
        // -1 for an unknown id, because 0 is a valid state.
        return index < 0 ? -1 : state->buttons[static_cast<size_t>(index)].button.fsState;
    }
    case TB_SETBUTTONINFOW:
    case TB_GETBUTTONINFOW: {
        auto *info = reinterpret_cast<TBBUTTONINFOW *>(lParam);
        if (!state || !info)
            return message == TB_SETBUTTONINFOW ? FALSE : -1;
        // wParam is a command id unless TBIF_BYINDEX makes it a position. Only by position can a
        // separator be reached, since IndexOfCommand skips them.
        const int index = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(wParam)
                                                         : IndexOfCommand(*state, static_cast<int>(wParam));
        // A position comes straight from the caller and needs the range check. Failure is FALSE
        // for the set message but -1 for the get message, whose success value is an index and may
        // be 0.
        if (index < 0 || static_cast<size_t>(index) >= state->buttons.size())
            return message == TB_SETBUTTONINFOW ? FALSE : -1;
        ToolButton &entry = state->buttons[static_cast<size_t>(index)];
        if (message == TB_GETBUTTONINFOW) {
            if (info->dwMask & TBIF_COMMAND) info->idCommand = entry.button.idCommand;
            if (info->dwMask & TBIF_IMAGE) info->iImage = entry.button.iBitmap;
            if (info->dwMask & TBIF_STATE) info->fsState = entry.button.fsState;
            if (info->dwMask & TBIF_STYLE) info->fsStyle = entry.button.fsStyle;
            if (info->dwMask & TBIF_LPARAM) info->lParam = entry.button.dwData;
            if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
                // cchText counts the terminator: with 5, "Search" is cut to "Sear" plus the null.
                const size_t n = std::min<size_t>(entry.text.size(), static_cast<size_t>(info->cchText - 1));
                wmemcpy(info->pszText, entry.text.data(), n);
                info->pszText[n] = 0;
            }
            return index;
        }
        if (info->dwMask & TBIF_COMMAND) entry.button.idCommand = info->idCommand;
        if (info->dwMask & TBIF_IMAGE) entry.button.iBitmap = info->iImage;
        if (info->dwMask & TBIF_STATE) entry.button.fsState = info->fsState;
        if (info->dwMask & TBIF_STYLE) entry.button.fsStyle = info->fsStyle;
        if (info->dwMask & TBIF_LPARAM) entry.button.dwData = info->lParam;
        if ((info->dwMask & TBIF_TEXT) && info->pszText) entry.text = info->pszText;
        // UpdateButton would not do here: id, image, text and style are fixed in an action when it
        // is made.
        RebuildToolbar(hwnd);
        return TRUE;
    }
    case TB_ADDSTRINGW: {
        // Only a string list in memory is taken; a nonzero wParam, which would name a module to
        // load the strings from, is refused.
        if (!state || !lParam || wParam)
            return -1;
        // Strings one after another, an empty one ending the list.
        const int first = static_cast<int>(state->strings.size());
        // Steps over each terminator to the next string. "Open", "Save" and an empty string added
        // to a pool of 3 become strings 3 and 4, and the answer is 3, the index of the first.
        for (auto p = reinterpret_cast<LPCWSTR>(lParam); *p; p += wcslen(p) + 1)
            state->strings.emplace_back(p);
        return first;
    }
    case TB_ADDBITMAP: {
        const auto *add = reinterpret_cast<const TBADDBITMAP *>(lParam);
        const auto read = GetWindowDCBridge().readBitmap;
        QImage image;
        // Takes only a bitmap handle in nID; a module's bitmap resource is refused. The pixels
        // come through the drawing layer's bridge, whose reader may be absent, and a failed read
        // leaves the present strip as it was.
        if (!state || !add || add->hInst || !read || !read(reinterpret_cast<HBITMAP>(add->nID), image))
            return -1;
        const int first = state->imageCount;
        state->images = image;
        // A strip 64 wide with 16-pixel cells holds 4 images; one narrower than a cell counts as
        // 1. The cell size is read here, so TB_SETBITMAPSIZE has to come before the strip is
        // added.
        state->imageCount = std::max<int>(1, image.width() / std::max<LONG>(1, state->bitmapSize.cx));
        RebuildToolbar(hwnd);
        return first;
    }
    case TB_SETBUTTONSIZE:
        if (state)
            state->buttonSize = { std::max<LONG>(1, LOWORD(lParam)), std::max<LONG>(1, HIWORD(lParam)) };
        RebuildToolbar(hwnd);
        return TRUE;
    case TB_GETBUTTONSIZE:
        return state ? MAKELONG(state->buttonSize.cx, state->buttonSize.cy) : 0;
    case TB_SETBITMAPSIZE:
        if (state)
            state->bitmapSize = { std::max<LONG>(1, LOWORD(lParam)), std::max<LONG>(1, HIWORD(lParam)) };
        // Nothing is redrawn here; the new size shows at the next rebuild.
        return TRUE;
    case TB_GETITEMRECT:
        if (!state || wParam >= state->buttons.size() || !lParam)
            return FALSE;
        *reinterpret_cast<RECT *>(lParam) = ItemRect(hwnd, *state, wParam);
        return TRUE;
    case TB_SETPARENT: {
        HWND old = state ? state->notify : nullptr;
        if (state)
            state->notify = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_SETEXTENDEDSTYLE: {
        const DWORD old = state ? state->extendedStyle : 0;
        if (state)
            state->extendedStyle = static_cast<DWORD>(lParam);
        return old;
    }
    case TB_GETEXTENDEDSTYLE:
        return state ? state->extendedStyle : 0;
    case TB_SETSTYLE:
        // Tool bar styles are bits of the window's own style, so they are kept there and not in
        // the record.
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(lParam));
        return 0;
    case TB_GETSTYLE:
        return GetWindowLongW(hwnd, GWL_STYLE);
    case TB_AUTOSIZE:
    case TB_SETMAXTEXTROWS:
    case TB_SETROWS:
        return TRUE;
    case TB_GETTOOLTIPS:
        // There is no tool tip window to name; ToolTipWatcher shows the tips through Qt.
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// --- Status bar --------------------------------------------------------------

// Space between a part's bevel and its text, and between two parts (as
// SB_GETBORDERS tells them).
constexpr int kStatusTextMargin = 3;
constexpr int kStatusPartGap = 2;

struct StatusPart {
    // The right edge as an x position in the client area, not a width; negative means up to the
    // window's right edge. A part begins where the one before it ends.
    int right { -1 };
    std::wstring text;
    // The SBT_ bits, left in the high byte where SB_SETTEXTW passes them.
    UINT flags { 0 };
};

// Starts with one part over the full width, so text can be set before any SB_SETPARTS. Simple mode
// shows simplePart in place of the parts and leaves them untouched.
struct StatusState {
    std::vector<StatusPart> parts { StatusPart {} };
    bool simple { false };
    StatusPart simplePart;
    int minHeight { 0 };
};

StatusState *Status(HWND hwnd) { return reinterpret_cast<StatusState *>(GetWindowLongPtrW(hwnd, 0)); }

class StatusWidget final : public QWidget {
public:
    StatusWidget(HWND hwnd, QWidget *parent) : QWidget(parent), m_hwnd(hwnd)
    {
        // Qt then does not clear the background before painting, so paintEvent must fill the whole
        // widget itself, even when there is no record.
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
        // Simple mode becomes a list of one part, whose right edge stays -1, so the same loop
        // draws it over the full width.
        const std::vector<StatusPart> parts = state->simple ? std::vector<StatusPart> { state->simplePart } : state->parts;
        int left = 0;
        for (const StatusPart &part : parts) {
            // In a bar 300 wide, edges 100, 200 and -1 give boxes starting at 0, 100 and 200, each
            // 98 wide once the gap is taken off.
            const int right = part.right < 0 ? width() : std::min(part.right, width());
            // Two rows stay free above and one below: at height 20 the box covers rows 2 to 18.
            // SB_GETRECT reports the same rows and has to change along with this. An edge left of
            // the part's start gives width 0.
            QRect box(left, 2, std::max(0, right - left - kStatusPartGap), height() - 3);
            if (!(part.flags & SBT_NOBORDERS)) {
                // Dark lines above and to the left with light ones below and to the right make the
                // part look sunken.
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
            // The next part starts at the edge itself; the gap was taken from inside this part.
            left = right;
        }
    }

private:
    HWND m_hwnd;
};

QWidget *MakeStatusWidget(Window &window, QWidget *parent) { return new StatusWidget(window.handle, parent); }

// A widget may be touched only on its own thread. update() merely schedules a repaint, so several
// changes in a row are painted together.
void RepaintStatus(HWND hwnd)
{
    if (OnGuiThread())
        if (QWidget *widget = WidgetOf(hwnd))
            widget->update();
}

LRESULT CALLBACK StatusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    StatusState *state = Status(hwnd);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new StatusState));
        return TRUE;
    case WM_NCDESTROY:
        delete state;
        SetWindowLongPtrW(hwnd, 0, 0);
        return 0;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    case SB_SETPARTS: {
        const int count = static_cast<int>(wParam);
        // A count outside 1 to 256 is refused before anything is changed.
        if (!state || count <= 0 || count > 256 || !lParam)
            return FALSE;
        const int *rights = reinterpret_cast<const int *>(lParam);
        // Parts that remain keep their text and flags, new ones start empty, and those cut off
        // lose theirs.
        state->parts.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            state->parts[static_cast<size_t>(i)].right = rights[i];
        RepaintStatus(hwnd);
        return TRUE;
    }
    case SB_GETPARTS: {
        if (!state)
            return 0;
        const int count = static_cast<int>(state->parts.size());
        // Copies no more edges than the caller has room for, but the answer is the full count, so
        // a call without a buffer tells how much room is needed.
        if (lParam)
            for (int i = 0; i < std::min<int>(count, static_cast<int>(wParam)); ++i)
                reinterpret_cast<int *>(lParam)[i] = state->parts[static_cast<size_t>(i)].right;
        return count;
    }
    case SB_SETTEXTW:
    case WM_SETTEXT: {
        if (!state)
            return FALSE;
        // The low byte is the part, the high byte its flags: 0x0101 is part 1 with SBT_NOBORDERS.
        // WM_SETTEXT carries neither and goes to part 0 without flags.
        const UINT index = message == WM_SETTEXT ? 0 : LOBYTE(wParam);
        // SB_SIMPLEID is tested first because it is a reserved number, not a position in parts.
        StatusPart *part = index == SB_SIMPLEID ? &state->simplePart
                           : index < state->parts.size() ? &state->parts[index]
                                                          : nullptr;
        if (!part)
            return FALSE;
        part->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        part->flags = message == WM_SETTEXT ? 0 : (wParam & 0xFF00);
        RepaintStatus(hwnd);
        // Lets the default procedure store the window text too, so GetWindowText returns it.
        // SB_SETTEXTW leaves the window text alone.
        if (message == WM_SETTEXT)
            DefWindowProcW(hwnd, message, wParam, lParam);
        return TRUE;
    }
    case SB_GETTEXTW:
    case SB_GETTEXTLENGTHW: {
        if (!state || wParam >= state->parts.size())
            return 0;
        const StatusPart &part = state->parts[wParam];
        if (message == SB_GETTEXTW && lParam) {
            // The message carries no buffer size: the caller must have room for the text and its
            // terminator, and learns the length from SB_GETTEXTLENGTHW.
            wmemcpy(reinterpret_cast<LPWSTR>(lParam), part.text.data(), part.text.size());
            reinterpret_cast<LPWSTR>(lParam)[part.text.size()] = 0;
        }
        // Length in the low word, flags in the high word: "Ready" with SBT_NOBORDERS gives
        // 0x01000005.
        return MAKELONG(part.text.size(), part.flags);
    }
    case SB_GETRECT: {
        if (!state || wParam >= state->parts.size() || !lParam)
            return FALSE;
        RECT client;
        GetClientRect(hwnd, &client);
        // With edges 100, 200 and -1 in a client area of 300 by 20, part 1 is { 100, 2, 198, 19 }.
        const int left = wParam == 0 ? 0 : state->parts[wParam - 1].right;
        const int right = state->parts[wParam].right < 0 ? client.right : state->parts[wParam].right;
        *reinterpret_cast<RECT *>(lParam) = { left, 2, right - kStatusPartGap, client.bottom - 1 };
        return TRUE;
    }
    case SB_GETBORDERS:
        if (lParam) {
            // Three ints: the space beside the text, the space above the parts and the gap between
            // parts. They must match what paintEvent draws.
            int *borders = reinterpret_cast<int *>(lParam);
            borders[0] = kStatusTextMargin;
            borders[1] = 2;
            borders[2] = kStatusPartGap;
        }
        return TRUE;
    case SB_SETMINHEIGHT:
        if (state)
            state->minHeight = static_cast<int>(wParam);
        return 0;
    case SB_SIMPLE:
        if (state)
            state->simple = wParam != 0;
        RepaintStatus(hwnd);
        return 0;
    case SB_ISSIMPLE:
        return state && state->simple;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

// Ties each window class to its procedure and widget factory. The extra bytes must hold at least
// one LONG_PTR, the slot at offset 0 where both procedures keep their record.
void RegisterBarClasses()
{
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // A background of a system colour index plus 1 is the Win32 way to name a colour without
    // making a brush.
    RegisterSystemClass(TOOLBARCLASSNAMEW, &ToolbarProc, CS_DBLCLKS, sizeof(LONG_PTR), arrow,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &MakeToolbarWidget);
    RegisterSystemClass(STATUSCLASSNAMEW, &StatusProc, CS_DBLCLKS, sizeof(LONG_PTR), arrow,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &MakeStatusWidget);
}

} // namespace vn::user

// The classes asked for in picce are not looked at; the whole layer is set up. Null still sets it
// up but answers FALSE.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce)
{
    vn::user::EnsureInitialized();
    return picce != nullptr;
}

void InitCommonControls() { vn::user::EnsureInitialized(); }
