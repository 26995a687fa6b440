#include "AVUI/CaptureDialog.h"

#include "AVUI/CaptureCDTab.h"
#include "AVUI/CaptureOptionPages.h"
#include "AVUI/Module.h"
#include "export/capture/CaptureManager.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include "CapturePagesRes.h"
#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

namespace {

// Posted once the sheet runs, so that the page shown first builds its
// graph only when the sheet can be seen.
constexpr UINT WM_AVUI_SHEET_SHOWN = WM_APP + 0x5EC;
constexpr UINT kApplyNow = 0x3021;

} // namespace

// ---------------------------------------------------------------------------
// The sheet

BEGIN_MESSAGE_MAP(CCaptureDlg, CPropertySheet)
    ON_MESSAGE(WM_AVUI_SHEET_SHOWN, &CCaptureDlg::OnSheetShown)
END_MESSAGE_MAP()

CCaptureDlg::CCaptureDlg(const wchar_t* caption, UINT, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage)
{
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    CResourceScope scope;
    m_closeText = ResourceString(IDS_AVUI_CLOSE);
}

INT_PTR CCaptureDlg::DoModal()
{
    CResourceScope scope;
    return CPropertySheet::DoModal();
}

BOOL CCaptureDlg::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    for (UINT hidden : { static_cast<UINT>(IDCANCEL), kApplyNow, static_cast<UINT>(IDHELP) })
        if (CWnd* button = GetDlgItem(hidden))
            button->ShowWindow(SW_HIDE);
    if (CWnd* close = GetDlgItem(IDOK))
        close->SetWindowText(m_closeText);
    PostMessage(WM_AVUI_SHEET_SHOWN);
    return result;
}

BOOL CCaptureDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The desktop asks the window in front, the sheet, whether a disc just
    // put in may start AutoPlay: the page showing answers (1 keeps it from
    // starting, as the audio-CD tab does).
    if (message != 0 && message == CDisableAutoRun::m_nMessage) {
        CPropertyPage* page = GetActivePage();
        const LRESULT answer = page && page->GetSafeHwnd() ? page->SendMessage(message, wParam, lParam) : 0;
        if (result)
            *result = answer;
        return TRUE;
    }
    return CPropertySheet::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CCaptureDlg::OnSheetShown(WPARAM, LPARAM)
{
    if (auto* page = dynamic_cast<CGraphOptionsPropPage*>(GetActivePage()))
        page->OnPropSheetVisible();
    return 0;
}

// ---------------------------------------------------------------------------
// A host's own tab

CCaptureTabDialog::CCaptureTabDialog(CCapturedMediaList* media, UINT dialogId)
    : CGraphOptionsPropPage(dialogId), m_media(media)
{
}

// ---------------------------------------------------------------------------
// The video capture tab

BEGIN_MESSAGE_MAP(CCaptureVideoTabDialog, CCaptureAVTabDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CCaptureVideoTabDialog::CCaptureVideoTabDialog(CCaptureTabDialogPersist* persist, CCapturedMediaList* media)
    : CCaptureAVTabDialog(persist, media, IDD_AVUI_CAPTURE_VIDEO_TAB), m_dropped(m_manager.Get()),
      m_deviceControls(std::make_unique<CExtDeviceVideoControls>())
{
}

CCaptureVideoTabDialog::~CCaptureVideoTabDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
    m_deviceControls.reset();
}

void CCaptureVideoTabDialog::InitFileTypes()
{
    Kernel::CPtr<CCaptureOptionPages> avi(new CAviCaptureOptionPages(m_manager.Get()));
    avi->BuildPages();
    AddFileType(avi.Get());
    Kernel::CPtr<CCaptureOptionPages> wav(new CWavCaptureOptionPages(m_manager.Get()));
    wav->BuildPages();
    AddFileType(wav.Get());
}

BOOL CCaptureVideoTabDialog::OnInitDialog()
{
    const BOOL result = CCaptureAVTabDialog::OnInitDialog();
    m_monitor.Create(WS_CHILD | WS_VISIBLE, IDC_AVUI_CAP_MONITOR, this, nullptr);
    m_refresh.SetVideoWnd(&m_monitor);
    const CRect rect = DestroyStaticAndGetRect(this, IDC_AVUI_CAP_DROPPED);
    m_dropped.Create(WS_CHILD | WS_VISIBLE, rect, this, IDC_AVUI_CAP_DROPPED, 512);
    m_deviceControls->Create(IDC_AVUI_CAP_DEVICE_CONTROLS, this, nullptr, true);
    return result;
}

BOOL CCaptureVideoTabDialog::OnSetActive()
{
    if (!CCaptureAVTabDialog::OnSetActive())
        return FALSE;
    m_refresh.UpdateVideoWnd();
    return TRUE;
}

void CCaptureVideoTabDialog::OnPaint()
{
    CCaptureAVTabDialog::OnPaint();
    m_refresh.OnPaint();
}

void CCaptureVideoTabDialog::OnGraphBuilt(long hr)
{
    CCaptureAVTabDialog::OnGraphBuilt(hr);
    if (hr < 0)
        return;
    CExportOptions* options = m_manager->GetCaptureOptions();
    double ratio = 1.0;
    if (!options || options->Get(GO_PixelAspectRatio, ratio) < 0)
        ratio = 1.0;
    if (m_monitor.GetSafeHwnd()) {
        if (QuarnAV::CVideoSurface* surface = m_manager->GetVideoSurface())
            m_monitor.SetVideoSurface(new CEngineVideoSurface(surface), ratio);
    }
    if (m_deviceControls->GetSafeHwnd())
        m_deviceControls->SetExtDeviceObserver(m_manager.Get(), options);
}

void CCaptureVideoTabDialog::OnPreDestroyGraph()
{
    if (m_deviceControls->GetSafeHwnd())
        m_deviceControls->SetExtDeviceObserver(nullptr, nullptr);
    if (m_monitor.GetSafeHwnd())
        m_monitor.ReleaseVideoSurface();
    CCaptureAVTabDialog::OnPreDestroyGraph();
}

void CCaptureVideoTabDialog::OnStartCapture()
{
    m_dropped.OnStartCapture();
    m_deviceControls->OnStartCapture();
}

void CCaptureVideoTabDialog::OnStopCapture()
{
    m_deviceControls->OnStopCapture();
}

} // namespace QuarnAV::UI
