/*
 * A window control that edits one story, laid out in a single column as wide as the window. Keys,
 * characters and clipboard data become commands that DoCommand runs through the history, so they
 * can be undone; mouse input and caret keys change the shared selection directly. Both ways end in
 * Changed, which composes the text, fits the scroll bar, brings the caret into view, hands the
 * mouse controller the new transform, repaints and tells the parent. Compose and GetTransform tie
 * the story's units to pixels, so measuring and drawing go through them.
 */
#include "QuiStory/EditCtrl.h"

#include "QuiStory/ControllerMouse.h"
#include "QuiStory/StoryData.h"

#include <Common/Cmd.h>
#include <Q2DDblPoint.h>
#include <Story/Cmd.h>
#include <Story/Column.h>
#include <Story/ControllerKey.h>
#include <Story/FieldExpander.h>
#include <Story/Layout.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <winuserclip.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>

namespace QuiStory {

namespace {

// The column runs on far below the window: the window scrolls instead.
constexpr int kColumnDepth = 1 << 28;
constexpr int kBold = 700;
constexpr int kRegular = 400;

// The screen's vertical resolution, or 96 when no device context can be had, so that Scale is not
// zero.
int ScreenPixelsPerInch()
{
    HDC hdc = ::GetDC(nullptr);
    const int dpi = hdc != nullptr ? ::GetDeviceCaps(hdc, LOGPIXELSY) : 0;
    if (hdc != nullptr)
        ::ReleaseDC(nullptr, hdc);
    return dpi > 0 ? dpi : 96;
}

// A new command with the reference DoCommand takes over.
QCCmd* Held(QCCmd* pCmd)
{
    pCmd->AddRef();
    return pCmd;
}

} // namespace

IMPLEMENT_DYNAMIC(CEditCtrl, CWnd)

BEGIN_MESSAGE_MAP(CEditCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_MESSAGE(WM_GETDLGCODE, &CEditCtrl::OnGetDlgCode)
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_CANCELMODE()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_SETTEXT, &CEditCtrl::OnSetText)
    ON_MESSAGE(WM_GETTEXT, &CEditCtrl::OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, &CEditCtrl::OnGetTextLength)
END_MESSAGE_MAP()

CEditCtrl::CEditCtrl(Story::CStory* pStory, CEditCtrlRenderer* pRenderer)
    : m_story(pStory), m_layout(new Story::CLayout), m_column(new Story::CColumn), m_renderer(pRenderer),
      m_selection(pStory)
{
    m_layout->SetColumnWrapping(0);
    m_layout->ClientAppend(m_column);
    if (m_story)
        m_story->Append(m_layout);
}

CEditCtrl::~CEditCtrl()
{
    // The story comes from outside and may live on, so it must not keep this control's layout.
    if (m_story)
        m_story->RemoveLayout(m_layout);
}

BOOL CEditCtrl::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    // Windows sends double clicks only to classes with CS_DBLCLKS, and selecting a word depends on
    // them.
    const LPCTSTR className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_IBEAM));
    return CWnd::Create(className, nullptr, style, rect, pParent, id);
}

int CEditCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The mouse controller needs the window handle and so cannot be made in the constructor; until
    // then m_mouse is null, which the other methods check.
    m_mouse = std::make_unique<CControllerMouse>(m_hWnd);
    m_mouse->SetSelection(&m_selection);
    return 0;
}

double CEditCtrl::UnitsPerInch() const
{
    Story::CRoot* pRoot = m_story ? m_story->GetRoot() : nullptr;
    return pRoot != nullptr ? pRoot->GetUnit().GetUnitsPerInch() : Story::CUnit().GetUnitsPerInch();
}

// Pixels for one story unit. At a zoom of 200, 96 pixels and 1000 units to the inch, this is 2 *
// 96 / 1000 = 0.192.
double CEditCtrl::Scale() const { return m_zoom / 100.0 * ScreenPixelsPerInch() / UnitsPerInch(); }

