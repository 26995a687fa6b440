// The tool tip control. Tools are windows or rectangles of windows; mouse
// messages relayed to the control (or seen through subclassing with
// TTF_SUBCLASS) find the tool under the mouse, and after the initial delay
// its text, asked of the owner when given as a callback, shows in Qt's tool
// tip.
#include "CommonControls.h"
#include <QToolTip>
#include <map>

namespace vn::user {

namespace tooltip {

// A tool is identified by hwnd and id together, the pair Find compares. Its text is held in a
// string of its own, so the caller's buffer may go once the tool is added.
struct Tool {
    UINT flags { 0 };
    HWND hwnd { nullptr };
    UINT_PTR id { 0 };
    // In client coordinates of hwnd, as ToolAt compares it with the point from a mouse message. It
    // is not looked at for a TTF_IDISHWND tool, which covers its whole window.
    RECT rect {};
    HINSTANCE hinst { nullptr };
    std::wstring text;
    // Set while the text has to be asked of the owner at each showing. TextOf clears it once the
    // owner answers with TTF_DI_SETITEM.
    bool callback { false };
    bool resource { false };
    // Handed back to the owner with TTN_GETDISPINFO and to callers that query the tool. It stays 0
    // when the caller's structure is too short to hold it.
    LPARAM lParam { 0 };
};

// The state behind one tip window. Relay sets current and starts the show timer, Show sets shown
// and starts the pop timer, and Pop stops both timers and clears shown.
struct TtState : ControlRecord {
    std::vector<Tool> tools;
    bool active { true };
    int maxWidth { -1 };
    // An index into tools, -1 for none, so whoever erases from tools must correct it. While
    // tracking is set it holds the tracked tool instead.
    int current { -1 }; // the tool under the mouse
    // Pop sends TTN_POP only when this is set, so it has to be true exactly while a text is up.
    bool shown { false };
    std::wstring shownText;
    // Milliseconds, indexed directly by the TTDT_ constants, so the order here must stay that of
    // their values 0 to 3.
    int delays[4] { 500, 100, 5000, 500 }; // automatic, reshow, autopop, initial
    // CLR_DEFAULT stands for a colour nobody set; the getters then answer with the system's tip
    // colours.
    COLORREF bk { CLR_DEFAULT }, fg { CLR_DEFAULT };
    // The place of the last mouse move, by which Relay recognises a repeated move to the same
    // point.
    POINT lastPoint {};
    bool tracking { false }; // a TTF_TRACK tool shown where the program says
    // In screen coordinates. It is kept while tracking is off too, so a program may place the tip
    // before it activates it.
    POINT trackPoint {};
};

// Timers of the tip window itself. This one runs from entering a tool until its tip shows,
// kPopTimer from the showing until the tip goes away by itself.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;

// With TTF_IDISHWND the id is the tool's window and hwnd merely the owner that gets the
// notifications. Hooking needs the window the mouse is really over, which is what this gives.
HWND ToolWindow(const Tool &tool) { return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd; }

// The same id may occur under different windows, so both parts must match. The index holds only
// until tools next changes.
int Find(const TtState &state, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < state.tools.size(); ++i)
        if (state.tools[i].hwnd == hwnd && state.tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Sorts lpszText into its three forms: the callback mark, a string resource number, or a pointer
// to text. Adding and changing a tool both come through here, so the flags and the text stay in
// step.
void SetText(Tool &tool, const TTTOOLINFOW &info)
{
    tool.callback = info.lpszText == LPSTR_TEXTCALLBACKW;
    // A null pointer would pass IS_INTRESOURCE as well, since its high bits are zero, so it is
    // excluded first.
    tool.resource = info.lpszText && IS_INTRESOURCE(info.lpszText) && !tool.callback;
    tool.hinst = info.hinst;
    if (tool.resource) {
        // Zeroed, so a resource that cannot be loaded gives an empty text. A longer string is cut
        // to 511 characters and the terminator.
        wchar_t buffer[512] {};
        LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<UINT_PTR>(info.lpszText)), buffer, 512);
        tool.text = buffer;
    } else {
        tool.text = TextFrom(info.lpszText);
    }
}

// Writes a tool back into the caller's structure. The key fields are written too, because
// enumeration and hit testing are asked by callers who do not yet know which tool they will get.
void Fill(const Tool &tool, TTTOOLINFOW &out, bool withText)
{
    out.uFlags = tool.flags;
    out.hwnd = tool.hwnd;
    out.uId = tool.id;
    out.rect = tool.rect;
    out.hinst = tool.hinst;
    out.lParam = tool.lParam;
    // Here lpszText is the caller's buffer, so neither null nor the callback mark may be written
    // through. The message brings no buffer size, hence the fixed limit of 80. The stored text is
    // given; the owner of a callback tool is not asked.
    if (withText && out.lpszText && out.lpszText != LPSTR_TEXTCALLBACKW)
        CopyText(tool.text, out.lpszText, 80);
}

// The text to show: the tool's own, or what its owner answers.
std::wstring TextOf(HWND hwnd, Tool &tool)
{
    // The tool is passed by reference because a callback answer may be stored in it further down.
    if (!tool.callback)
        return tool.text;
    // Zeroed, so an owner that does not answer leaves lpszText null and szText empty. The result
    // is then an empty string, and no tip shows.
    NMTTDISPINFOW info {};
    info.hdr.hwndFrom = hwnd;
    info.hdr.idFrom = tool.id;
    info.hdr.code = TTN_GETDISPINFOW;
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    if (tool.hwnd)
        SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    std::wstring text;
    // The owner may answer with a resource number and its module, with a pointer to its own
    // string, or by filling szText. Number 101 with hinst set loads string 101; with hinst null it
    // falls through to szText.
    if (info.lpszText && IS_INTRESOURCE(info.lpszText) && info.lpszText != LPSTR_TEXTCALLBACKW && info.hinst) {
        wchar_t buffer[512] {};
        LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<UINT_PTR>(info.lpszText)), buffer, 512);
        text = buffer;
    } else if (info.lpszText && !IS_INTRESOURCE(info.lpszText) && info.lpszText != LPSTR_TEXTCALLBACKW) {
        text = info.lpszText;
    } else {
        // An answer that fills all 80 characters may have no terminator, so the length is bounded
        // by the array.
        text.assign(info.szText, wcsnlen(info.szText, 80));
    }
    // The owner wants its answer kept: later calls return the stored text and send no further
    // TTN_GETDISPINFO.
    if (info.uFlags & TTF_DI_SETITEM) {
        tool.text = text;
        tool.callback = false;
    }
    return text;
}

