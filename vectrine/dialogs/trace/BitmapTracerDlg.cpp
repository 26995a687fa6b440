/*
 * Runs the trace dialog: two previews side by side, a settings panel as a child window, and a zoom
 * and a pan tool that work on both previews. The panel passes its buttons on to the dialog as
 * WM_COMMAND, and Trace then reads the panel, traces a copy of the picture and shows the outcome.
 * Each run yields two metafiles, one for the preview and one kept in m_result until TakeResult
 * hands it out or the dialog deletes it. The picture has to be set before DoModal, because
 * OnInitDialog builds the first preview and the default settings from it.
 */
#include "dialogs/trace/BitmapTracerDlg.h"

#include "Vectrine/PictureDialogsRes.h"
#include "dialogs/trace/BitmapTracer.h"
#include "importexport/export/GdiImage.h"
#include "importexport/export/LeadToolsImage.h"
#include "model/pictures/Metafile.h"
#include "model/units/Measure.h"
#include "tools/place/Placeable.h"
#include "view/VectrineView.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 10;
constexpr int kMinWidth = 500;
constexpr int kMinHeight = 250;

} // namespace

void CControlPanelDlg::SetDefaults(int width, int height)
{
    // Both defaults grow with the longer side, held between 50 and 1000 pixels. For 525 pixels e
    // is 0.5, which gives a smoothness of 1 + 2 = 3 and a tolerance of 20 + 8 = 28.
    const int longer = std::clamp(std::max(width, height), 50, 1000);
    const double e = (longer - 50) / 950.0;
    m_nSmoothness = 1 + static_cast<int>(std::floor(3 * e + 0.5));
    m_nTolerance = 20 + static_cast<int>(std::floor(15 * e + 0.5));
    // Before the panel has a window the values are only stored; there are no controls to write to.
    if (m_hWnd != nullptr)
        UpdateData(FALSE);
}

void CControlPanelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    m_smoothnessEdit.DDX_Int(pDX, IDC_TRACE_SMOOTHNESS, m_nSmoothness, kUnitPlainInteger);
    m_smoothnessEdit.DDV_MinMax(pDX, m_nSmoothness, 0, 25);
    m_toleranceEdit.DDX_Int(pDX, IDC_TRACE_TOLERANCE, m_nTolerance, kUnitPlainInteger);
    m_toleranceEdit.DDV_MinMax(pDX, m_nTolerance, 0, 255);
}

// The panel is modeless, so the base class's OnOK would only hide it. Enter and Escape pressed in
// it are meant for the dialog around it.
void CControlPanelDlg::OnOK() { GetParent()->SendMessage(WM_COMMAND, IDOK, 0); }

void CControlPanelDlg::OnCancel() { GetParent()->SendMessage(WM_COMMAND, IDCANCEL, 0); }

BOOL CControlPanelDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_TRACE_RUN && HIWORD(wParam) == BN_CLICKED) {
        GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRACE_RUN, BN_CLICKED), 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BEGIN_MESSAGE_MAP(CBitmapTracerDlg, CAnsweredDialog)
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CBitmapTracerDlg::CBitmapTracerDlg(CWnd* pParent) : CAnsweredDialog(IDD_AUTOTRACE, pParent) {}

CBitmapTracerDlg::~CBitmapTracerDlg()
{
    if (m_result != nullptr)
        ::DeleteMetaFile(m_result);
}

// The caller owns the handle from here on: clearing the member keeps the destructor from deleting
// it.
HMETAFILE CBitmapTracerDlg::TakeResult()
{
    HMETAFILE result = m_result;
    m_result = nullptr;
    return result;
}

int CBitmapTracerDlg::FilterSize(int smoothness, int width, int height)
{
    // The smoothness is a percentage of the shorter side: 3 for 640 x 480 gives 14.4, rounded to
    // 14. A smoothness of 0 still gives the smallest filter, 1.
    const double size = smoothness * 0.01 * std::min(width, height);
    return std::max(1, static_cast<int>(std::floor(size + 0.5)));
}