// Brings the column's width and the layout up to date. Work is done only where something differs,
// so callers can run it before each use of the lines.
void CEditCtrl::Compose()
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    // A window 220 pixels wide with margins of 10 at a scale of 0.5 gives 400 units. The lower
    // limit of 1 covers a missing window or one narrower than its margins.
    const int width = std::max(1, static_cast<int>(std::floor((client.Width() - 2 * m_margin) / Scale())));
    const CRect box(0, 0, width, kColumnDepth);
    if (m_column->GetFlowBox() != box)
        m_column->SetFlowBox(box);
    if (!m_layout->IsCurrent())
        m_layout->ComposeClient();
}

// Maps the column to window pixels, composing first because centring needs the text's height.
Q2DLtGeneral CEditCtrl::GetTransform()
{
    Compose();
    const double s = Scale();
    double top = m_margin - m_scroll;
    if (m_vCentre && m_hWnd != nullptr) {
        CRect client;
        GetClientRect(&client);
        // Centred text ignores the scroll position: 60 pixels of text in a window of 100 start at
        // 20, and 140 pixels start at -20, cut off equally at both ends.
        top = (client.Height() - m_column->GetTextHeightUsed() * s) / 2.0;
    }
    return Q2DLtGeneral(s, 0, m_margin, 0, s, top);
}

void CEditCtrl::SetSelection(int first, int last)
{
    m_selection.Select(first, last);
    Changed();
}

// With nothing selected, the range holds the attributes at the caret, so a toolbar still has
// something to show.
void CEditCtrl::GetGlyphAttsRange(Story::CGlyphAttsRange& range) const
{
    if (m_selection.IsEmpty() || !m_story)
        range.Add(m_selection.GetCurrentGlyphAtts());
    else
        range.AddStory(*m_story, m_selection.GetFirst(), m_selection.GetLast());
}

void CEditCtrl::SetZoom(int percent)
{
    // A zoom of zero would make the scale zero, and Compose divides by it.
    if (percent <= 0 || percent == m_zoom)
        return;
    m_zoom = percent;
    Changed();
}

void CEditCtrl::SetFieldExpander(Story::CFieldExpander* pExpander)
{
    m_layout->SetFieldExpander(pExpander);
    // Compose skips a layout that is current, so the layout is marked for composing before Changed
    // runs; expanded fields may have other widths now.
    m_layout->Uncompose();
    Changed(false);
}

void CEditCtrl::SetMargin(int pixels)
{
    m_margin = std::max(pixels, 0);
    Changed(false);
}

void CEditCtrl::SetVCentre(bool on)
{
    m_vCentre = on;
    Changed(false);
}

