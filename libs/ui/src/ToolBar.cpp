/*
 * Receives its own button commands first and passes them to the frame, m_pFrame, unchanged or, for
 * ids marked with SetSendNotify, as a WM_NOTIFY followed by a flyout. Child controls lie over
 * separator gaps that carry their command ids, and are placed again whenever the bar changes size.
 * Float and Dock move the one bar window between a popup, which exists only while the bar floats,
 * and the frame. CreateBar has to come first, as it sets the frame and the docked side these paths
 * use.
 */
#include <QUI/ToolBar.h>

#include <QUI/BitmapManager.h>
#include <QUI/FlyoutBar.h>

#include <afxpriv.h>

IMPLEMENT_DYNAMIC(QUIToolBar, CToolBar)

QUIToolBar::QUIToolBar() = default;

QUIToolBar::~QUIToolBar()
{
    if (m_pFloatWnd) {
        // The bar leaves the popup first, because destroying a window destroys its children too.
        if (m_hWnd && m_pFrame)
            ::SetParent(m_hWnd, m_pFrame->m_hWnd);
        // The popup is owned by the frame, so Windows may already have destroyed it with the
        // frame; the CWnd object still has to be deleted.
        if (m_pFloatWnd->m_hWnd)
            m_pFloatWnd->DestroyWindow();
        delete m_pFloatWnd;
        m_pFloatWnd = nullptr;
    }
}

BOOL QUIToolBar::CreateBar(CFrameWnd* pFrame, UINT nID, LPCTSTR title, DWORD dwStyle, const UINT* pButtons, int count)
{
    if (!pFrame || !CreateEx(pFrame, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nID))
        return FALSE;
    m_pFrame = pFrame;
    // Without an alignment bit the bar counts as docked at the top.
    m_dockedSide = dwStyle & CBRS_ALIGN_ANY ? dwStyle & CBRS_ALIGN_ANY : CBRS_ALIGN_TOP;
    // Button commands come to the bar first, so that flyout buttons can
    // turn into notifications.
    SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(m_hWnd));
    SetWindowText(title ? title : L"");
    SetButtonIds(pButtons, count);
    return TRUE;
}

void QUIToolBar::SetSendNotify(UINT commandId, BOOL bNotify)
{
    if (bNotify)
        m_notify.insert(commandId);
    else
        m_notify.erase(commandId);
}

void QUIToolBar::SetFlyout(UINT commandId, UINT resourceId, int columns)
{
    // The pair holds the bitmap resource first and the column count second; a repeated call for
    // the same command replaces both.
    m_flyouts[commandId] = { resourceId, columns };
}

int QUIToolBar::TrackFlyout(UINT commandId)
{
    const auto found = m_flyouts.find(commandId);
    const int index = CommandToIndex(commandId);
    // Refused without a registered flyout, a button on the bar or a window, and while another
    // flyout is open. The -1 is also the answer when loading or showing fails.
    if (found == m_flyouts.end() || index < 0 || !m_hWnd || m_openFlyout != 0)
        return -1;
    HBITMAP hStrip = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(found->second.first));
    if (!hStrip)
        return -1;
    QUIFlyoutBar flyout(hStrip, found->second.second);
    // Below a button of a bar along the top or bottom, beside one on a side.
    CRect button;
    GetItemRect(index, &button);
    ClientToScreen(&button);
    // m_dockedSide keeps the last side while the bar floats, and Float lays the bar out
    // horizontally, so the side alone would put the flyout in the wrong place.
    const bool vertical = (m_dockedSide & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0 && !IsFloatingBar();
    const CPoint at = vertical ? CPoint(button.right, button.top) : CPoint(button.left, button.bottom);
    // Marks the flyout as open for the length of the call, so that a second TrackFlyout or a
    // DropDownMessage request is refused meanwhile.
    m_openFlyout = commandId;
    const BOOL shown = flyout.TrackFlyout(at.x, at.y, m_pFrame);
    m_openFlyout = 0;
    if (!shown)
        return -1;
    const int chosen = flyout.GetChosen();
    if (chosen >= 0 && m_pFrame && m_pFrame->m_hWnd) {
        QUIFlyoutNotify notify {};
        notify.hdr.hwndFrom = m_hWnd;
        // The id here is the flyout's resource, not the button's command; the notification sent
        // from WindowProc carries the command id under the same code.
        notify.hdr.idFrom = found->second.first;
        notify.hdr.code = QUI_TBN_FLYOUT;
        notify.entry = chosen;
        m_pFrame->SendMessage(WM_NOTIFY, found->second.first, reinterpret_cast<LPARAM>(&notify));
    }
    return chosen;
}