BOOL CBitmapTracerDlg::OnInitDialog()
{
    // The previews come first, since the image and both tools refer to them, and the panel has to
    // exist before its defaults are shown.
    m_picturePreview.Create(this, IDC_TRACE_PICTURE);
    m_resultPreview.Create(this, IDC_TRACE_RESULT);
    if (m_pPicture != nullptr) {
        m_pictureImage.reset(new CLeadToolsImage(new QuarnGDI::CLtBitmap(*m_pPicture)));
        m_picturePreview.SetImage(m_pictureImage.get(), false);
    }
    m_pActive = &m_picturePreview;
    m_zoom = std::make_unique<CTracerZoomTool>(m_picturePreview, m_resultPreview);
    m_pan = std::make_unique<CTracerPanTool>(m_picturePreview, m_resultPreview);
    m_panel.Create(IDD_AUTOTRACE_PANEL, this);
    if (m_pPicture != nullptr)
        m_panel.SetDefaults(m_pPicture->Width(), m_pPicture->Height());
    m_panel.UpdateData(FALSE);
    m_panel.ShowWindow(SW_SHOW);
    CRect client;
    GetClientRect(&client);
    // Size messages that came before the panel and the previews existed had no effect in Layout,
    // so the first arrangement is made here.
    Layout(client.Width(), client.Height());
    if (CWnd* pPan = GetDlgItem(IDC_TRACE_PAN))
        pPan->EnableWindow(TRUE);
    CAnsweredDialog::OnInitDialog();
    return TRUE;
}

void CBitmapTracerDlg::OnCancel()
{
    if (m_result != nullptr)
        ::DeleteMetaFile(m_result);
    // Cleared so that the destructor does not delete the same metafile again.
    m_result = nullptr;
    CAnsweredDialog::OnCancel();
}

void CBitmapTracerDlg::ChooseTool(int kind)
{
    // The cast gives both branches a common type; pointers to two sibling classes would not
    // convert to each other.
    m_pTool = kind == 1 ? static_cast<CTracerTool*>(m_zoom.get()) : m_pan.get();
    m_picturePreview.SetTool(m_pTool);
    m_resultPreview.SetTool(m_pTool);
    m_pTool->SetActive(m_pActive);
}

BOOL CBitmapTracerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_TRACE_ZOOM: ChooseTool(1); return TRUE;
    case IDC_TRACE_PAN: ChooseTool(2); return TRUE;
    case IDC_TRACE_PICTURE:
    case IDC_TRACE_RESULT:
        // The active preview is remembered even when no tool is chosen yet, and ChooseTool passes
        // it on later.
        m_pActive = LOWORD(wParam) == IDC_TRACE_PICTURE ? &m_picturePreview : &m_resultPreview;
        if (m_pTool != nullptr)
            m_pTool->SetActive(m_pActive);
        return TRUE;
    case IDC_TRACE_RUN: Trace(); return TRUE;
    default: return CAnsweredDialog::OnCommand(wParam, lParam);
    }
}

bool CBitmapTracerDlg::Trace()
{
    if (m_pPicture == nullptr || !m_pPicture->IsValid())
        return false;
    CWaitCursor wait;
    // A number out of range makes the exchange fail. Like the other early returns, this leaves the
    // previous result and its preview in place.
    if (!m_panel.UpdateData(TRUE))
        return false;
    const int width = m_pPicture->Width(), height = m_pPicture->Height();
    // The tracer filters its picture in place: it gets a copy.
    IMGBITMAPHANDLE copy;
    ImgInitBitmapHandle(&copy);
    if (ImgCreateBitmap(&copy, width, height, 32) != IMG_SUCCESS)
        return false;
    // The order has to agree with the bytes written below: the ARGB value 0x80FF4020 is stored as
    // 20, 40, FF, 80, that is blue, green, red, alpha.
    copy.Order = IMG_ORDER_BGR;
    for (int y = 0; y < height; ++y) {
        BYTE* row = ImgGetRow(&copy, y);
        for (int x = 0; x < width; ++x) {
            const DWORD argb = m_pPicture->GetPixel(x, y);
            row[x * 4 + 0] = BYTE(argb);
            row[x * 4 + 1] = BYTE(argb >> 8);
            row[x * 4 + 2] = BYTE(argb >> 16);
            row[x * 4 + 3] = BYTE(argb >> 24);
        }
    }
    CBitmapTracer tracer(FilterSize(m_panel.m_nSmoothness, width, height), m_panel.m_nTolerance);
    HMETAFILE traced = tracer.Trace(copy, GetDlgItem(IDC_TRACE_PROGRESS)->GetSafeHwnd());
    // The metafile and the tracer's shapes do not refer to the bitmap, so it can go as soon as the
    // trace is done.
    ImgFreeBitmap(&copy);
    if (m_result != nullptr)
        ::DeleteMetaFile(m_result);
    // The copy is made while the traced handle is still at hand; that handle goes to the preview's
    // metafile below, and the two are then independent.
    m_result = ::CopyMetaFileW(traced, nullptr);
    // The preview lets go of the old image before the reset below destroys it.
    m_resultPreview.SetImage(nullptr, false);
    auto* pMetafile = new CMetafile;
    const RECT frame { 0, 0, width, height };
    pMetafile->Attach(traced, &frame, 96);
    m_resultImage.reset(new CGdiImage(pMetafile, CRect(0, 0, width, height)));
    m_resultPreview.SetImage(m_resultImage.get(), false);
    m_nPolygons = tracer.GetPolygonCount();
    m_panel.SetDlgItemInt(IDC_TRACE_POLYGONS, m_nPolygons, TRUE);
    m_resultPreview.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    if (CWnd* pPan = GetDlgItem(IDC_TRACE_PAN))
        pPan->EnableWindow(TRUE);
    return true;
}

