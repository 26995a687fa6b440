/*
 * Runs a popup window modally: TrackFlyout shows it, takes the mouse capture and pumps messages
 * until m_tracking falls or the window is gone. Close clears that flag and hides the window, so
 * handled commands, Escape and outside clicks end the loop in the same way. A shared answer, when
 * set, replaces the loop.
 */
#include <QUI/Flyout.h>

IMPLEMENT_DYNAMIC(QUIFlyout, CWnd)

namespace {

QUIFlyout::Answer& FlyoutAnswer()
{
    // One answer serves all flyouts, built on first use.
    static QUIFlyout::Answer answer;
    return answer;
}

} // namespace

QUIFlyout::QUIFlyout(bool closeOnCommand, bool shadow) : m_closeOnCommand(closeOnCommand), m_shadow(shadow) {}

QUIFlyout::~QUIFlyout()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

void QUIFlyout::SetAnswer(Answer answer)
{
    FlyoutAnswer() = std::move(answer);
}

BOOL QUIFlyout::Flyout(int x, int y, CWnd* pParent)
{
    const CSize size = GetFlyoutSize();
    const CString cls = AfxRegisterWndClass(m_shadow ? CS_DROPSHADOW : 0, ::LoadCursor(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, L"", WS_POPUP | WS_BORDER, x, y, size.cx, size.cy,
                    pParent != nullptr ? pParent->GetSafeHwnd() : nullptr, nullptr);
}

void QUIFlyout::Close()
{
    m_tracking = false;
    if (GetSafeHwnd() != nullptr)
        ShowWindow(SW_HIDE);
}

BOOL QUIFlyout::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const BOOL handled = CWnd::OnCommand(wParam, lParam);
    // Close only hides the window, so it can be tracked again after the command.
    if (handled && m_closeOnCommand)
        Close();
    return handled;
}

BOOL QUIFlyout::TrackFlyout(int x, int y, CWnd* pParent)
{
    // An existing window is reused where it stands; x, y and pParent count only for a new one.
    if (GetSafeHwnd() == nullptr && !Flyout(x, y, pParent))
        return FALSE;
    ShowWindow(SW_SHOWNA);
    UpdateWindow();
    m_tracking = true;
    if (Answer answer = FlyoutAnswer()) {
        answer(*this);
        Close();
        return TRUE;
    }
    SetCapture();
    while (m_tracking && ::IsWindow(m_hWnd)) {
        MSG msg;
        // GetMessage gives 0 for WM_QUIT; it is posted again so that the outer loop ends too.
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        const bool mine = msg.hwnd == m_hWnd || ::IsChild(m_hWnd, msg.hwnd);
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            Close();
            break;
        }
        if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) && !mine) {
            // The capture brings clicks anywhere here: outside ends the flyout.
            CPoint point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            ::ClientToScreen(msg.hwnd, &point);
            CRect window;
            GetWindowRect(&window);
            if (!window.PtInRect(point)) {
                Close();
                break;
            }
        }
        if (msg.message == WM_LBUTTONDOWN && msg.hwnd == m_hWnd) {
            // The capture is ours: a press over a child goes to that child.
            CPoint point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            // Released first so that the child can take the capture for its own press.
            ReleaseCapture();
            if (CWnd* pChild = ChildWindowFromPoint(point); pChild != nullptr && pChild != this) {
                // The point goes through screen coordinates: a child at (10, 20) pressed at (15,
                // 26) gets (5, 6).
                ClientToScreen(&point);
                pChild->ScreenToClient(&point);
                msg.hwnd = pChild->GetSafeHwnd();
                msg.lParam = MAKELPARAM(point.x, point.y);
            }
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        if (msg.message == WM_LBUTTONUP && mine && m_tracking) {
            CPoint point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            ::ClientToScreen(msg.hwnd, &point);
            // Asked after the dispatch, so the release has been handled; an answer of 1 closes the
            // flyout. The point is in screen coordinates.
            if (SendMessage(ClickQueryMessage, 0, MAKELPARAM(point.x, point.y)) == 1)
                Close();
        }
        // Taken back only when no window of this thread holds it, so a pressed child keeps its
        // capture until it lets go.
        if (m_tracking && ::IsWindow(m_hWnd) && ::GetCapture() == nullptr)
            SetCapture();
    }
    if (GetCapture() == this)
        ReleaseCapture();
    m_tracking = false;
    return TRUE;
}
