/*
 * Extends the MFC status bar with bold key names in the message pane, a progress display laid over
 * that pane, and panes that act as buttons. These extras are child windows: WindowProc catches
 * text set on the bar, and a change of size or parts runs the layout functions again. The pane
 * styles carry a button's state: OnUpdateCmdUI writes disabled and checked into them, and the
 * buttons read them when painted or pressed. A click goes from the button through SendPaneCommand
 * to the frame as WM_COMMAND.
 */
#include <QUI/CustomStatusBar.h>

#include <algorithm>
#include <cwchar>

IMPLEMENT_DYNAMIC(QUICustomStatusBar, CStatusBar)

BEGIN_MESSAGE_MAP(QUICustomStatusBar, CStatusBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
constexpr UINT kCaptionId = 0xE8F0, kProgressId = 0xE8F1, kMessageId = 0xE8F2;
}

// The key flag flips at each bar character: "Press |F1| for help" gives three runs, where "F1" has
// the opposite flag to its neighbours. Empty pieces are dropped, and a bar that is not closed
// leaves its flag on the rest of the text. Null gives no runs.
std::vector<QUIStatusRun> QUISplitStatusText(LPCTSTR text)
{
    std::vector<QUIStatusRun> runs;
    QUIStatusRun run;
    auto flush = [&]() {
        if (!run.text.IsEmpty())
            runs.push_back(run);
        run.text.Empty();
    };
    for (LPCTSTR p = text ? text : L""; *p; ++p) {
        if (*p == L'|') {
            flush();
            run.key = !run.key;
            continue;
        }
        // A doubled ampersand gives one, so "Cut && Paste" reads "Cut & Paste"; a single one is
        // kept as it is.
        if (*p == L'&' && p[1] == L'&')
            ++p;
        run.text += *p;
    }
    flush();
    return runs;
}

// Joins the runs of the same splitter, so the plain words match what the message pane draws.
CString QUIPlainStatusText(LPCTSTR text)
{
    CString plain;
    for (const QUIStatusRun& run : QUISplitStatusText(text))
        plain += run.text;
    return plain;
}

BEGIN_MESSAGE_MAP(QUIStatusMessagePane, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void QUIStatusMessagePane::SetRuns(std::vector<QUIStatusRun> runs)
{
    m_runs = std::move(runs);
    if (m_hWnd)
        Invalidate();
}

void QUIStatusMessagePane::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CWnd* pBar = GetParent();
    // Uses the bar's own font so that marked text looks like the plain panes. A null answer means
    // the system font, and the stock GUI font is used instead.
    HFONT hFont = pBar ? reinterpret_cast<HFONT>(pBar->SendMessage(WM_GETFONT)) : nullptr;
    if (!hFont)
        hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW bold {};
    ::GetObjectW(hFont, sizeof(bold), &bold);
    // The key font differs from the bar's font in weight alone.
    bold.lfWeight = FW_BOLD;
    CFont keyFont;
    keyFont.CreateFontIndirect(&bold);
    CFont* pOld = dc.SelectObject(CFont::FromHandle(hFont));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    int x = client.left + 2;
    for (const QUIStatusRun& run : m_runs) {
        dc.SelectObject(run.key ? &keyFont : CFont::FromHandle(hFont));
        const CSize size = dc.GetTextExtent(run.text);
        // Text taller than the pane starts at the top edge instead of above it.
        dc.TextOut(x, client.top + std::max(0, (client.Height() - size.cy) / 2), run.text);
        x += size.cx;
        if (x >= client.right)
            break;
    }
    // keyFont may still be selected here and must leave the DC before its destructor deletes it.
    dc.SelectObject(pOld);
}

QUICustomStatusBar::QUICustomStatusBar() = default;

QUICustomStatusBar::~QUICustomStatusBar() = default;