void CEditCtrl::SetActive(bool on)
{
    m_active = on;
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

// Takes over one reference to the command and gives it up on all paths, also when the command is
// refused. Null, a read-only control and a command the history does not accept give false without
// a call to Changed.
bool CEditCtrl::DoCommand(QCCmd* pCmd)
{
    Kernel::CPtr<QCCmd> hold;
    hold.Attach(pCmd);
    if (pCmd == nullptr || m_readOnly || !m_history.AddDo(hold, &m_selection))
        return false;
    Changed();
    return true;
}

void CEditCtrl::ApplyDelta(Story::CGlyphAttsDelta* pDelta)
{
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(pDelta);
    if (!delta || delta->IsEmpty())
        return;
    // No glyphs are there to change, so the attributes go to the selection itself, without a step
    // in the history.
    if (m_selection.IsEmpty()) {
        m_selection.ApplyToGlyphAtts(*delta);
        Changed(false);
        return;
    }
    DoCommand(Held(new Story::CCmdApplyGlyphDelta(delta)));
}

// Sets bold or italic on, off or toggled; a flag other than bold is handled as italic.
void CEditCtrl::ApplyGlyphBool(int flag, int mode)
{
    Story::CGlyphAttsRange range;
    GetGlyphAttsRange(range);
    const Story::CGlyphAtts* pValues = range.GetValues();
    const bool bold = flag == GlyphBoolBold;
    const int index = bold ? Story::GlyphIntWeight : Story::GlyphIntItalic;
    bool on = mode == GlyphBoolOn;
    if (mode == GlyphBoolToggle) {
        // On unless every glyph has it on already.
        const bool allOn = pValues != nullptr && !range.IsIntMixed(index) &&
                           (bold ? pValues->GetInt(index) >= kBold : pValues->GetInt(index) != 0);
        on = !allOn;
    }
    auto* pDelta = new Story::CGlyphAttsDelta;
    pDelta->SetInt(index, bold ? (on ? kBold : kRegular) : (on ? 1 : 0));
    ApplyDelta(pDelta);
}

void CEditCtrl::Cut()
{
    if (m_readOnly || m_selection.IsEmpty())
        return;
    Copy();
    QCCmd* pCmd = nullptr;
    // Deletes as the Delete key does. The command may stay null, which DoCommand accepts.
    Story::CControllerKey::OnKeyDown(m_selection, VK_DELETE, false, pCmd);
    DoCommand(pCmd);
}

void CEditCtrl::Copy()
{
    Story::CRoot* pRoot = m_story ? m_story->GetRoot() : nullptr;
    if (pRoot == nullptr || m_selection.IsEmpty() || !::OpenClipboard(m_hWnd))
        return;
    ::EmptyClipboard();
    // SetClipboardData needs an open clipboard that this window owns, and emptying it is what
    // makes the window its owner. The formats therefore go in between that call and the closing.
    WriteText(*pRoot, *m_story, m_selection.GetFirst(), m_selection.GetLast(),
              [](UINT format, const void* pBytes, size_t size) { WriteClipboardBytes(format, pBytes, size); });
    ::CloseClipboard();
}

void CEditCtrl::Paste()
{
    Story::CRoot* pRoot = m_story ? m_story->GetRoot() : nullptr;
    if (m_readOnly || pRoot == nullptr || !::OpenClipboard(m_hWnd))
        return;
    // The data is read while the clipboard is open, and the clipboard is closed before the command
    // runs, because running it sends the parent a message whose handler may want the clipboard
    // itself.
    QCCmd* pCmd = MakeInsertCommand(*pRoot, ReadClipboardBytes);
    ::CloseClipboard();
    if (DoCommand(pCmd))
        Story::CControllerKey::CollapseToEnd(m_selection);
    // DoCommand updated the window for the selection before it was collapsed, so the caret's final
    // place needs another round.
    Changed();
}

bool CEditCtrl::CanPaste() const
{
    Story::CRoot* pRoot = m_story ? m_story->GetRoot() : nullptr;
    // Asks only which formats are offered, without opening the clipboard. Damaged data can
    // therefore still make Paste insert nothing.
    return !m_readOnly && pRoot != nullptr &&
           HoldsText(*pRoot, std::function<bool(UINT)>([](UINT format) { return ::IsClipboardFormatAvailable(format) != FALSE; }));
}

void CEditCtrl::OnUpdateCut(CCmdUI* pCmdUI) const { pCmdUI->Enable(!m_readOnly && !m_selection.IsEmpty()); }

void CEditCtrl::StepBack(bool undo)
{
    if (!(undo ? m_history.Undo() : m_history.Redo()))
        return;
    // The step may have shortened the text, and the selection must not reach past its end before
    // anything is measured.
    ClampSelection();
    Changed();
}

void CEditCtrl::ClampSelection()
{
    const int count = m_story ? m_story->GetClientGlyphCount() : 0;
    // The last end is limited first and then bounds the first one, which keeps them in order: 8 to
    // 12 becomes 8 to 10 in a text of 10 glyphs and 5 to 5 in one of 5.
    const int last = std::clamp(m_selection.GetLast(), 0, count);
    m_selection.Select(std::clamp(m_selection.GetFirst(), 0, last), last);
}

// Brings the window in line after a change of text, selection or look. Pass false where the view
// should not jump to the caret. Without a window it does nothing, and the parent hears nothing.
void CEditCtrl::Changed(bool scrollToCaret)
{
    if (m_hWnd == nullptr)
        return;
    // Composing gives the height that the scroll bar needs, and the bar limits m_scroll before the
    // caret is measured against the window.
    Compose();
    UpdateScrollBar();
    CPoint top, bottom;
    if (scrollToCaret && !m_vCentre && CaretLine(top, bottom)) {
        CRect client;
        GetClientRect(&client);
        // With a scroll of 100, a margin of 5 and the caret's top at -30, the new scroll is 65 and
        // the caret stands at 5, just inside the margin. The lower edge works the same way.
        if (top.y < 0)
            ScrollTo(m_scroll + top.y - m_margin);
        else if (bottom.y > client.bottom)
            ScrollTo(m_scroll + bottom.y - client.bottom + m_margin);
    }
    // Comes after the scrolling, since the transform contains the scroll position and an older one
    // would hit the wrong line.
    if (m_mouse)
        m_mouse->SetColumn(m_column, GetTransform());
    Invalidate(FALSE);
    // Sent, not posted, so the parent's handler has run before this returns. It goes out for moves
    // of the selection and for resizing as well as for changed text.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_STORYUPDATE), reinterpret_cast<LPARAM>(m_hWnd));
}

void CEditCtrl::UpdateScrollBar()
{
    if ((GetStyle() & WS_VSCROLL) == 0)
        return;
    CRect client;
    GetClientRect(&client);
    const int height = static_cast<int>(std::ceil(m_column->GetTextHeightUsed() * Scale())) + 2 * m_margin;
    // Text that became shorter, or a taller window, can leave the old position past the end.
    m_scroll = std::clamp(m_scroll, 0, std::max(height - client.Height(), 0));
    SCROLLINFO info {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range includes its last value, and Windows stops the thumb at nMax - nPage + 1. A height
    // of 500 in a window of 200 gives 499 - 200 + 1 = 300, the same limit as the clamp above.
    info.nMax = std::max(height - 1, 0);
    info.nPage = static_cast<UINT>(std::max(client.Height(), 0));
    info.nPos = m_scroll;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void CEditCtrl::ScrollTo(int y)
{
    CRect client;
    GetClientRect(&client);
    const int height = static_cast<int>(std::ceil(m_column->GetTextHeightUsed() * Scale())) + 2 * m_margin;
    // Any y may be passed in; it is cut to what the text allows. An unchanged position returns
    // early and saves a repaint.
    const int scroll = std::clamp(y, 0, std::max(height - client.Height(), 0));
    if (scroll == m_scroll)
        return;
    m_scroll = scroll;
    UpdateScrollBar();
    if (m_mouse)
        m_mouse->SetColumn(m_column, GetTransform());
    Invalidate(FALSE);
}

// The caret's ends in window pixels, taken at the selection's last glyph, so the view follows the
// end of a selection. False when no line of the column holds that glyph.
bool CEditCtrl::CaretLine(CPoint& top, CPoint& bottom)
{
    Compose();
    const int glyph = m_selection.GetLast();
    int column = 0, lineIndex = 0;
    if (!m_layout->FindGlyph(glyph, column, lineIndex) || column != 0)
        return false;
    const Story::CLine& line = m_column->GetLine(lineIndex);
    const int k = std::clamp(glyph - line.first, 0, line.count);
    const double x = line.startX + (k < static_cast<int>(line.x.size()) ? line.x[static_cast<size_t>(k)] : line.width);
    const Q2DLtGeneral t = GetTransform();
    Q2DDblPoint a(x, line.top), b(x, line.bottom);
    t.ApplyTo(a);
    t.ApplyTo(b);
    top = CPoint(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)));
    bottom = CPoint(static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y)));
    return true;
}

