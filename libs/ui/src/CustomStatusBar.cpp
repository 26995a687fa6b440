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
        if (*p == L'&' && p[1] == L'&')
            ++p;
        run.text += *p;
    }
    flush();
    return runs;
}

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
    HFONT hFont = pBar ? reinterpret_cast<HFONT>(pBar->SendMessage(WM_GETFONT)) : nullptr;
    if (!hFont)
        hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW bold {};
    ::GetObjectW(hFont, sizeof(bold), &bold);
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
        dc.TextOut(x, client.top + std::max(0, (client.Height() - size.cy) / 2), run.text);
        x += size.cx;
        if (x >= client.right)
            break;
    }
    dc.SelectObject(pOld);
}

QUICustomStatusBar::QUICustomStatusBar() = default;

QUICustomStatusBar::~QUICustomStatusBar() = default;

void QUICustomStatusBar::InitializeProgressControl(LPCTSTR caption, int start, int end, int pos, int step,
                                                   int /*reserved*/, COLORREF barColour, COLORREF /*textColour*/,
                                                   COLORREF /*backColour*/, BOOL /*smooth*/)
{
    m_caption = caption ? caption : L"";
    m_start = start;
    m_end = end;
    m_pos = pos;
    m_shown = true;
    if (m_hWnd == nullptr)
        return;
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
    if (m_messagePane.m_hWnd != nullptr)
        m_messagePane.ShowWindow(SW_HIDE);
    // Long operations run on this thread: paint now, not at the next idle.
    UpdateWindow();
}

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

LRESULT QUICustomStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message pane's text: the control keeps the plain words, a marked
    // text shows over it with its keys in bold.
    const bool paneText = (message == SB_SETTEXTW && LOBYTE(wParam) == 0) || message == WM_SETTEXT;
    if (paneText && message == SB_SETTEXTW) {
        const auto* text = reinterpret_cast<LPCTSTR>(lParam);
        m_marked = text && (wcschr(text, L'|') || wcsstr(text, L"&&"));
        if (m_marked) {
            if (m_messagePane.m_hWnd == nullptr)
                m_messagePane.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD, CRect(0, 0, 0, 0), this, kMessageId);
            m_messagePane.SetRuns(QUISplitStatusText(text));
            const CString plain = QUIPlainStatusText(text);
            const LRESULT result = CStatusBar::WindowProc(message, wParam, reinterpret_cast<LPARAM>(plain.GetString()));
            LayoutMessage();
            return result;
        }
        const LRESULT result = CStatusBar::WindowProc(message, wParam, lParam);
        LayoutMessage();
        return result;
    }
    const LRESULT result = CStatusBar::WindowProc(message, wParam, lParam);
    if (message == SB_SETPARTS)
        LayoutMessage();
    return result;
}

void QUICustomStatusBar::LayoutMessage()
{
    if (m_messagePane.m_hWnd == nullptr)
        return;
    if (!m_marked || m_shown) {
        m_messagePane.ShowWindow(SW_HIDE);
        return;
    }
    CRect pane;
    GetItemRect(0, &pane);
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
    GetItemRect(0, &pane);
    if (pane.IsRectEmpty())
        GetClientRect(&pane);
    pane.DeflateRect(2, 2);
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
}