// The controls are made on first use and reused by later calls until UninitializeProgressControl
// destroys them. While the bar has no window, only the members are set and no control is made.
void QUICustomStatusBar::InitializeProgressControl(LPCTSTR caption, int start, int end, int pos, int step,
                                                   int /*reserved*/, COLORREF barColour, COLORREF /*textColour*/,
                                                   COLORREF /*backColour*/, BOOL /*smooth*/)
{
    m_caption = caption ? caption : L"";
    m_start = start;
    m_end = end;
    m_pos = pos;
    // Must be set before LayoutProgress, which does nothing while it is false.
    m_shown = true;
    if (m_hWnd == nullptr)
        return;
    // The controls start empty and hidden; they are shown only after the layout has placed them,
    // so they do not flash in a corner.
    const CRect empty(0, 0, 0, 0);
    if (m_captionCtrl.m_hWnd == nullptr)
        m_captionCtrl.Create(m_caption, WS_CHILD | SS_LEFT, empty, this, kCaptionId);
    else
        m_captionCtrl.SetWindowText(m_caption);
    if (m_progressCtrl.m_hWnd == nullptr)
        m_progressCtrl.Create(WS_CHILD, empty, this, kProgressId);
    m_progressCtrl.SetRange32(start, end);
    m_progressCtrl.SetStep(step);
    m_progressCtrl.SetPos(pos);
    m_progressCtrl.SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(barColour));
    LayoutProgress();
    m_captionCtrl.ShowWindow(SW_SHOWNA);
    m_progressCtrl.ShowWindow(SW_SHOWNA);
    // Marked text covers the same pane and gives way until the progress ends.
    if (m_messagePane.m_hWnd != nullptr)
        m_messagePane.ShowWindow(SW_HIDE);
    // Long operations run on this thread: paint now, not at the next idle.
    UpdateWindow();
}

// Ignored when no progress is shown, so a late call after the end changes nothing. The same holds
// for ChangeProgressRange.
void QUICustomStatusBar::SetProgress(int pos)
{
    if (!m_shown)
        return;
    m_pos = pos;
    if (m_progressCtrl.m_hWnd != nullptr) {
        m_progressCtrl.SetPos(pos);
        m_progressCtrl.UpdateWindow();
    }
}

void QUICustomStatusBar::ChangeProgressRange(int start, int end, int pos)
{
    if (!m_shown)
        return;
    m_start = start;
    m_end = end;
    m_pos = pos;
    if (m_progressCtrl.m_hWnd != nullptr) {
        m_progressCtrl.SetRange32(start, end);
        m_progressCtrl.SetPos(pos);
        m_progressCtrl.UpdateWindow();
    }
}

void QUICustomStatusBar::UninitializeProgressControl()
{
    // Cleared before LayoutMessage runs, which would otherwise keep the message pane hidden; that
    // call brings marked text back.
    m_shown = false;
    m_caption.Empty();
    if (m_captionCtrl.m_hWnd != nullptr)
        m_captionCtrl.DestroyWindow();
    if (m_progressCtrl.m_hWnd != nullptr)
        m_progressCtrl.DestroyWindow();
    LayoutMessage();
    if (m_hWnd != nullptr)
        Invalidate();
}

// Takes over text meant for the message pane, answers the colour change message itself, and
// reports mouse messages as pane hovers and clicks before the base class sees them. What is left
// goes to the base class, followed by a new layout or a repaint where pane sizes or texts have
// changed.
LRESULT QUICustomStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message pane's text: the control keeps the plain words, a marked
    // text shows over it with its keys in bold.
    const int messageIndex = GetMessagePaneIndex();
    // The low byte of wParam is the pane's index; the bits above it are drawing flags.
    const bool paneText = (message == SB_SETTEXTW && messageIndex >= 0 && LOBYTE(wParam) == messageIndex) ||
                          message == WM_SETTEXT;
    if (paneText && message == SB_SETTEXTW) {
        const auto* text = reinterpret_cast<LPCTSTR>(lParam);
        // Only a bar or a doubled ampersand calls for the overlay; a single ampersand is plain
        // text.
        m_marked = text && (wcschr(text, L'|') || wcsstr(text, L"&&"));
        if (m_marked) {
            // Made at the first marked text and without a size, as LayoutMessage places it.
            if (m_messagePane.m_hWnd == nullptr)
                m_messagePane.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD, CRect(0, 0, 0, 0), this, kMessageId);
            m_messagePane.SetRuns(QUISplitStatusText(text));
            // The base class stores the words without marks: "Press |F1|" becomes "Press F1".
            const CString plain = QUIPlainStatusText(text);
            const LRESULT result = CStatusBar::WindowProc(message, wParam, reinterpret_cast<LPARAM>(plain.GetString()));
            LayoutMessage();
            return result;
        }
        const LRESULT result = CStatusBar::WindowProc(message, wParam, lParam);
        // m_marked is false now, so this hides an overlay left from an earlier marked text.
        LayoutMessage();
        return result;
    }
    if (message == QUI_SB_COLOURSCHANGED) {
        // The children are redrawn too, since the buttons and the message pane read the system
        // colours as they paint.
        if (wParam != 0 && m_hWnd != nullptr)
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return 0;
    }
    // OnPaneHover also gets -1, for a point outside the panes, while a click counts only on a
    // pane. A button is a child window over its pane and receives its own mouse messages.
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN) {
        const int index = PaneFromPoint(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (message == WM_MOUSEMOVE)
            OnPaneHover(index);
        else if (index >= 0)
            OnPaneClick(index);
    }
    // The base class goes first because the layouts below ask the control for its new pane
    // rectangles.
    const LRESULT result = CStatusBar::WindowProc(message, wParam, lParam);
    if (message == SB_SETPARTS) {
        LayoutMessage();
        LayoutButtons();
    } else if (message == SB_SETTEXTW) {
        // A button shows its pane's state (disabled, checked) as it changes.
        if (QUIStatusButton* pButton = GetButton(LOBYTE(wParam)); pButton != nullptr && pButton->m_hWnd != nullptr)
            pButton->Invalidate();
    }
    return result;
}

