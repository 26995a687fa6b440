// CDialog: the framework's object over a dialog window. The window comes
// from the dialog manager (CreateDialogParam and friends) and is attached
// to the object as it is made, so the object's message map sees every
// message from WM_INITDIALOG on; DefDlgProc does the rest.
#include "afxwin.h"
#include "afxpriv.h"

namespace {

// The window a modal dialog belongs to: the top-level window of the given
// parent, else of the main window.
HWND SafeOwner(CWnd *pParent)
{
    HWND hWnd = pParent ? pParent->GetSafeHwnd() : nullptr;
    if (!hWnd)
        if (CWnd *pMain = AfxGetMainWnd())
            hWnd = pMain->GetSafeHwnd();
    if (!hWnd)
        return nullptr;
    HWND hWndTop = ::GetAncestor(hWnd, GA_ROOT);
    // A popup that is itself owned (a dialog over a dialog) is the owner as it is.
    return hWndTop ? ::GetLastActivePopup(hWndTop) : nullptr;
}

} // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
    ON_MESSAGE(WM_SETFONT, &CDialog::HandleSetFont)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd *pParentWnd) : m_pParentWnd(pParentWnd)
{
    if (IS_INTRESOURCE(lpszTemplateName)) {
        m_lpszTemplateName = lpszTemplateName;
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    } else if (lpszTemplateName) {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName;
    }
}

CDialog::CDialog(UINT nIDTemplate, CWnd *pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
    // A modeless dialog whose object goes first takes its window along.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

BOOL CDialog::CreateDlg(HWND hWndParent)
{
    AfxHookWindowCreate(this);
    HWND hWnd = nullptr;
    if (m_lpszTemplateName) {
        HINSTANCE hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
        hWnd = ::CreateDialogParamW(hInst, m_lpszTemplateName, hWndParent, nullptr, 0);
    } else if (m_lpDialogTemplate) {
        hWnd = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), m_lpDialogTemplate, hWndParent, nullptr, 0);
    } else if (m_hDialogTemplate) {
        hWnd = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), ::GlobalLock(m_hDialogTemplate), hWndParent,
                                            nullptr, 0);
        ::GlobalUnlock(m_hDialogTemplate);
    }
    if (!AfxUnhookWindowCreate()) {
        // The window was never made: the object stays without one.
        return FALSE;
    }
    if (!hWnd) {
        // Made, then failed (a control or WM_INITDIALOG): the object lets go.
        if (m_hWnd && !::IsWindow(m_hWnd))
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd *pParentWnd)
{
    if (IS_INTRESOURCE(lpszTemplateName)) {
        m_lpszTemplateName = lpszTemplateName;
        if (!m_nIDHelp)
            m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    } else {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName;
    }
    m_lpDialogTemplate = nullptr;
    m_hDialogTemplate = nullptr;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    if (!m_pParentWnd)
        m_pParentWnd = AfxGetMainWnd();
    return CreateDlg(m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd *pParentWnd) { return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd *pParentWnd, void *lpDialogInit)
{
    m_lpszTemplateName = nullptr;
    m_lpDialogTemplate = lpDialogTemplate;
    m_hDialogTemplate = nullptr;
    m_lpDialogInit = lpDialogInit;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    if (!m_pParentWnd)
        m_pParentWnd = AfxGetMainWnd();
    return CreateDlg(m_pParentWnd->GetSafeHwnd());
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd *pParentWnd)
{
    m_lpszTemplateName = nullptr;
    m_lpDialogTemplate = nullptr;
    m_hDialogTemplate = hDialogTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    if (!m_pParentWnd)
        m_pParentWnd = AfxGetMainWnd();
    return CreateDlg(m_pParentWnd->GetSafeHwnd());
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd *pParentWnd, void *lpDialogInit)
{
    m_lpszTemplateName = nullptr;
    m_lpDialogTemplate = lpDialogTemplate;
    m_hDialogTemplate = nullptr;
    m_lpDialogInit = lpDialogInit;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd *pParentWnd)
{
    m_lpszTemplateName = nullptr;
    m_lpDialogTemplate = nullptr;
    m_hDialogTemplate = hDialogTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return hDialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
        return -1;  // already showing
    HWND hWndOwner = SafeOwner(m_pParentWnd);
    m_hWndTop = hWndOwner;
    // The owner is disabled from the start, so that nothing reaches it
    // while the dialog initialises.
    const bool enableOwner = hWndOwner && ::IsWindowEnabled(hWndOwner);
    if (enableOwner)
        ::EnableWindow(hWndOwner, FALSE);
    INT_PTR nResult = -1;
    if (CreateDlg(hWndOwner))
        nResult = RunModalLoop();
    // The owner comes back before the dialog goes, so that it takes the activation.
    if (enableOwner && ::IsWindow(hWndOwner)) {
        ::EnableWindow(hWndOwner, TRUE);
        HWND hWndActive = ::GetActiveWindow();
        if (!hWndActive || hWndActive == m_hWnd)
            ::SetActiveWindow(hWndOwner);
    }
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        DestroyWindow();
    }
    m_hWndTop = nullptr;
    return nResult;
}