void QUIToolBar::SetButtonIds(const UINT* pButtons, int count)
{
    // The map holds plain pointers, so controls are hidden and forgotten here but not deleted;
    // that stays with their owner.
    for (auto& [id, pControl] : m_controls)
        if (pControl && pControl->m_hWnd)
            pControl->ShowWindow(SW_HIDE);
    m_controls.clear();
    // A null list forces the count to 0, since SetButtons would otherwise make that many blank
    // buttons.
    SetButtons(pButtons, pButtons ? count : 0);
    // Button i of the bar (separators aside) shows image i of the strip.
    if (m_pBitmaps && pButtons && count > 0)
        if (HBITMAP hStrip = m_pBitmaps->CreateStrip(pButtons, count, m_sizeImage)) {
            SetBitmap(hStrip);
            ::DeleteObject(hStrip);
        }
}

BOOL QUIToolBar::SetControlButton(UINT commandId, CWnd* pControl, int width)
{
    const int index = CommandToIndex(commandId);
    if (index < 0 || !pControl || width <= 0)
        return FALSE;
    // For a separator the last argument is its width, so the button becomes a gap as wide as the
    // control. It keeps the command id, by which ControlIndex finds it again.
    SetButtonInfo(index, commandId, TBBS_SEPARATOR, width);
    m_controls[commandId] = pControl;
    // The control has to be a child of the bar, because PlaceControls positions it with
    // GetItemRect coordinates, which are relative to the bar.
    if (pControl->m_hWnd && pControl->GetParent() != this)
        pControl->SetParent(this);
    PlaceControls();
    return TRUE;
}

CWnd* QUIToolBar::GetControlButton(UINT commandId) const
{
    const auto found = m_controls.find(commandId);
    return found == m_controls.end() ? nullptr : found->second;
}

int QUIToolBar::ControlIndex(UINT commandId) const
{
    // A control's button is a gap (a separator) keeping the control's id,
    // which the command lookup passes over.
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
        UINT id = 0, style = 0;
        int image = 0;
        GetButtonInfo(i, id, style, image);
        if (id == commandId)
            return i;
    }
    return -1;
}

