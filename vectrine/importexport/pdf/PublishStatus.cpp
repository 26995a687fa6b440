/*
 * Shows the progress of a publication in a small window built in memory, without a dialog
 * resource. Open creates it and OnInitDialog adds the controls; the caller then alternates Step
 * and Pump and ends with Close. Cancel only sets a flag, which Pump reports, so the caller decides
 * when to stop.
 */
#include "importexport/pdf/PublishStatus.h"

#include <vector>

namespace {

// One hook serves all status windows; it is made on first use.
CPublishStatus::StepHook& Hook()
{
    static CPublishStatus::StepHook hook;
    return hook;
}

// An empty modeless frame; the controls are made in OnInitDialog.
std::vector<WORD> StatusTemplate()
{
    // The zeroed header also says there are no controls. The words after it stand for no menu, the
    // default window class and the title with its ending zero.
    DLGTEMPLATE header {};
    header.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;
    header.cx = 200;
    header.cy = 60;
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD));
    std::memcpy(words.data(), &header, sizeof(DLGTEMPLATE));
    words.push_back(0);
    words.push_back(0);
    for (const wchar_t* p = L"Publish PDF"; *p; ++p)
        words.push_back(static_cast<WORD>(*p));
    words.push_back(0);
    words.push_back(0);
    return words;
}

} // namespace

void CPublishStatus::SetStepHook(StepHook hook) { Hook() = std::move(hook); }

BOOL CPublishStatus::Open(int total)
{
    // Set before the window is created, because OnInitDialog reads both during creation. A total
    // of 0 counts as 1.
    m_total = std::max(total, 1);
    m_step = 0;
    const std::vector<WORD> words = StatusTemplate();
    if (!CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(words.data()), nullptr))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CPublishStatus::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The frame's share is added, so the client area is 300 by 100 pixels: a window 206 wide
    // around a client of 200 becomes 306.
    SetWindowPos(nullptr, 0, 0, 300 + window.Width() - client.Width(), 100 + window.Height() - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CFont* font = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    m_label.Create(L"", WS_CHILD | WS_VISIBLE, CRect(8, 8, 292, 26), this, 2720);
    m_progress.Create(WS_CHILD | WS_VISIBLE, CRect(8, 32, 292, 50), this, 2719);
    // With IDCANCEL both a click and the Escape key arrive at OnCancel.
    m_cancel.Create(L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(210, 64, 292, 90), this, IDCANCEL);
    m_label.SetFont(font);
    m_cancel.SetFont(font);
    m_progress.SetRange32(0, m_total);
    m_progress.SetStep(1);
    ShowStep();
    return TRUE;
}

void CPublishStatus::ShowStep()
{
    CString text;
    text.Format(L"Page %d of %d", m_step + 1, m_total);
    if (m_label.m_hWnd)
        m_label.SetWindowText(text);
}

void CPublishStatus::Step()
{
    // The hook runs before the count moves. With a total of 3 it gets 0, 1 and 2, while the label
    // goes to 2, 3 and stays at 3.
    if (Hook())
        Hook()(*this, m_step);
    // The label never passes the total.
    if (m_step < m_total - 1)
        ++m_step;
    if (m_progress.m_hWnd)
        m_progress.StepIt();
    ShowStep();
}

bool CPublishStatus::Pump()
{
    MSG msg;
    // The message is only looked at here; PumpMessage takes it out and dispatches it, and returns
    // false on WM_QUIT. The flag is tested between messages, so Cancel ends the loop at once.
    while (!m_cancelled && ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!AfxGetThread() || !AfxGetThread()->PumpMessage()) {
            m_quitting = true;
            break;
        }
    }
    return !m_cancelled && !m_quitting;
}

void CPublishStatus::Close()
{
    if (m_hWnd)
        DestroyWindow();
}