// Shows the overlay only for marked text and while no progress is shown. It must run after a
// change to either condition or to the pane's place.
void QUICustomStatusBar::LayoutMessage()
{
    if (m_messagePane.m_hWnd == nullptr)
        return;
    if (!m_marked || m_shown) {
        m_messagePane.ShowWindow(SW_HIDE);
        return;
    }
    CRect pane;
    // A negative index falls back to pane 0, and an empty rectangle to the whole client area.
    GetItemRect(std::max(0, GetMessagePaneIndex()), &pane);
    if (pane.IsRectEmpty())
        GetClientRect(&pane);
    pane.DeflateRect(2, 2);
    m_messagePane.SetWindowPos(nullptr, pane.left, pane.top, pane.Width(), pane.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_messagePane.Invalidate();
}

void QUICustomStatusBar::LayoutProgress()
{
    if (!m_shown || m_captionCtrl.m_hWnd == nullptr || m_progressCtrl.m_hWnd == nullptr)
        return;
    // The caption takes up to a third of the message pane, the bar the rest.
    CRect pane;
    GetItemRect(std::max(0, GetMessagePaneIndex()), &pane);
    if (pane.IsRectEmpty())
        GetClientRect(&pane);
    pane.DeflateRect(2, 2);
    // An inner width of 300 gives a caption of 100 and, after a gap of 4, a bar of 196. From 600
    // upwards the caption stays at 200.
    const int captionWidth = std::min(pane.Width() / 3, 200);
    m_captionCtrl.MoveWindow(pane.left, pane.top, captionWidth, pane.Height());
    m_progressCtrl.MoveWindow(pane.left + captionWidth + 4, pane.top, std::max(0, pane.Width() - captionWidth - 4),
                              pane.Height());
}

void QUICustomStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CStatusBar::OnSize(nType, cx, cy);
    LayoutProgress();
    LayoutMessage();
    LayoutButtons();
}

// Gives the pane a button window that has the pane's command id. An earlier button of the pane is
// destroyed first, so if creation fails the pane has none at all.
BOOL QUICustomStatusBar::AddButton(int index, UINT bitmapId)
{
    if (index < 0 || index >= m_panes.GetSize() || m_hWnd == nullptr)
        return FALSE;
    std::erase_if(m_buttons, [index](const auto& pButton) { return pButton->GetPaneIndex() == index; });
    auto pButton = std::make_unique<QUIStatusButton>(*this, index, bitmapId);
    if (!pButton->CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                           GetItemID(index)))
        return FALSE;
    UINT id = 0, style = 0;
    int width = 0;
    // Read first so that SetPaneInfo below changes only borders, stretch and width, and keeps the
    // id and the other style bits.
    GetPaneInfo(index, id, style, width);
    // A button's pane keeps its width: it never stretches, and shows no text.
    SetPaneText(index, L"");
    SetPaneInfo(index, id, (style | SBPS_NOBORDERS) & ~SBPS_STRETCH, kButtonWidth);
    m_buttons.push_back(std::move(pButton));
    // Layouts set off by the pane changes above ran before the button was in the list, so it gets
    // its place here.
    LayoutButtons();
    return TRUE;
}

// The bar keeps ownership: the pointer is good only until AddButton replaces the pane's button.
QUIStatusButton* QUICustomStatusBar::GetButton(int index) const
{
    for (const auto& pButton : m_buttons)
        if (pButton->GetPaneIndex() == index)
            return pButton.get();
    return nullptr;
}

void QUICustomStatusBar::SetButtonSizes(int index, CSize up, CSize down)
{
    if (QUIStatusButton* pButton = GetButton(index))
        pButton->SetSizes(up, down);
}