INT_PTR CDialog::RunModalLoop()
{
    HWND hWnd = m_hWnd;
    // Shown now that it is ready, whatever its initialisation left in the queue.
    if (!::VnGetDialogResult(hWnd, nullptr) && !::IsWindowVisible(hWnd)) {
        ::ShowWindow(hWnd, SW_SHOWNORMAL);
        ::UpdateWindow(hWnd);
    }
    LONG lIdleCount = 0;
    for (;;) {
        INT_PTR nResult;
        if (!::IsWindow(hWnd))
            return -1;
        if (::VnGetDialogResult(hWnd, &nResult))
            return nResult;
        MSG msg;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!(GetStyle() & DS_NOIDLEMSG) && m_hWndTop)
                ::SendMessageW(m_hWndTop, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hWnd));
            ::SendMessageW(hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++);
            if (!::IsWindow(hWnd) || ::VnGetDialogResult(hWnd, nullptr))
                continue;
        }
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            // The program is quitting: the outer loop gets the message again.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return -1;
        }
        if (::CallMsgFilterW(&msg, MSGF_DIALOGBOX))
            continue;
        CWinThread *pThread = AfxGetThread();
        const BOOL handled = pThread ? pThread->PreTranslateMessage(&msg) : CWnd::WalkPreTranslateTree(hWnd, &msg);
        if (!handled) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (msg.message != WM_PAINT && msg.message != WM_TIMER)
            lIdleCount = 0;
    }
}

void CDialog::EndDialog(int nResult)
{
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::PreTranslateMessage(MSG *pMsg)
{
    // Keys go through the dialog manager: tab order, groups, default button.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    return ::IsDialogMessageW(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if ((nCode != static_cast<int>(CN_COMMAND) && nCode != static_cast<int>(CN_UPDATE_COMMAND_UI)) || nID < 0x8000
        || nID >= 0xF000)
        return FALSE;
    CWinThread *pThread = AfxGetThread();
    return pThread && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDialog::PreInitDialog() {}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    CRect before;
    GetWindowRect(&before);
    PreInitDialog();
    const LRESULT result = OnInitDialog();
    // A top-level dialog that neither its template nor its initialisation
    // placed opens centred over its owner, not at the corner of the owner's
    // client area where a template without a position puts it.
    if (!::IsWindow(m_hWnd) || (GetStyle() & (WS_CHILD | WS_VISIBLE | DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)))
        return result;
    CPoint origin(0, 0);
    if (HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER))
        ::ClientToScreen(hWndOwner, &origin);
    CRect after;
    GetWindowRect(&after);
    if (after == before && after.TopLeft() == origin)
        CenterWindow();
    return result;
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM)
{
    if (wParam)
        OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
    return Default();
}

BOOL CDialog::OnInitDialog()
{
    if (m_lpDialogInit)
        ExecuteDlgInit(m_lpDialogInit);
    else if (m_lpszTemplateName)
        ExecuteDlgInit(m_lpszTemplateName);
    UpdateData(FALSE);
    return TRUE;
}

namespace {

// DLGINIT data: records of a control id, a message (the 16-bit list and
// combo box "add string" numbers), a length and that many bytes of 8-bit
// text, up to an id of 0.
constexpr WORD kOldLbAddString = 0x0401;
constexpr WORD kOldCbAddString = 0x0403;
constexpr UINT kLbAddString = 0x0180;
constexpr UINT kCbAddString = 0x0143;

bool ApplyDlgInit(HWND hWnd, const BYTE *data, size_t size)
{
    size_t pos = 0;
    auto word = [&](WORD &value) {
        if (size - pos < 2)
            return false;
        value = static_cast<WORD>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return true;
    };
    for (;;) {
        WORD id, message, lengthLow, lengthHigh;
        if (!word(id))
            return false;
        if (id == 0)
            return true;
        if (!word(message) || !word(lengthLow) || !word(lengthHigh))
            return false;
        const size_t length = lengthLow | static_cast<size_t>(lengthHigh) << 16;
        if (length > size - pos)
            return false;
        const char *text = reinterpret_cast<const char *>(data + pos);
        pos += length;
        const UINT add = message == kOldLbAddString ? kLbAddString : message == kOldCbAddString ? kCbAddString : 0;
        HWND hWndCtrl = ::GetDlgItem(hWnd, id);
        if (!add || !hWndCtrl)
            continue;
        // The text ends at its terminator or at the record's end.
        size_t n = 0;
        while (n < length && text[n])
            ++n;
        CString wide;
        const int chars = ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), nullptr, 0);
        if (chars > 0) {
            ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), wide.GetBufferSetLength(chars), chars);
            wide.ReleaseBuffer(chars);
        }
        ::SendMessageW(hWndCtrl, add, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(wide)));
    }
}

} // namespace