// Stops both timers even when nothing is shown, so a tip still waiting for its delay cannot appear
// after a click. It leaves current alone; callers that change current must call this first,
// because TTN_POP goes to the owner of the tool current names.
void Pop(HWND hwnd, TtState &state)
{
    KillTimer(hwnd, kShowTimer);
    KillTimer(hwnd, kPopTimer);
    if (!state.shown)
        return;
    // Cleared before TTN_POP goes out. A handler that sends TTM_POP in return then stops at the
    // test above instead of coming round again.
    state.shown = false;
    state.shownText.clear();
    // Qt's tip is touched only on the GUI thread; the state and the notification go ahead either
    // way.
    if (OnGuiThread())
        QToolTip::hideText();
    if (state.current >= 0 && state.current < static_cast<int>(state.tools.size())) {
        NMHDR header { hwnd, state.tools[static_cast<size_t>(state.current)].id, TTN_POP };
        SendMessageW(state.tools[static_cast<size_t>(state.current)].hwnd, WM_NOTIFY, header.idFrom,
                     reinterpret_cast<LPARAM>(&header));
    }
}

// Shows the current tool's text at a screen point.
void ShowAt(HWND hwnd, TtState &state, POINT at)
{
    // The way of showing for tracked tips. No pop timer is started, so the tip stays up until
    // something calls Pop.
    if (state.current < 0 || state.current >= static_cast<int>(state.tools.size()))
        return;
    Tool &tool = state.tools[static_cast<size_t>(state.current)];
    const std::wstring text = TextOf(hwnd, tool);
    // An empty text counts as not shown, so a later Pop sends no TTN_POP for it.
    state.shown = !text.empty();
    state.shownText = text;
    if (!OnGuiThread())
        return;
    if (text.empty()) {
        QToolTip::hideText();
        return;
    }
    QString shown = ToQString(text);
    // Windows texts break lines with a carriage return and a line feed; Qt is given the line feed
    // alone.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QToolTip::showText(QPoint(at.x, at.y), shown);
}