// Keeps one entry for a pane, a later call replacing the earlier one. Only the stretch bit reaches
// the pane's real style, and a later call without it does not take it off; the rest is stored for
// GetPaneExtended.
void QUICustomStatusBar::SetPaneExtended(int index, UINT style, UINT value)
{
    if (index < 0 || index >= m_panes.GetSize())
        return;
    std::erase_if(m_extended, [index](const Extended& e) { return e.index == index; });
    m_extended.push_back({ index, style, value });
    if (style & SBPS_STRETCH)
        SetPaneStyle(index, GetPaneStyle(index) | SBPS_STRETCH);
}

// Without an entry for the pane, style and value are left as they were.
bool QUICustomStatusBar::GetPaneExtended(int index, UINT& style, UINT& value) const
{
    for (const Extended& e : m_extended)
        if (e.index == index) {
            style = e.style;
            value = e.value;
            return true;
        }
    return false;
}

// Takes a point in the bar's client coordinates and gives -1 when it lies in no pane, such as on a
// border.
int QUICustomStatusBar::PaneFromPoint(CPoint point) const
{
    if (m_hWnd == nullptr)
        return -1;
    for (int i = 0; i < static_cast<int>(m_panes.GetSize()); ++i) {
        CRect item;
        GetItemRect(i, &item);
        if (item.PtInRect(point))
            return i;
    }
    return -1;
}

void QUICustomStatusBar::LayoutButtons()
{
    for (const auto& pButton : m_buttons) {
        if (pButton->m_hWnd == nullptr)
            continue;
        CRect item;
        GetItemRect(pButton->GetPaneIndex(), &item);
        // The last pane reaches the bar's end: its button keeps its width.
        UINT id = 0, style = 0;
        int width = 0;
        GetPaneInfo(pButton->GetPaneIndex(), id, style, width);
        int cx = item.Width();
        if ((style & SBPS_STRETCH) == 0 && pButton->GetPaneIndex() == static_cast<int>(m_panes.GetSize()) - 1) {
            int borders[3] = { 0, 0, 0 };
            SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
            // borders[0] is the width of the horizontal border. A pane of width 24 with a border
            // of 2 gives a button of at most 28, even if its rectangle is 120 wide.
            cx = std::min(cx, width + 2 * borders[0]);
        }
        pButton->SetWindowPos(nullptr, item.left, item.top, cx, item.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Checks the disabled style again although the press did so, because an update may have disabled
// the pane while the mouse was down. The command goes to the parent frame, or to the direct parent
// if there is no frame.
void QUICustomStatusBar::SendPaneCommand(int index)
{
    const UINT id = GetItemID(index);
    if (id == ID_SEPARATOR || (GetPaneStyle(index) & SBPS_DISABLED) != 0)
        return;
    CWnd* pTarget = GetParentFrame();
    if (pTarget == nullptr)
        pTarget = GetParent();
    if (pTarget != nullptr)
        pTarget->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(m_hWnd));
}

namespace {

// The state of a pane: enabled and checked through the pane's styles, as
// CStatusBar keeps them; a text only for a pane that is no button.
class QUIStatusPaneCmdUI : public CCmdUI
{
public:
    // Set for each pane before DoUpdate, so that a handler's SetText leaves a button's pane
    // without text.
    bool m_bButton { false };

    void Enable(BOOL bOn) override
    {
        // DoUpdate reads this flag. Left clear, it would enable or grey a button by whether its
        // command has a handler, overriding what the update handler chose.
        m_bEnableChanged = TRUE;
        auto* pBar = static_cast<QUICustomStatusBar*>(m_pOther);
        const int index = static_cast<int>(m_nIndex);
        const UINT style = pBar->GetPaneStyle(index) & ~SBPS_DISABLED;
        pBar->SetPaneStyle(index, bOn ? style : style | SBPS_DISABLED);
    }
    // The pop-out style stands for checked, and QUIStatusButton draws such a pane pressed in. Any
    // value but 0 counts, the undetermined 2 included.
    void SetCheck(int nCheck) override
    {
        auto* pBar = static_cast<QUICustomStatusBar*>(m_pOther);
        const int index = static_cast<int>(m_nIndex);
        const UINT style = pBar->GetPaneStyle(index) & ~SBPS_POPOUT;
        pBar->SetPaneStyle(index, nCheck ? style | SBPS_POPOUT : style);
    }
    void SetText(LPCTSTR lpszText) override
    {
        if (!m_bButton)
            static_cast<QUICustomStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

} // namespace

void QUICustomStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    if (pTarget == nullptr)
        return;
    // One pass: the message pane's text belongs to the frame's prompts; an
    // indicator without a handler keeps its text; a button without one greys,
    // as a toolbar button does.
    QUIStatusPaneCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_panes.GetSize());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == ID_SEPARATOR)
            continue;
        state.m_bButton = GetButton(static_cast<int>(state.m_nIndex)) != nullptr;
        // A pane without a button passes false, so a missing handler does not disable an
        // indicator.
        state.DoUpdate(pTarget, state.m_bButton && bDisableIfNoHndler);
    }
}