void CBitmapTracerDlg::OnGetMinMaxInfo(MINMAXINFO* pInfo)
{
    CAnsweredDialog::OnGetMinMaxInfo(pInfo);
    // Set after the base class has run, so that this minimum is the one that holds.
    pInfo->ptMinTrackSize = CPoint(kMinWidth, kMinHeight);
}

void CBitmapTracerDlg::OnSize(UINT type, int cx, int cy)
{
    CAnsweredDialog::OnSize(type, cx, cy);
    Layout(cx, cy);
}

void CBitmapTracerDlg::Layout(int width, int height)
{
    // The dialog gets size messages while its children are still being created; all three windows
    // are needed for the sums below.
    if (m_panel.m_hWnd == nullptr || m_picturePreview.m_hWnd == nullptr || m_resultPreview.m_hWnd == nullptr)
        return;
    CRect panel;
    m_panel.GetWindowRect(&panel);
    // Only the panel's width is used, so its screen coordinates need no conversion, unlike the
    // rectangles of the buttons below.
    const int panelLeft = width - panel.Width() - kMargin;
    m_panel.SetWindowPos(nullptr, panelLeft, kMargin, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The tool buttons sit 10 pixels above the bottom; the progress bar
    // moves with them.
    CWnd* pZoom = GetDlgItem(IDC_TRACE_ZOOM);
    CWnd* pPan = GetDlgItem(IDC_TRACE_PAN);
    CWnd* pProgress = GetDlgItem(IDC_TRACE_PROGRESS);
    CRect zoom, pan, progress;
    pZoom->GetWindowRect(&zoom);
    ScreenToClient(&zoom);
    pPan->GetWindowRect(&pan);
    ScreenToClient(&pan);
    pProgress->GetWindowRect(&progress);
    ScreenToClient(&progress);
    // One shift, measured from the zoom button, is applied to all three controls, which keeps
    // their positions relative to each other.
    const int dy = height - kMargin - zoom.bottom;
    zoom.OffsetRect(0, dy);
    pan.OffsetRect(0, dy);
    progress.OffsetRect(0, dy);
    pZoom->MoveWindow(zoom);
    pPan->MoveWindow(pan);
    const int bandLeft = kMargin, bandRight = panelLeft - 5;
    const int bandTop = kMargin, bandBottom = zoom.top - kMargin;
    // The previews share the band left of the panel with 10 pixels between them: with the panel at
    // 340 the band runs from 10 to 335, the middle is 172, and the previews take 10 to 167 and 177
    // to 335.
    const int middle = (bandLeft + bandRight) / 2;
    m_picturePreview.MoveWindow(CRect(bandLeft, bandTop, middle - 5, bandBottom));
    m_resultPreview.MoveWindow(CRect(middle + 5, bandTop, bandRight, bandBottom));
    // The progress bar keeps its left edge and stretches to the end of the previews.
    progress.right = bandRight;
    pProgress->MoveWindow(progress);
}

bool CBitmapTracerDlg::TraceAndPlace(CVectrineView* pView, const QuarnGDI::CLtBitmap& picture, UINT command)
{
    CBitmapTracerDlg dialog(pView);
    // The dialog keeps only the address, so the picture has to outlive it.
    dialog.SetPicture(&picture);
    if (dialog.DoModal() != IDOK)
        return false;
    HMETAFILE traced = dialog.TakeResult();
    // OK without a successful run leaves no metafile, and nothing is placed.
    if (traced == nullptr)
        return false;
    const int width = picture.Width(), height = picture.Height();
    auto* pMetafile = new CMetafile;
    const RECT frame { 0, 0, width, height };
    // The frame is in pixels, while the size passed on is scaled by 72000 / 96: a width of 480
    // pixels becomes 360000.
    pMetafile->Attach(traced, &frame, 96);
    return BeginPlace(pView, new CPlaceableGdiFile(pMetafile), MulDiv(width, 72000, 96), MulDiv(height, 72000, 96),
                      command);
}