// The way of showing for tips at the mouse: the show timer, TTM_POPUP and TTM_UPDATE all end here.
// The text is fetched before TTN_SHOW is sent, so the owner hears of a showing only when there is
// something to show.
void Show(HWND hwnd, TtState &state)
{
    // TTM_POPUP can come at a time when no tool is under the mouse or the control is inactive.
    if (state.current < 0 || state.current >= static_cast<int>(state.tools.size()) || !state.active)
        return;
    Tool &tool = state.tools[static_cast<size_t>(state.current)];
    const std::wstring text = TextOf(hwnd, tool);
    if (text.empty())
        return;
    NMHDR header { hwnd, tool.id, TTN_SHOW };
    SendMessageW(tool.hwnd, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    state.shown = true;
    state.shownText = text;
    if (OnGuiThread()) {
        POINT at;
        GetCursorPos(&at);
        QString shown = ToQString(text);
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // A little right of and below the cursor: with the cursor at (100, 100) the tip is asked
        // for at (102, 120).
        QToolTip::showText(QPoint(at.x + 2, at.y + 20), shown);
    }
    // Setting a timer that already runs restarts it, so TTM_UPDATE gives the tip its full time
    // again. A delay of 0 becomes one millisecond.
    SetTimer(hwnd, kPopTimer, static_cast<UINT>(std::max(state.delays[TTDT_AUTOPOP], 1)), nullptr);
}

// The tool under a point of a window, -1 for none.
int ToolAt(const TtState &state, HWND window, POINT pt)
{
    // The first match wins, so where rectangles overlap the tool added earlier is found.
    for (size_t i = 0; i < state.tools.size(); ++i) {
        const Tool &tool = state.tools[i];
        if (tool.flags & TTF_TRACK)
            continue; // shown only when the program asks
        // Such a tool is its whole window, so the point does not matter.
        if (tool.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(tool.id) == window)
                return static_cast<int>(i);
        } else if (tool.hwnd == window && PtInRect(&tool.rect, pt)) {
            // PtInRect leaves out the right and bottom edges: a rectangle from 0 to 10 holds 9 but
            // not 10, and adjoining tools do not both match.
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Follows the mouse from tool to tool. Only a change of tool hides the tip and starts a delay;
// moving about inside one tool neither restarts the delay nor takes the tip away.
void Relay(HWND hwnd, TtState &state, const MSG &msg)
{
    if (state.tracking)
        return; // a tracking tip stays until the program moves or ends it
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        const POINT pt { GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam) };
        const int tool = ToolAt(state, msg.hwnd, pt);
        // Windows also sends WM_MOUSEMOVE when the mouse has not moved, for instance after windows
        // change under it.
        if (tool == state.current && (pt.x == state.lastPoint.x && pt.y == state.lastPoint.y))
            return;
        state.lastPoint = pt;
        if (tool != state.current) {
            // Read before Pop clears it. Going straight from a tool whose tip is up to another
            // takes the reshow delay, 100 by default, instead of the initial 500.
            const bool wasShown = state.shown;
            // Must come before current changes, so that TTN_POP reaches the owner of the tool
            // being left.
            Pop(hwnd, state);
            state.current = tool;
            if (tool >= 0 && state.active)
                SetTimer(hwnd, kShowTimer,
                         static_cast<UINT>(std::max(state.delays[wasShown ? TTDT_RESHOW : TTDT_INITIAL], 1)), nullptr);
        }
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSELEAVE:
        // A button hides the tip and cancels a waiting one. As current stays, the tip does not
        // come back until the mouse has gone to another tool or off this one.
        Pop(hwnd, state);
        // Forgetting the tool makes the next move into it count as a change, which starts the
        // delay anew.
        if (msg.message == WM_MOUSELEAVE)
            state.current = -1;
        return;
    default:
        return;
    }
}

// Windows whose mouse messages reach tool tips without the program's help.
std::mutex g_subclassMutex;
// One entry for each hooked window, shared by all the tips that watch it, so the window is
// subclassed once however many tips there are.
struct Subclass {
    WNDPROC previous { nullptr };
    std::vector<HWND> tips;
};
// Guarded by g_subclassMutex, as windows of different threads may be hooked.
std::map<HWND, Subclass> g_subclassed;

// Shows each mouse message to the tips first and then passes it on unchanged, so the window itself
// misses nothing.
LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC previous = nullptr;
    std::vector<HWND> tips;
    {
        // The entry is copied and the lock let go before any message is sent. The mutex is not
        // recursive, and a handler reached from below may add or delete tools, which takes it
        // again in Hook or Unhook.
        std::lock_guard lock(g_subclassMutex);
        auto found = g_subclassed.find(hwnd);
        if (found != g_subclassed.end()) {
            previous = found->second.previous;
            tips = found->second.tips;
            // The last message a window gets. Without this a new window given the same handle
            // would find the old entry. The previous procedure is already copied, so it still
            // receives this message.
            if (message == WM_NCDESTROY)
                g_subclassed.erase(found);
        }
    }
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) {
        // Time and screen point are left zero; Relay reads only the window, the message and
        // lParam.
        MSG msg { hwnd, message, wParam, lParam, 0, {} };
        // The list is a copy, so a tip may have been destroyed since, possibly by an earlier round
        // of this loop.
        for (HWND tip : tips)
            if (IsWindow(tip))
                SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    return previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                    : DefWindowProcW(hwnd, message, wParam, lParam);
}