// Raises the height to m_minHeight; a taller layout from the base class stands.
CSize QUICustomStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CStatusBar::CalcFixedLayout(bStretch, bHorz);
    size.cy = std::max<LONG>(size.cy, m_minHeight);
    return size;
}

// --- buttons ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(QUIStatusButton, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

QUIStatusButton::QUIStatusButton(QUICustomStatusBar& bar, int index, UINT bitmapId)
    : m_bar(bar), m_index(index), m_bitmapId(bitmapId)
{
}

// The sizes the picture is drawn at when up and down. If either side is zero or less, OnPaint uses
// the bitmap's own size.
void QUIStatusButton::SetSizes(CSize up, CSize down)
{
    m_up = up;
    m_down = down;
    if (m_hWnd != nullptr)
        Invalidate();
}

void QUIStatusButton::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The state is read from the bar at each paint, so a change of the pane's style shows only
    // after the button is invalidated, as the bar's WindowProc does on new pane text.
    const UINT style = m_bar.GetPaneStyle(m_index);
    const bool enabled = (style & SBPS_DISABLED) == 0;
    // A checked button looks the same as one held down with the mouse.
    const bool down = m_pressed || (style & SBPS_POPOUT) != 0;
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CRect edge = client;
    edge.DeflateRect(1, 1);
    if (down)
        dc.Draw3dRect(&edge, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    else
        dc.Draw3dRect(&edge, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    CBitmap picture;
    // Loaded anew for each paint, so the greying below alters only this copy. Without a picture,
    // just the face and edge are drawn.
    if (!picture.LoadBitmap(m_bitmapId))
        return;
    BITMAP info {};
    picture.GetBitmap(&info);
    CSize size = down ? m_down : m_up;
    if (size.cx <= 0 || size.cy <= 0)
        size = CSize(info.bmWidth, info.bmHeight);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* pOld = memory.SelectObject(&picture);
    if (!enabled) {
        // Greyed: every drawn pixel becomes the shadow colour.
        const COLORREF face = RGB(0xC0, 0xC0, 0xC0), shadow = ::GetSysColor(COLOR_BTNSHADOW);
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x)
                if (memory.GetPixel(x, y) != face)
                    memory.SetPixel(x, y, shadow);
    }
    // A picture 16 wide in a client of 24 starts at 4, or at 5 when down; the shift by one pixel
    // each way makes it move with the press.
    const int x = client.left + (client.Width() - size.cx) / 2 + (down ? 1 : 0);
    const int y = client.top + (client.Height() - size.cy) / 2 + (down ? 1 : 0);
    // Stretches the picture to the chosen size and leaves out pixels of the light grey, so the
    // button face shows through. The greying loop skips the same colour to keep that background
    // clear.
    dc.TransparentBlt(x, y, size.cx, size.cy, &memory, 0, 0, info.bmWidth, info.bmHeight, RGB(0xC0, 0xC0, 0xC0));
    memory.SelectObject(pOld);
}

void QUIStatusButton::OnLButtonDown(UINT, CPoint)
{
    if ((m_bar.GetPaneStyle(m_index) & SBPS_DISABLED) != 0)
        return;
    // m_tracking lasts from press to release, while m_pressed follows whether the mouse is over
    // the button. The capture brings moves and the release here even from outside the window.
    m_pressed = m_tracking = true;
    SetCapture();
    Invalidate();
}

void QUIStatusButton::OnMouseMove(UINT, CPoint point)
{
    if (!m_tracking)
        return;
    CRect client;
    GetClientRect(&client);
    const bool inside = client.PtInRect(point) != FALSE;
    // Repaints only when the mouse crosses the button's edge, not at each move.
    if (inside != m_pressed) {
        m_pressed = inside;
        Invalidate();
    }
}

void QUIStatusButton::OnLButtonUp(UINT, CPoint point)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    // Letting go outside the button cancels the click.
    const bool clicked = client.PtInRect(point) != FALSE;
    m_pressed = false;
    Invalidate();
    // Sent last, with the capture released and the button up again, so a handler that opens a
    // dialog does not find the mouse still held.
    if (clicked)
        m_bar.SendPaneCommand(m_index);
}
