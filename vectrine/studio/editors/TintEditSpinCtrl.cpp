/*
 * Turns the text of an edit into a tint and back, and keeps a neighbouring up-down control in step
 * with it. Typed text reaches m_tint through Parse, and m_tint goes back to the edit through Show,
 * which writes the normal form. Notify sends the parent its codes synchronously, so m_tint has to
 * be up to date before it is called. SetTint changes the value without telling the parent.
 */
#include "studio/editors/TintEditSpinCtrl.h"

#include "dialogs/controls/EditUnit.h"
#include "dialogs/controls/KSpinButton.h"

#include <algorithm>
#include <cwchar>

namespace {

// The text of a tint of 0.
constexpr UINT kOriginalText = 34;

} // namespace

BEGIN_MESSAGE_MAP(CTintEditSpinCtrl, CEdit)
    ON_WM_VSCROLL()
    ON_WM_KILLFOCUS()
    ON_WM_KEYUP()
    ON_WM_ENABLE()
    ON_WM_SHOWWINDOW()
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CTintEditSpinCtrl::CTintEditSpinCtrl() = default;

// The spin control's window can outlive this object, so it is released from m_pSpin before the
// unique_ptr deletes the wrapper.
CTintEditSpinCtrl::~CTintEditSpinCtrl()
{
    if (m_pSpin && m_pSpin->GetSafeHwnd() != nullptr)
        m_pSpin->UnsubclassWindow();
}

// The number shown runs against the tint: 30 gives "+70%", 100 gives "+0%", -30 gives "-70%" and
// -100 gives "-0%". The sign is written apart from the number so that it survives at zero.
CString CTintEditSpinCtrl::FormatTint(int tint)
{
    CString text;
    if (tint > 0) {
        text.Format(L"%s%d%%", L"+", 100 - tint);
    } else if (tint < 0) {
        text.Format(L"%s%d%%", L"-", tint + 100);
    } else if (!text.LoadString(kOriginalText)) {
        text = L"original";
    }
    return text;
}

int CTintEditSpinCtrl::ParseTint(const CString& text)
{
    if (text.FindOneOf(L"0123456789") < 0)
        return 0;
    const long n = std::wcstol(text, nullptr, 10);
    // wcstol drops the sign of a zero, so the text decides between the two ends: "-0%" is -100 and
    // "+0%" is 100.
    if (n == 0)
        return text.Find(L'-') >= 0 ? -100 : 100;
    if (n < -100 || n > 100)
        return 0;
    // The inverse of FormatTint: 70 gives 30, -70 gives -30, and both 100 and -100 give 0. wcstol
    // stops at the percent sign, which may therefore be left out.
    return n > 0 ? static_cast<int>(100 - n) : static_cast<int>(-n - 100);
}

void CTintEditSpinCtrl::Attach(CDataExchange* pDX, int id)
{
    if (GetSafeHwnd() != nullptr)
        return;
    const HWND window = pDX->PrepareEditCtrl(id);
    if (window == nullptr || !SubclassWindow(window))
        AfxThrowNotSupportedException();
    // The up-down is found by window order, so it must directly follow the edit in the dialog. If
    // it cannot be subclassed, m_pSpin goes back to null and the edit works without it.
    if (const HWND next = ::GetWindow(m_hWnd, GW_HWNDNEXT)) {
        m_pSpin = std::make_unique<CKSpinButton>();
        if (m_pSpin->SubclassWindow(next))
            m_pSpin->SetBuddy(this);
        else
            m_pSpin.reset();
    }
    Show();
}

void CTintEditSpinCtrl::SetTint(int tint)
{
    m_tint = std::clamp(tint, -100, 100);
    Show();
}

void CTintEditSpinCtrl::Commit()
{
    Parse();
    Show();
    Notify(EUN_VALUECHANGED);
    Notify(EUN_EDITFINISHED);
}

void CTintEditSpinCtrl::Parse()
{
    if (GetSafeHwnd() == nullptr)
        return;
    CString text;
    GetWindowText(text);
    m_tint = ParseTint(text);
}

void CTintEditSpinCtrl::Show()
{
    if (GetSafeHwnd() != nullptr)
        SetWindowText(FormatTint(m_tint));
}

void CTintEditSpinCtrl::Notify(UINT code)
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

void CTintEditSpinCtrl::OnVScroll(UINT code, UINT, CScrollBar*)
{
    if (code == SB_ENDSCROLL) {
        Notify(EUN_VALUECHANGED);
        Notify(EUN_EDITFINISHED);
        return;
    }
    // Reads the text first, so that a step starts from what was just typed and not from the last
    // stored tint. From "original" a line up gives 1, shown as "+99%"; at 100 the clamp holds the
    // value.
    Parse();
    if (code == SB_LINEUP)
        ++m_tint;
    else if (code == SB_LINEDOWN)
        --m_tint;
    m_tint = std::clamp(m_tint, -100, 100);
    Show();
    Notify(EUN_VALUECHANGED);
}

void CTintEditSpinCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    Commit();
}

void CTintEditSpinCtrl::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    CEdit::OnKeyUp(key, repeat, flags);
    // Enter updates the stored tint alone; rewriting the text and telling the parent are left to
    // Commit.
    if (key == VK_RETURN)
        Parse();
}

void CTintEditSpinCtrl::OnEnable(BOOL enable)
{
    CEdit::OnEnable(enable);
    // The up-down is a separate window beside the edit, so enabling and showing have to be passed
    // on to it by hand.
    if (m_pSpin && m_pSpin->GetSafeHwnd() != nullptr)
        m_pSpin->EnableWindow(enable);
}

void CTintEditSpinCtrl::OnShowWindow(BOOL show, UINT status)
{
    CEdit::OnShowWindow(show, status);
    if (m_pSpin && m_pSpin->GetSafeHwnd() != nullptr)
        m_pSpin->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CTintEditSpinCtrl::OnWindowPosChanging(WINDOWPOS* pPos)
{
    CEdit::OnWindowPosChanging(pPos);
    // Runs after the base handler, so the up-down follows the position as that handler left it.
    if (m_pSpin)
        m_pSpin->FollowEdit(*this, *pPos);
}