// May be called again for the same pair: several tools can lie in one window, and the tip is still
// listed once, so each message is relayed to it once.
void Hook(HWND tip, HWND window)
{
    if (!window || !IsWindow(window))
        return;
    std::lock_guard lock(g_subclassMutex);
    auto found = g_subclassed.find(window);
    if (found == g_subclassed.end()) {
        Subclass entry;
        // The old procedure is recorded before ours is installed, since SubclassProc needs it for
        // the first message it sees.
        entry.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        entry.tips.push_back(tip);
        g_subclassed[window] = entry;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
    } else if (std::find(found->second.tips.begin(), found->second.tips.end(), tip) == found->second.tips.end()) {
        found->second.tips.push_back(tip);
    }
}

// If somebody subclassed the window after us, the entry stays with an empty tip list. SubclassProc
// is then still in the chain and needs the entry to find the procedure behind it.
void Unhook(HWND tip, HWND window)
{
    std::lock_guard lock(g_subclassMutex);
    auto found = g_subclassed.find(window);
    if (found == g_subclassed.end())
        return;
    auto &tips = found->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
    // The procedure goes back only if nobody subclassed the window after us.
    if (tips.empty() && IsWindow(window)
        && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == &SubclassProc) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.previous));
        g_subclassed.erase(found);
    }
}

using Control = ControlWindow<TtState>;
using Msg = Control::Msg;

// Pops while the tools still exist, so the owner gets its TTN_POP. A window shared by several
// tools is unhooked more than once, which Unhook tolerates.
LRESULT OnDestroy(const Msg &m)
{
    Pop(m.hwnd, m.state);
    for (const Tool &tool : m.state.tools)
        if (tool.flags & TTF_SUBCLASS)
            Unhook(m.hwnd, ToolWindow(tool));
    return 0;
}

LRESULT OnTimer(const Msg &m)
{
    if (m.wParam == kShowTimer) {
        // A Windows timer repeats until killed, and the delay is meant to run out once.
        KillTimer(m.hwnd, kShowTimer);
        Show(m.hwnd, m.state);
    } else if (m.wParam == kPopTimer) {
        Pop(m.hwnd, m.state);
    }
    return 0;
}

// The tool a TTTOOLINFO in lParam names, -1 for none.
int ToolOf(const Msg &m)
{
    // A null structure and an unknown tool both give -1. A caller holding an index of 0 or more
    // may therefore use the structure without testing it again.
    const auto *info = m.Pointer<const TTTOOLINFOW>();
    return info ? Find(m.state, info->hwnd, info->uId) : -1;
}