BOOL CDialog::ExecuteDlgInit(LPCTSTR lpszResourceName)
{
    if (!lpszResourceName)
        return TRUE;
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_DLGINIT);
    HRSRC hResource = ::FindResourceW(hInst, lpszResourceName, RT_DLGINIT);
    if (!hResource)
        return TRUE;  // nothing to do
    HGLOBAL hData = ::LoadResource(hInst, hResource);
    const auto *data = hData ? static_cast<const BYTE *>(::LockResource(hData)) : nullptr;
    return data && ApplyDlgInit(m_hWnd, data, ::SizeofResource(hInst, hResource));
}

BOOL CDialog::ExecuteDlgInit(LPVOID lpResource)
{
    // Data in memory has no size: its terminating record says where it ends.
    return !lpResource || ApplyDlgInit(m_hWnd, static_cast<const BYTE *>(lpResource), 0x100000);
}

void CDialog::OnSetFont(CFont *) {}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
        return TRUE;
    } catch (CUserException *e) {
        // The user was told already, and the focus is on the control.
        e->Delete();
    } catch (CException *e) {
        e->ReportError(MB_ICONEXCLAMATION, AFX_IDP_INTERNAL_FAILURE);
        e->Delete();
    }
    return FALSE;
}

void CWnd::DoDataExchange(CDataExchange *) {}

void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }

void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd *pWndCtrl)
{
    if (pWndCtrl && pWndCtrl->m_hWnd)
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

void CDialog::SetDefID(UINT nID) { ::SendMessageW(m_hWnd, DM_SETDEFID, nID, 0); }

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

int CWnd::GetDlgItemText(int nID, CString &rString) const
{
    rString.Empty();
    HWND hWnd = ::GetDlgItem(m_hWnd, nID);
    if (!hWnd)
        return 0;
    const int nLen = ::GetWindowTextLengthW(hWnd);
    ::GetWindowTextW(hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
    rString.ReleaseBuffer();
    return rString.GetLength();
}

void CWnd::SetFont(CFont *pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw);
}

CFont *CWnd::GetFont() const
{
    HFONT hFont = GetFontHandle();
    return hFont ? CFont::FromHandle(hFont) : nullptr;
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    for (int nID = nIDFirstButton; nID <= nIDLastButton; ++nID)
        if (IsDlgButtonChecked(nID))
            return nID;
    return 0;
}

// ---------------------------------------------------------------------------
// Controls in place of placeholders

BOOL AFXAPI AfxGetPlaceholderRect(CWnd *pParent, UINT nIDPlaceholder, LPRECT lpRect)
{
    HWND hWndPlaceholder = pParent ? ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nIDPlaceholder)) : nullptr;
    if (!hWndPlaceholder || !lpRect)
        return FALSE;
    ::GetWindowRect(hWndPlaceholder, lpRect);
    ::MapWindowPoints(nullptr, pParent->m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
    return TRUE;
}

BOOL AFXAPI AfxCreateInPlaceOf(CWnd &control, CWnd *pParent, UINT nIDPlaceholder, LPCTSTR lpszClassName,
                               DWORD dwStyle, DWORD dwExStyle, LPCTSTR lpszWindowName)
{
    CRect rect;
    if (!AfxGetPlaceholderRect(pParent, nIDPlaceholder, &rect))
        return FALSE;
    HWND hWndPlaceholder = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nIDPlaceholder));
    // The placeholder's id moves to the control, so the placeholder gives
    // it up first.
    ::SetWindowLongPtrW(hWndPlaceholder, GWLP_ID, 0xFFFF);
    if (!control.CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParent, nIDPlaceholder)) {
        ::SetWindowLongPtrW(hWndPlaceholder, GWLP_ID, static_cast<LONG_PTR>(nIDPlaceholder));
        return FALSE;
    }
    // Its place in the tab order and its font are the placeholder's.
    ::SetWindowPos(control.m_hWnd, hWndPlaceholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (HFONT hFont = reinterpret_cast<HFONT>(::SendMessageW(hWndPlaceholder, WM_GETFONT, 0, 0)))
        control.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    ::DestroyWindow(hWndPlaceholder);
    return TRUE;
}