void QUIToolBar::PlaceControls()
{
    for (auto& [id, pControl] : m_controls) {
        const int index = ControlIndex(id);
        if (index < 0 || !pControl->m_hWnd)
            continue;
        CRect rect;
        GetItemRect(index, &rect);
        CRect own;
        // Place and width come from the gap, but the control keeps its own height; the gap's
        // height is used only when the control has none.
        pControl->GetWindowRect(&own);
        // Above the bar's own buttons and gaps, which it covers.
        pControl->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(),
                               own.Height() > 0 ? own.Height() : rect.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

BOOL QUIToolBar::Float(CPoint screenPoint)
{
    if (!m_hWnd || !m_pFrame)
        return FALSE;
    // Asks for the horizontal, unstretched layout, whatever side the bar was docked on.
    const CSize size = CalcFixedLayout(FALSE, TRUE);
    // A bar that already floats skips this block and is only moved and resized.
    if (!m_pFloatWnd) {
        m_pFloatWnd = new CWnd;
        CString title;
        GetWindowText(title);
        if (!m_pFloatWnd->CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), title, WS_POPUP | WS_CAPTION,
                                   CRect(screenPoint, size), m_pFrame, 0)) {
            // Nothing has changed for the bar yet, so after this failure it stays where it was
            // docked.
            delete m_pFloatWnd;
            m_pFloatWnd = nullptr;
            return FALSE;
        }
        ::SetParent(m_hWnd, m_pFloatWnd->m_hWnd);
        m_dwStyle |= CBRS_FLOATING;
    }
    m_pFloatWnd->SetWindowPos(nullptr, screenPoint.x, screenPoint.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (IsWindowVisible())
        m_pFloatWnd->ShowWindow(SW_SHOWNOACTIVATE);
    // Lets the frame close the space the bar has left.
    m_pFrame->RecalcLayout();
    return TRUE;
}

BOOL QUIToolBar::Dock(DWORD side)
{
    if (!m_hWnd || !m_pFrame)
        return FALSE;
    if (m_pFloatWnd) {
        ::SetParent(m_hWnd, m_pFrame->m_hWnd);
        // The bar's window has to be back in the frame by now, or it would be destroyed with the
        // popup.
        m_pFloatWnd->DestroyWindow();
        delete m_pFloatWnd;
        m_pFloatWnd = nullptr;
        m_dwStyle &= ~CBRS_FLOATING;
    }
    m_dockedSide = side & CBRS_ALIGN_ANY ? side & CBRS_ALIGN_ANY : CBRS_ALIGN_TOP;
    // If several sides are given, left wins over right, right over bottom and bottom over top.
    const UINT dockBar = m_dockedSide & CBRS_ALIGN_LEFT     ? AFX_IDW_DOCKBAR_LEFT
                         : m_dockedSide & CBRS_ALIGN_RIGHT  ? AFX_IDW_DOCKBAR_RIGHT
                         : m_dockedSide & CBRS_ALIGN_BOTTOM ? AFX_IDW_DOCKBAR_BOTTOM
                                                            : AFX_IDW_DOCKBAR_TOP;
    m_pFrame->DockControlBar(this, dockBar);
    m_pFrame->RecalcLayout();
    return TRUE;
}

CRect QUIToolBar::GetFloatingRect() const
{
    CRect rect;
    if (m_pFloatWnd && m_pFloatWnd->m_hWnd)
        m_pFloatWnd->GetWindowRect(&rect);
    return rect;
}

void QUIToolBar::ShowBar(BOOL bShow)
{
    if (!m_hWnd)
        return;
    ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    // The popup follows the bar, or hiding a floating bar would leave an empty captioned window on
    // screen.
    if (m_pFloatWnd && m_pFloatWnd->m_hWnd)
        m_pFloatWnd->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (m_pFrame)
        m_pFrame->RecalcLayout();
}

BOOL QUIToolBar::IsBarVisible() const
{
    // Looks at the bar's own style bit, so a shown bar counts as visible even while its frame is
    // hidden, unlike with IsWindowVisible.
    return m_hWnd && (GetStyle() & WS_VISIBLE) != 0;
}

UINT QUIToolBar::DropDownMessage()
{
    // Registered once and kept; registering the same string elsewhere in the session yields the
    // same message number.
    static const UINT message = ::RegisterWindowMessageW(L"QUIToolBarDropDown");
    return message;
}

LRESULT QUIToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A nonzero lParam asks to open a drop-down for the id in wParam and gets TRUE only if the bar
    // is visible and none is open. An lParam of FALSE gives the slot back, but only for the id
    // that holds it.
    if (message == DropDownMessage()) {
        const UINT id = static_cast<UINT>(wParam);
        if (lParam == FALSE) {
            if (m_openFlyout == id)
                m_openFlyout = 0;
            return TRUE;
        }
        if (m_openFlyout != 0 || !IsBarVisible() || id == 0)
            return FALSE;
        m_openFlyout = id;
        return TRUE;
    }
    if (message == WM_COMMAND && m_pFrame && m_pFrame->m_hWnd) {
        const UINT id = LOWORD(wParam);
        // For the bar's own buttons lParam is the bar's handle, while a child control's
        // notification carries the control's handle.
        if (reinterpret_cast<HWND>(lParam) == m_hWnd && IsSendNotify(id)) {
            NMHDR header {};
            header.hwndFrom = m_hWnd;
            header.idFrom = id;
            header.code = QUI_TBN_FLYOUT;
            // The frame hears of the button before the flyout opens. TrackFlyout then does nothing
            // for a command without a flyout, and sends a further notification if an entry is
            // chosen.
            const LRESULT result = m_pFrame->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
            TrackFlyout(id);
            return result;
        }
        // A control button hears its own notifications first (a toolbar
        // button window turns them into its command); the rest go on to
        // the frame.
        const HWND hControl = reinterpret_cast<HWND>(lParam);
        LRESULT reflected = 0;
        if (hControl && hControl != m_hWnd && ::IsChild(m_hWnd, hControl) && ReflectLastMsg(hControl, &reflected))
            return reflected;
        return m_pFrame->SendMessage(WM_COMMAND, wParam, lParam);
    }
    // TB_SETPARENT in CreateBar also directs the toolbar's notifications to the bar itself, so
    // they have to be passed on for the frame to see them.
    if (message == WM_NOTIFY && m_pFrame && m_pFrame->m_hWnd)
        return m_pFrame->SendMessage(WM_NOTIFY, wParam, lParam);
    const LRESULT result = CToolBar::WindowProc(message, wParam, lParam);
    // Done after the base class has handled the new size, so that the controls follow the final
    // button positions.
    if (message == WM_SIZE && !m_controls.empty())
        PlaceControls();
    return result;
}