void CEditCtrl::InvertSelection(CDC& dc)
{
    if (m_selection.IsEmpty())
        return;
    const Q2DLtGeneral t = GetTransform();
    const int first = m_selection.GetFirst(), last = m_selection.GetLast();
    for (int i = 0; i < m_column->GetLineCount(); ++i) {
        const Story::CLine& line = m_column->GetLine(i);
        // Positions within the line, the end not included. A line the selection misses gives from
        // >= to and is skipped.
        const int from = std::max(first, line.first) - line.first;
        const int to = std::min(last, line.first + line.count) - line.first;
        if (from >= to)
            continue;
        const auto at = [&](int k) {
            return line.startX + (k < static_cast<int>(line.x.size()) ? line.x[static_cast<size_t>(k)] : line.width);
        };
        // A selected end mark shows as a blank's width.
        double right = at(to);
        // An end mark may have little or no width of its own, so its band reaches at least a
        // quarter of the line's height past its start: 100 units for a line of 400. As from < to,
        // to - 1 is a valid position.
        if (to == line.count && line.hardEnd)
            right = std::max(right, at(to - 1) + (line.bottom - line.top) / 4);
        Q2DDblPoint a(at(from), line.top), b(right, line.bottom);
        t.ApplyTo(a);
        t.ApplyTo(b);
        CRect band(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
                   static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y)));
        band.NormalizeRect();
        dc.InvertRect(&band);
    }
}

void CEditCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // A paint can arrive before other code has composed the text, and the renderer and the bands
    // below rely on its lines.
    Compose();
    if (m_renderer)
        m_renderer->Draw(dc, client, *this);
    else
        dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    // A read-only control shows neither selection nor caret.
    if (m_readOnly)
        return;
    InvertSelection(dc);
    CPoint top, bottom;
    // Inverting is enough because the background was drawn afresh just above; nothing has to be
    // erased first.
    if (m_active && m_focused && m_selection.IsEmpty() && CaretLine(top, bottom)) {
        CRect caret(top.x, top.y, top.x + 1, std::max(bottom.y, top.y + 1));
        dc.InvertRect(&caret);
    }
}

// Claims the background as erased, which avoids a flash before OnPaint fills the window.
BOOL CEditCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CEditCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    Changed(false);
}

// Tells the dialog which keys the control wants. The message pointer is null when the dialog asks
// in general rather than about one key.
LRESULT CEditCtrl::OnGetDlgCode(WPARAM, LPARAM lParam)
{
    if (m_readOnly)
        return DLGC_STATIC;
    // Enter makes a new paragraph rather than pressing the default button;
    // Escape and Tab stay the dialog's.
    const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
    const bool enter = pMsg != nullptr && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) &&
                       (pMsg->wParam == VK_RETURN || pMsg->wParam == L'\r');
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
}

void CEditCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_readOnly) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
    if (ctrl) {
        switch (nChar) {
        case 'A': SetSelection(0, m_story ? m_story->GetClientGlyphCount() : 0); return;
        case 'C': Copy(); return;
        case 'X': Cut(); return;
        case 'V': Paste(); return;
        case 'Z': StepBack(true); return;
        case 'Y': StepBack(false); return;
        default: break;
        }
    }
    QCCmd* pCmd = nullptr;
    // Kept to tell afterwards whether a key that made no command moved the caret or the selection.
    const int first = m_selection.GetFirst(), last = m_selection.GetLast();
    if (!Story::CControllerKey::OnKeyDown(m_selection, nChar, shift, pCmd)) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // A command updates the window through DoCommand; a pure caret move has to do it here, and a
    // key that moved nothing causes no repaint.
    if (pCmd != nullptr)
        DoCommand(pCmd);
    else if (first != m_selection.GetFirst() || last != m_selection.GetLast())
        Changed();
}

void CEditCtrl::OnChar(UINT nChar, UINT, UINT)
{
    // Control characters other than Enter and Backspace are keys, not text.
    if (m_readOnly || (nChar < 32 && nChar != VK_RETURN && nChar != VK_BACK))
        return;
    // A character that makes no command gives null, which DoCommand answers with false.
    if (DoCommand(Story::CControllerKey::OnChar(m_selection, nChar))) {
        Story::CControllerKey::CollapseToEnd(m_selection);
        Changed();
    }
}

void CEditCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A read-only control takes the focus too, but its text cannot be selected with the mouse.
    SetFocus();
    if (m_readOnly || !m_mouse)
        return;
    // Renewed before the hit so that the press is measured against the present layout and scroll
    // position.
    m_mouse->SetColumn(m_column, GetTransform());
    if (m_mouse->OnLButtonDown(nFlags, point))
        Changed(false);
}

void CEditCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_mouse && m_mouse->OnLButtonUp(nFlags, point))
        Changed(false);
}

void CEditCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_readOnly || !m_mouse)
        return;
    m_mouse->SetColumn(m_column, GetTransform());
    if (m_mouse->OnLButtonDblClk(nFlags, point))
        Changed(false);
}

void CEditCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // Moves without a press in progress are passed over, so merely crossing the window repaints
    // nothing.
    if (m_mouse && m_mouse->IsTracking() && m_mouse->OnMouseMove(nFlags, point))
        Changed(false);
}

