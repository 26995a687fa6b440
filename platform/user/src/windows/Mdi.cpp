// The multiple-document client window (MDICLIENT), DefFrameProc and
// DefMDIChildProc. Children are child windows with captions drawn by this
// layer; the client keeps which one is active and arranges them.
#include <user/Window.h>
#include <unordered_map>

namespace vn::user {

namespace {

// State of one MDICLIENT window, made in WM_CREATE and erased in WM_NCDESTROY.
struct MdiClient {
    // May name a window that is already gone, so readers check it with IsWindow before using it.
    HWND active { nullptr };
    HMENU windowMenu { nullptr };
    // Zero turns off numbering, the Window menu list and the lookup in DefFrameProcW.
    UINT idFirstChild { 0 };
    // Counts the children placed by default; its remainder by 6 gives the next offset.
    int cascade { 0 };
    bool listed { false };     // the Window menu holds the list (after a separator)
};

// Nine keeps each number in the menu a single digit, which serves as its shortcut key.
constexpr UINT kMaxListed = 9;

std::unordered_map<HWND, MdiClient> &Clients()
{
    static std::unordered_map<HWND, MdiClient> clients;
    return clients;
}

// The pointer stays good while other clients come and go but dies with this client's entry, so
// don't keep it across a call that may destroy the client.
MdiClient *ClientOf(HWND client)
{
    auto it = Clients().find(client);
    return it == Clients().end() ? nullptr : &it->second;
}

// Returns a snapshot in z-order, topmost first, so callers can reorder or destroy children while
// looping over it. Child windows without WS_EX_MDICHILD are left out.
std::vector<HWND> ChildrenOf(HWND client)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_MDICHILD)
            children.push_back(child);
    return children;
}

