#include <QUI/CustomStatusBar.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(QUICustomStatusBar, CStatusBar)

BEGIN_MESSAGE_MAP(QUICustomStatusBar, CStatusBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
constexpr UINT kCaptionId = 0xE8F0, kProgressId = 0xE8F1;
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
    if (m_hWnd != nullptr)
        Invalidate();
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
}