void CEditCtrl::OnCancelMode()
{
    if (m_mouse)
        m_mouse->OnCancelMode();
    CWnd::OnCancelMode();
}

void CEditCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    CRect client;
    GetClientRect(&client);
    // At least one pixel, or a small zoom would round the step to zero and the arrows would do
    // nothing.
    const int line = std::max(static_cast<int>(std::lround(12000 * Scale())), 1);
    switch (nSBCode) {
    case SB_LINEUP: ScrollTo(m_scroll - line); break;
    case SB_LINEDOWN: ScrollTo(m_scroll + line); break;
    case SB_PAGEUP: ScrollTo(m_scroll - client.Height()); break;
    case SB_PAGEDOWN: ScrollTo(m_scroll + client.Height()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(static_cast<int>(nPos)); break;
    case SB_TOP: ScrollTo(0); break;
    // The column's depth lies far past any real text, and ScrollTo cuts it to the last position.
    case SB_BOTTOM: ScrollTo(kColumnDepth); break;
    default: break;
    }
}

BOOL CEditCtrl::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Multiplying before dividing keeps the parts of a notch that fine wheels send: with a step of
    // 30 pixels, a delta of 60 scrolls 15. A positive delta, the wheel turned away from the user,
    // moves towards the top.
    ScrollTo(m_scroll - zDelta * std::max(static_cast<int>(std::lround(36000 * Scale())), 1) / WHEEL_DELTA);
    return TRUE;
}

void CEditCtrl::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    m_focused = true;
    // The caret shows only with the focus, so gaining or losing it needs a repaint.
    Invalidate(FALSE);
}

void CEditCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    m_focused = false;
    Invalidate(FALSE);
}

LRESULT CEditCtrl::OnSetText(WPARAM, LPARAM lParam)
{
    // The whole text replaced, in the attributes it starts with: one step.
    if (!m_story)
        return FALSE;
    const CString text = lParam != 0 ? CString(reinterpret_cast<LPCWSTR>(lParam)) : CString();
    // With everything selected, the insertion replaces the old text within the same command, so
    // one undo brings it back.
    m_selection.SelectAll();
    const bool readOnly = m_readOnly;
    // Read-only bars the user, not the program: DoCommand would refuse the command, so the state
    // is lifted for this call and put back after it.
    m_readOnly = false;
    QCCmd* pCmd = nullptr;
    if (!text.IsEmpty())
        pCmd = Held(new Story::CCmdInsertGlyphs(text));
    else if (!m_selection.IsEmpty())
        Story::CControllerKey::OnKeyDown(m_selection, VK_DELETE, false, pCmd);
    // No command means the text was empty already and was to be empty, which counts as success.
    const bool done = pCmd == nullptr || DoCommand(pCmd);
    m_readOnly = readOnly;
    Story::CControllerKey::CollapseToEnd(m_selection);
    Changed();
    return done ? TRUE : FALSE;
}

LRESULT CEditCtrl::OnGetText(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 || lParam == 0)
        return 0;
    const CString text = m_story ? m_story->GetText(0, m_story->GetClientGlyphCount()) : CString();
    // The buffer's size includes the closing null: a text of 10 characters and a size of 5 copy 4
    // and return 4.
    const size_t n = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(wParam) - 1);
    auto* pOut = reinterpret_cast<LPWSTR>(lParam);
    std::memcpy(pOut, text.GetString(), n * sizeof(wchar_t));
    pOut[n] = L'\0';
    return static_cast<LRESULT>(n);
}

LRESULT CEditCtrl::OnGetTextLength(WPARAM, LPARAM)
{
    return m_story ? m_story->GetText(0, m_story->GetClientGlyphCount()).GetLength() : 0;
}

BOOL CEditCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Menu commands take the same methods as the Ctrl keys, so the checks for read-only and an
    // empty selection hold for both.
    switch (LOWORD(wParam)) {
    case ID_EDIT_CUT: Cut(); return TRUE;
    case ID_EDIT_COPY: Copy(); return TRUE;
    case ID_EDIT_PASTE: Paste(); return TRUE;
    case ID_EDIT_UNDO: StepBack(true); return TRUE;
    case ID_EDIT_REDO: StepBack(false); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
    }
}

} // namespace QuiStory