void ClearWindowMenu(MdiClient &state)
{
    HMENU menu = state.windowMenu;
    if (!menu || !IsMenu(menu))
        return;
    // Removes by command id, which needs no record of what was listed; ids that are not in the
    // menu simply fail. The program must keep its own items in this menu out of these 256 ids.
    for (UINT i = 0; i < 0x100; ++i)
        RemoveMenu(menu, state.idFirstChild + i, MF_BYCOMMAND);
    const int count = GetMenuItemCount(menu);
    // Once the entries are gone, the separator added with them is last. The listed flag protects a
    // separator of the program's own from being taken when no list was there.
    if (state.listed && count > 0 && (GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
        RemoveMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
    state.listed = false;
}

// The Window menu lists the children, numbered, the active one checked;
// children's ids follow their order of creation.
void RefreshWindowMenu(HWND client)
{
    MdiClient *state = ClientOf(client);
    if (!state || !state->idFirstChild)
        return;
    std::vector<HWND> children = ChildrenOf(client);
    // Sorted by handle rather than z-order, so that activating a child does not renumber the list.
    std::sort(children.begin(), children.end(),
              [](HWND a, HWND b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
    // Ids are dealt out afresh on each refresh, without gaps: after the second of three children
    // closes, the third takes its id. This happens even without a menu, as DefFrameProcW finds
    // children by these ids.
    for (size_t i = 0; i < children.size(); ++i)
        SetWindowLongPtrW(children[i], GWLP_ID, static_cast<LONG_PTR>(state->idFirstChild + i));
    HMENU menu = state->windowMenu;
    if (!menu || !IsMenu(menu))
        return;
    ClearWindowMenu(*state);
    std::vector<HWND> shown;
    for (HWND child : children)
        if (IsWindowVisible(child) && shown.size() < kMaxListed)
            shown.push_back(child);
    if (shown.empty())
        return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    state->listed = true;
    for (size_t i = 0; i < shown.size(); ++i) {
        wchar_t title[256];
        GetWindowTextW(shown[i], title, 256);
        std::wstring text = L"&" + std::to_wstring(i + 1) + L" " + title;
        // The child's id doubles as the command id, so choosing the entry comes back to
        // DefFrameProcW as a WM_COMMAND it can match.
        AppendMenuW(menu, MF_STRING | (shown[i] == state->active ? MF_CHECKED : 0),
                    static_cast<UINT_PTR>(GetDlgCtrlID(shown[i])), text.c_str());
    }
}

// Switches the active child: the old one is told first, then the new one is raised, told and given
// the focus. A null child only deactivates the old one.
void Activate(HWND client, HWND child)
{
    MdiClient *state = ClientOf(client);
    if (!state)
        return;
    HWND old = state->active;
    if (old == child)
        return;
    // Stored before any message goes out. SetFocus below makes the child's DefMDIChildProcW ask
    // who is active, and finding itself there it does not activate again.
    state->active = child;
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    }
    if (child && IsWindow(child)) {
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessageW(child, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
        HWND focus = GetFocus();
        // The focus moves only if the frame is the active window, so a child created in the
        // background doesn't take it, and only if it is not already inside the child, so a focused
        // control keeps it.
        if (GetActiveWindow() == GetAncestor(client, GA_ROOT) && focus != child && !IsChild(child, focus))
            SetFocus(child);
    }
    RefreshWindowMenu(client);
}

// Hands activation to the topmost visible child other than the one leaving. When there is none,
// the active handle is just cleared, with no messages sent.
void ActivateNext(HWND client, HWND leaving)
{
    for (HWND child : ChildrenOf(client))
        if (child != leaving && IsWindowVisible(child)) {
            Activate(client, child);
            return;
        }
    if (MdiClient *state = ClientOf(client); state && state->active == leaving)
        state->active = nullptr;
    RefreshWindowMenu(client);
}

void Arrange(HWND client, bool tile)
{
    RECT area;
    GetClientRect(client, &area);
    std::vector<HWND> children;
    for (HWND child : ChildrenOf(client))
        if (IsWindowVisible(child) && !IsIconic(child))
            children.push_back(child);
    if (children.empty())
        return;
    const int n = static_cast<int>(children.size());
    for (int i = 0; i < n; ++i) {
        // Works from the bottom of the z-order up, so the topmost child gets the last place; in a
        // cascade that is the one furthest down and to the right, overlapping the others
        // correctly.
        HWND child = children[static_cast<size_t>(n - 1 - i)];
        // Restored first, because a child that keeps WS_MAXIMIZE would take the new rectangle
        // without recording it as its normal one.
        if (IsZoomed(child))
            ShowWindow(child, SW_RESTORE);
        if (tile) {
            // Tiles are full-width rows: three children in a height of 600 get 200 each, at 0, 200
            // and 400.
            const int height = area.bottom / n;
            SetWindowPos(child, nullptr, 0, i * height, area.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            const int step = kCaptionHeight + 4;
            SetWindowPos(child, nullptr, i * step, i * step, area.right * 3 / 4, area.bottom * 3 / 4,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        MdiClient state;
        // Without creation data the client still works but has no Window menu list and numbers no
        // children.
        if (cs && cs->lpCreateParams) {
            const auto *ccs = static_cast<const CLIENTCREATESTRUCT *>(cs->lpCreateParams);
            state.windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
            state.idFirstChild = ccs->idFirstChild;
        }
        Clients()[hwnd] = state;
        return 0;
    }
    case WM_NCDESTROY:
        Clients().erase(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_MDICREATE: {
        auto *mcs = reinterpret_cast<MDICREATESTRUCTW *>(lParam);
        MdiClient *state = ClientOf(hwnd);
        if (!mcs || !state)
            return 0;
        int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
        RECT area;
        GetClientRect(hwnd, &area);
        if (x == CW_USEDEFAULT) {
            const int step = kCaptionHeight + 4;
            // A default x sets y as well, whatever y held. The seventh child placed this way has
            // cascade 6, and 6 % 6 puts it back at the corner.
            x = y = (state->cascade % 6) * step;
            ++state->cascade;
        }
        // A default width replaces the height too: three quarters of the client area, but at least
        // 160 by 100.
        if (cx == CW_USEDEFAULT) {
            cx = std::max<int>(160, area.right * 3 / 4);
            cy = std::max<int>(100, area.bottom * 3 / 4);
        }
        DWORD style = mcs->style | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU
                      | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        const bool maximize = (style & WS_MAXIMIZE) != 0;
        // Created hidden and in normal size, so that the ShowWindow below can record the normal
        // rectangle before it maximizes.
        style &= ~(WS_VISIBLE | WS_MAXIMIZE);
        // A provisional id; the RefreshWindowMenu calls below assign the final one.
        const UINT id = state->idFirstChild + static_cast<UINT>(ChildrenOf(hwnd).size());
        HWND child = CreateWindowExW(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, hwnd,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                     static_cast<HINSTANCE>(mcs->hOwner), mcs);
        if (!child)
            return 0;
        ShowWindow(child, maximize ? SW_SHOWMAXIMIZED : SW_SHOW);
        // ShowWindow does not activate child windows, so it has to be done here.
        Activate(hwnd, child);
        RefreshWindowMenu(hwnd);
        return reinterpret_cast<LRESULT>(child);
    }
    case WM_MDIACTIVATE:
        // Sent to the client, wParam names the child to activate; the children themselves receive
        // the same message with the old and the new handle.
        Activate(hwnd, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_MDIGETACTIVE: {
        MdiClient *state = ClientOf(hwnd);
        HWND active = state && IsWindow(state->active) ? state->active : nullptr;
        if (lParam)
            *reinterpret_cast<BOOL *>(lParam) = active && IsZoomed(active);
        return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDIDESTROY: {
        HWND child = reinterpret_cast<HWND>(wParam);
        // Activation moves on while the child still exists, so that it can receive its
        // deactivation messages.
        if (MdiClient *state = ClientOf(hwnd); state && state->active == child)
            ActivateNext(hwnd, child);
        DestroyWindow(child);
        RefreshWindowMenu(hwnd);
        return 0;
    }
    case WM_MDINEXT: {
        std::vector<HWND> children = ChildrenOf(hwnd);
        if (children.size() < 2)
            return 0;
        HWND from = wParam ? reinterpret_cast<HWND>(wParam) : children.front();
        auto it = std::find(children.begin(), children.end(), from);
        if (it == children.end())
            return 0;
        // Next: the current one goes to the bottom and the one below it comes up.
        HWND next = lParam ? children.back() : (it + 1 != children.end() ? *(it + 1) : children.front());
        // With [A, B, C] and A current, this raises B and gives [B, A, C]; sending A to the bottom
        // then leaves [B, C, A], so repeated steps visit each child. With lParam set, the bottom
        // child C is raised and nothing is sent down.
        Activate(hwnd, next);
        if (!lParam)
            SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    }
    case WM_MDIMAXIMIZE:
        ShowWindow(reinterpret_cast<HWND>(wParam), SW_SHOWMAXIMIZED);
        return 0;
    case WM_MDIRESTORE:
        ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
        return 0;
    case WM_MDITILE:
        Arrange(hwnd, true);
        return TRUE;
    case WM_MDICASCADE:
        Arrange(hwnd, false);
        return TRUE;
    case WM_MDIICONARRANGE:
        return 0;
    case WM_MDISETMENU: {
        HWND frame = GetParent(hwnd);
        HMENU old = GetMenu(frame);
        MdiClient *state = ClientOf(hwnd);
        if (lParam && state && state->windowMenu != reinterpret_cast<HMENU>(lParam)) {
            // The list leaves the old Window menu for the new one.
            ClearWindowMenu(*state);
            state->windowMenu = reinterpret_cast<HMENU>(lParam);
        }
        // A zero wParam keeps the frame's menu; the menu it had on entry is returned in either
        // case.
        if (wParam)
            SetMenu(frame, reinterpret_cast<HMENU>(wParam));
        RefreshWindowMenu(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
        RefreshWindowMenu(hwnd);
        DrawMenuBar(GetParent(hwnd));
        return 0;
    case WM_SIZE:
        // A maximized child follows the client's size.
        for (HWND child : ChildrenOf(hwnd))
            if (IsZoomed(child)) {
                // Starts from the new client size and grows it by the child's frame, which puts
                // the frame just outside the visible area as Maximize does. The child keeps
                // WS_MAXIMIZE, so its normal rectangle survives the resize.
                RECT frame = { 0, 0, LOWORD(lParam), HIWORD(lParam) };
                AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)) & ~WS_MAXIMIZE, FALSE,
                                   static_cast<DWORD>(GetWindowLongW(child, GWL_EXSTYLE)));
                SetWindowPos(child, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
        return 0;
    case WM_SETFOCUS:
        if (MdiClient *state = ClientOf(hwnd); state && IsWindow(state->active))
            SetFocus(state->active);
        return 0;
    case WM_PARENTNOTIFY:
        // Covers a child destroyed without WM_MDIDESTROY. After WM_MDIDESTROY the active handle
        // has already moved on and the test fails.
        if (LOWORD(wParam) == WM_DESTROY)
            if (MdiClient *state = ClientOf(hwnd); state && state->active == reinterpret_cast<HWND>(lParam))
                ActivateNext(hwnd, reinterpret_cast<HWND>(lParam));
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterMdiClientClass()
{
    RegisterSystemClass(L"MDICLIENT", &MdiClientProc, 0, 0, LoadCursorW(nullptr, IDC_ARROW),
                        reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), nullptr);
}

} // namespace vn::user

using namespace vn::user;

// hWndParent is the MDI client, not the frame. The result is null if the client could not create
// the child.
HWND CreateMDIWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                      int nHeight, HWND hWndParent, HINSTANCE hInstance, LPARAM lParam)
{
    MDICREATESTRUCTW mcs { lpClassName, lpWindowName, hInstance, X, Y, nWidth, nHeight, dwStyle, lParam };
    return reinterpret_cast<HWND>(SendMessageW(hWndParent, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

LRESULT DefFrameProcW(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_COMMAND:
        // A zero lParam means a menu or accelerator command; notifications from controls carry
        // their window handle there.
        if (hWndMDIClient && lParam == 0)
            if (MdiClient *state = ClientOf(hWndMDIClient); state && state->idFirstChild) {
                const UINT id = LOWORD(wParam);
                for (HWND child : ChildrenOf(hWndMDIClient))
                    if (static_cast<UINT>(GetDlgCtrlID(child)) == id && id >= state->idFirstChild) {
                        Activate(hWndMDIClient, child);
                        return 0;
                    }
            }
        break;
    case WM_SIZE:
        if (hWndMDIClient)
            MoveWindow(hWndMDIClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (hWndMDIClient) {
            // The focus travels in two steps: the client's own WM_SETFOCUS passes it to the active
            // child.
            SetFocus(hWndMDIClient);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT DefMDIChildProcW(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    HWND client = GetParent(hWnd);
    switch (uMsg) {
    case WM_CHILDACTIVATE:
    case WM_SETFOCUS:
        // Makes a child active when it receives the focus by some other way; the comparison ends
        // the exchange when Activate itself set the focus.
        if (client && reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) != hWnd)
            Activate(client, hWnd);
        break;
    case WM_CLOSE:
        if (client) {
            // Closing goes through the client so that the next child is activated before this one
            // is destroyed.
            SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hWnd), 0);
            return 0;
        }
        break;
    case WM_SETTEXT: {
        // A new title shows in the Window menu too.
        const LRESULT result = DefWindowProcW(hWnd, uMsg, wParam, lParam);
        if (client)
            RefreshWindowMenu(client);
        return result;
    }
    case WM_SYSCOMMAND:
        // The low four bits of a WM_SYSCOMMAND wParam are used by the system and must be masked
        // off before comparing.
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            ShowWindow(hWnd, SW_SHOWMAXIMIZED);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_NEXTWINDOW && client) {
            SendMessageW(client, WM_MDINEXT, reinterpret_cast<WPARAM>(hWnd), 0);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Handles Ctrl+F4, Ctrl+F6 and Ctrl+Tab on behalf of the message loop. TRUE means the key was used
// and the message must not be dispatched further.
BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg)
{
    if (!lpMsg || lpMsg->message != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000))
        return FALSE;
    if (lpMsg->wParam == VK_F4 || lpMsg->wParam == VK_F6 || lpMsg->wParam == VK_TAB) {
        HWND active = reinterpret_cast<HWND>(SendMessageW(hWndClient, WM_MDIGETACTIVE, 0, 0));
        if (!active)
            return FALSE;
        if (lpMsg->wParam == VK_F4)
            PostMessageW(active, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            SendMessageW(hWndClient, WM_MDINEXT, reinterpret_cast<WPARAM>(active),
                         (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}