LRESULT OnAddTool(const Msg &m)
{
    TtState &state = m.state;
    const auto *info = m.Pointer<const TTTOOLINFOW>();
    if (!info)
        return FALSE;
    Tool tool;
    tool.flags = info->uFlags;
    tool.hwnd = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    // The oldest form of the structure ends before lParam; reading it there would go past the
    // caller's memory.
    if (info->cbSize > TTTOOLINFOW_V1_SIZE)
        tool.lParam = info->lParam;
    SetText(tool, *info);
    // Adding a known pair again replaces the tool in its place, so the count and the index in
    // current stay right.
    const int existing = Find(state, tool.hwnd, tool.id);
    if (existing >= 0)
        state.tools[static_cast<size_t>(existing)] = tool;
    else
        state.tools.push_back(tool);
    if (tool.flags & TTF_SUBCLASS)
        Hook(m.hwnd, ToolWindow(tool));
    return TRUE;
}

LRESULT OnDelTool(const Msg &m)
{
    TtState &state = m.state;
    const int at = ToolOf(m);
    if (at < 0)
        return 0;
    if (at == state.current) {
        // Before the erase, because Pop looks the tool up to notify its owner.
        Pop(m.hwnd, state);
        state.current = -1;
    } else if (at < state.current) {
        // The tools behind the erased one move down: with current at 3, deleting tool 1 makes it
        // 2.
        --state.current;
    }
    // A copy, since a reference would no longer name this tool after the erase, and its flags and
    // window are needed below.
    const Tool tool = state.tools[static_cast<size_t>(at)];
    state.tools.erase(state.tools.begin() + at);
    if (tool.flags & TTF_SUBCLASS) {
        // Other rectangles of the same window may still rely on the hook, so it goes only with the
        // last TTF_SUBCLASS tool there.
        bool stillUsed = false;
        for (const Tool &other : state.tools)
            stillUsed = stillUsed || ((other.flags & TTF_SUBCLASS) && ToolWindow(other) == ToolWindow(tool));
        if (!stillUsed)
            Unhook(m.hwnd, ToolWindow(tool));
    }
    return 0;
}

// TTM_UPDATETIPTEXT, TTM_NEWTOOLRECT and TTM_SETTOOLINFO.
LRESULT OnChangeTool(const Msg &m)
{
    TtState &state = m.state;
    const auto *info = m.Pointer<const TTTOOLINFOW>();
    const int at = ToolOf(m);
    if (at < 0)
        return 0;
    Tool &tool = state.tools[static_cast<size_t>(at)];
    if (m.message == TTM_NEWTOOLRECTW || m.message == TTM_SETTOOLINFOW)
        tool.rect = info->rect;
    if (m.message == TTM_UPDATETIPTEXTW || m.message == TTM_SETTOOLINFOW)
        SetText(tool, *info);
    if (m.message == TTM_SETTOOLINFOW)
        tool.flags = info->uFlags;
    // A tip that is up is refreshed where it belongs: a tracked one at its track point, any other
    // at the cursor.
    if (state.shown && at == state.current && state.tracking) {
        ShowAt(m.hwnd, state, state.trackPoint);
    } else if (state.shown && at == state.current) {
        // A refresh, not a new showing: no TTN_SHOW is sent and the pop timer runs on, so changing
        // the text does not prolong the tip.
        state.shownText = TextOf(m.hwnd, tool);
        if (OnGuiThread()) {
            POINT pt;
            GetCursorPos(&pt);
            QToolTip::showText(QPoint(pt.x + 2, pt.y + 20), ToQString(state.shownText));
        }
    }
    return 0;
}

LRESULT OnGetToolInfo(const Msg &m)
{
    const int at = ToolOf(m);
    if (at < 0)
        return FALSE;
    Fill(m.state.tools[static_cast<size_t>(at)], *m.Pointer<TTTOOLINFOW>(), true);
    return TRUE;
}

// Unlike Fill, this asks the owner of a callback tool for its text, and the caller can give its
// buffer size in wParam; 0 means 80.
LRESULT OnGetText(const Msg &m)
{
    auto *info = m.Pointer<TTTOOLINFOW>();
    const int at = ToolOf(m);
    if (at < 0 || !info->lpszText)
        return 0;
    const std::wstring text = TextOf(m.hwnd, m.state.tools[static_cast<size_t>(at)]);
    CopyText(text, info->lpszText, m.wParam ? static_cast<int>(m.wParam) : 80);
    return static_cast<LRESULT>(wcslen(info->lpszText));
}

// wParam counts from 0 in the order the tools were added. Deleting a tool moves the later ones
// down.
LRESULT OnEnumTools(const Msg &m)
{
    auto *info = m.Pointer<TTTOOLINFOW>();
    if (!info || m.wParam >= m.state.tools.size())
        return FALSE;
    Fill(m.state.tools[m.wParam], *info, true);
    return TRUE;
}

// Only a tool whose tip is up counts. The structure may be null when the caller just wants to know
// whether there is one.
LRESULT OnGetCurrentTool(const Msg &m)
{
    if (!m.state.shown || m.state.current < 0)
        return FALSE;
    if (auto *info = m.Pointer<TTTOOLINFOW>())
        Fill(m.state.tools[static_cast<size_t>(m.state.current)], *info, true);
    return TRUE;
}

// Finds tools by the same rule as the mouse does, so tracked tools are not found. The text is left
// out, and the caller's lpszText is not touched.
LRESULT OnHitTest(const Msg &m)
{
    auto *info = m.Pointer<TTHITTESTINFOW>();
    if (!info)
        return FALSE;
    const int at = ToolAt(m.state, info->hwnd, info->pt);
    if (at < 0)
        return FALSE;
    Fill(m.state.tools[static_cast<size_t>(at)], info->ti, false);
    return TRUE;
}

// While inactive the messages are dropped before Relay, so current is not brought up to date
// either.
LRESULT OnRelayEvent(const Msg &m)
{
    if (m.lParam && m.state.active)
        Relay(m.hwnd, m.state, *m.Pointer<const MSG>());
    return 0;
}

// Activating shows nothing by itself; the next relayed move into another tool starts the delay.
LRESULT OnActivate(const Msg &m)
{
    m.state.active = m.wParam != 0;
    if (!m.state.active)
        Pop(m.hwnd, m.state);
    return 0;
}

LRESULT OnUpdate(const Msg &m)
{
    if (m.state.shown)
        Show(m.hwnd, m.state);
    return 0;
}

LRESULT OnSetMaxTipWidth(const Msg &m)
{
    const LRESULT old = m.state.maxWidth;
    m.state.maxWidth = static_cast<int>(m.lParam);
    return old;
}

LRESULT OnSetDelayTime(const Msg &m)
{
    int *delays = m.state.delays;
    // The time is a signed word, so 0xFFFF means -1 and asks for the default, and 32767 is the
    // longest.
    const int value = static_cast<short>(LOWORD(m.lParam));
    if (m.wParam == TTDT_AUTOMATIC) {
        // One value sets all three: 500 gives an initial delay of 500, a reshow delay of 100 and
        // 5000 until the tip goes.
        const int initial = value < 0 ? 500 : value;
        delays[TTDT_INITIAL] = initial;
        delays[TTDT_RESHOW] = initial / 5;
        delays[TTDT_AUTOPOP] = initial * 10;
    } else if (m.wParam <= TTDT_INITIAL) {
        // A negative time resets just the delay named. The test above keeps wParam from 0 to 3,
        // inside the array.
        const int standard = m.wParam == TTDT_AUTOPOP ? 5000 : m.wParam == TTDT_RESHOW ? 100 : 500;
        delays[m.wParam] = value < 0 ? standard : value;
    }
    return 0;
}

LRESULT OnGetDelayTime(const Msg &m) { return m.wParam <= TTDT_INITIAL ? m.state.delays[m.wParam] : 0; }

LRESULT OnSetTipBkColor(const Msg &m)
{
    m.state.bk = static_cast<COLORREF>(m.wParam);
    return 0;
}

LRESULT OnSetTipTextColor(const Msg &m)
{
    m.state.fg = static_cast<COLORREF>(m.wParam);
    return 0;
}

LRESULT OnGetTipBkColor(const Msg &m)
{
    return m.state.bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : m.state.bk;
}

LRESULT OnGetTipTextColor(const Msg &m)
{
    return m.state.fg == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : m.state.fg;
}

LRESULT OnWindowFromPoint(const Msg &m)
{
    const auto *pt = m.Pointer<const POINT>();
    return pt ? reinterpret_cast<LRESULT>(WindowFromPoint(*pt)) : 0;
}

LRESULT OnTrackActivate(const Msg &m)
{
    TtState &state = m.state;
    const int at = ToolOf(m);
    // Switching off comes before the test of the tool, so it works even if the structure names
    // none that is known.
    if (!m.wParam) {
        if (state.tracking)
            Pop(m.hwnd, state);
        state.tracking = false;
        return 0;
    }
    if (at < 0)
        return 0;
    // Ends whatever tip is up, with its notification to the old tool's owner, and cancels a
    // waiting one before current moves to the tracked tool.
    Pop(m.hwnd, state);
    state.tracking = true;
    state.current = at;
    ShowAt(m.hwnd, state, state.trackPoint);
    return 0;
}

LRESULT OnTrackPosition(const Msg &m)
{
    // Read as signed words, because screens left of or above the main one have negative
    // coordinates.
    m.state.trackPoint = { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
    if (m.state.tracking)
        ShowAt(m.hwnd, m.state, m.state.trackPoint);
    return 0;
}

// The table is built once, at the first message, and shared by all tip windows; what belongs to
// one window reaches the handlers through Msg.
LRESULT CALLBACK TooltipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const Control control {
        { WM_DESTROY, &OnDestroy },
        { WM_PAINT, &Control::PaintedByWidget },
        { WM_TIMER, &OnTimer },
        { TTM_ADDTOOLW, &OnAddTool },
        { TTM_DELTOOLW, &OnDelTool },
        { TTM_UPDATETIPTEXTW, &OnChangeTool },
        { TTM_NEWTOOLRECTW, &OnChangeTool },
        { TTM_SETTOOLINFOW, &OnChangeTool },
        { TTM_GETTOOLINFOW, &OnGetToolInfo },
        { TTM_GETTEXTW, &OnGetText },
        { TTM_GETTOOLCOUNT, [](const Msg &m) -> LRESULT { return static_cast<LRESULT>(m.state.tools.size()); } },
        { TTM_ENUMTOOLSW, &OnEnumTools },
        { TTM_GETCURRENTTOOLW, &OnGetCurrentTool },
        { TTM_HITTESTW, &OnHitTest },
        { TTM_RELAYEVENT, &OnRelayEvent },
        { TTM_ACTIVATE, &OnActivate },
        { TTM_POP, [](const Msg &m) -> LRESULT { Pop(m.hwnd, m.state); return 0; } },
        { TTM_POPUP, [](const Msg &m) -> LRESULT { Show(m.hwnd, m.state); return 0; } },
        { TTM_UPDATE, &OnUpdate },
        { TTM_SETMAXTIPWIDTH, &OnSetMaxTipWidth },
        { TTM_GETMAXTIPWIDTH, [](const Msg &m) -> LRESULT { return m.state.maxWidth; } },
        { TTM_SETDELAYTIME, &OnSetDelayTime },
        { TTM_GETDELAYTIME, &OnGetDelayTime },
        { TTM_SETTIPBKCOLOR, &OnSetTipBkColor },
        { TTM_SETTIPTEXTCOLOR, &OnSetTipTextColor },
        { TTM_GETTIPBKCOLOR, &OnGetTipBkColor },
        { TTM_GETTIPTEXTCOLOR, &OnGetTipTextColor },
        { TTM_WINDOWFROMPOINT, &OnWindowFromPoint },
        { TTM_TRACKACTIVATE, &OnTrackActivate },
        { TTM_TRACKPOSITION, &OnTrackPosition },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace tooltip

// No widget factory is passed at the end, as the text shows in Qt's own tip and not in a widget of
// this window.
void RegisterTooltipClass()
{
    RegisterSystemClass(TOOLTIPS_CLASSW, &tooltip::TooltipProc, CS_DBLCLKS, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
}

} // namespace vn::user
