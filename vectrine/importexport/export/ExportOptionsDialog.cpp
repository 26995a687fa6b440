/*
 * Runs the export settings dialog: option pages beside one, two or four previews, each slot with
 * its own settings record and rendered image. The pages edit the record of the current slot, while
 * m_options remembers settings by filter index, so a format gets its settings back when it is
 * chosen again. RenderPreview turns a record into a measured image; CopyPreview fills another slot
 * without rendering. Playback on the animation page is stopped before a render, a change of slot
 * or the end of the dialog. OK and Export save the current slot's record and apply the timing
 * edits, whereas Cancel just restores the fill bands preference.
 */
#include "importexport/export/ExportOptionsDialog.h"

#include "Vectrine/ExportRes.h"
#include "importexport/FilterRegistry.h"
#include "importexport/VectrineDataSource.h"
#include "importexport/export/ExportAnimationPage.h"
#include "importexport/export/ExportOptionsList.h"
#include "importexport/export/ExportOptionsPage.h"
#include "importexport/export/ExportPreviewWnd.h"
#include "importexport/export/ExportSizePage.h"
#include "importexport/export/GdiImage.h"
#include "importexport/export/LeadToolsImage.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/pictures/GdiFile.h"
#include "model/pictures/QGdiBitmapFile.h"
#include "model/settings/Preferences.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <algorithm>

namespace {

// One answer is shared by every dialog of this class. It stays in force until it is replaced, and
// an empty one means the dialog runs normally.
CExportOptionsDialog::Answer& TestAnswer()
{
    static CExportOptionsDialog::Answer answer;
    return answer;
}

constexpr int kMacPaint = 51;


} // namespace

BEGIN_MESSAGE_MAP(CExportOptionsDialog, CDialog)
    ON_COMMAND(IDC_EXPORT_ONE, &CExportOptionsDialog::ShowOnePreview)
    ON_COMMAND(IDC_EXPORT_TWO, &CExportOptionsDialog::ShowTwoPreviews)
    ON_COMMAND(IDC_EXPORT_FOUR, &CExportOptionsDialog::ShowFourPreviews)
    ON_COMMAND(IDC_EXPORT_ZOOM_IN, &CExportOptionsDialog::ZoomIn)
    ON_COMMAND(IDC_EXPORT_ZOOM_OUT, &CExportOptionsDialog::ZoomOut)
    ON_COMMAND(IDC_EXPORT_EXPORT, &CExportOptionsDialog::OnExport)
    ON_WM_DESTROY()
    ON_COMMAND(IDHELP, &CExportOptionsDialog::OnHelp)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CExportOptionsDialog::SetTestAnswer(Answer answer) { TestAnswer() = std::move(answer); }

CExportOptionsDialog::CExportOptionsDialog(CExportOptions& options, CWnd* pParent, CVectrineDoc* pDoc,
                                           bool exportMode, int spreadIndex)
    : CDialog(IDD_EXPORT_OPTIMIZER, pParent), m_caller(options), m_pDoc(pDoc), m_exportMode(exportMode),
      m_spread(spreadIndex)
{
    // The settings for each filter are prepared first, because the caller's filter index then
    // picks its starting record from them. An index out of range leaves the caller's own options
    // as the start.
    if (m_pDoc != nullptr)
        m_options = PrepareExportOptions(*m_pDoc, m_spread);
    if (options.m_nFilterIndex >= 0 && options.m_nFilterIndex < int(m_options.size()))
        m_caller = m_options[static_cast<size_t>(options.m_nFilterIndex)];
    // Every slot starts from the same record. The pages get a pointer into m_work, not a copy, so
    // their edits land directly in the slot's record.
    m_work.fill(m_caller);
    m_pFormatPage = std::make_unique<CExportOptionsPage>(*this, &m_work[0]);
    m_pSizePage = std::make_unique<CExportSizePage>(*this, &m_work[0]);
    if (m_pDoc != nullptr && m_pDoc->IsAnimation())
        m_pAnimationPage = std::make_unique<CExportAnimationPage>(*this, &m_work[0]);
    m_metafileBounds = CRect(0, 0, m_caller.m_nWidth, m_caller.m_nHeight);
    // Remembered so that OnCancel can put the preference back.
    m_fillBands = CPreferences::Files().GetFillBands();
    for (int i = 0; i < kSlots; ++i)
        m_previews[static_cast<size_t>(i)] = std::make_unique<CExportPreviewWnd>(*this, i);
}

CExportOptionsDialog::~CExportOptionsDialog() = default;

// With a test answer set, the dialog is created modeless and the answer decides the result. A
// failed creation returns -1, as a modal dialog's would.
INT_PTR CExportOptionsDialog::DoModal()
{
    if (!TestAnswer())
        return CDialog::DoModal();
    // Shown without a loop of its own; the answer drives it and says how
    // it ended.
    if (!Create(IDD_EXPORT_OPTIMIZER, m_pParentWnd))
        return -1;
    ShowWindow(SW_SHOW);
    const INT_PTR result = TestAnswer()(*this);
    // EndDialog merely hides a dialog that has no modal loop, so the window has to be destroyed
    // here unless the answer already did so.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    return result;
}

BOOL CExportOptionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The pages' sheet goes where the placeholder is, and the previews'
    // square beside it is as high as the sheet.
    CRect place;
    GetDlgItem(IDC_EXPORT_SHEET_PLACE)->GetWindowRect(&place);
    ScreenToClient(&place);
    m_margin = place.left;
    m_pSheet = std::make_unique<CPropertySheet>(L"");
    m_pSheet->AddPage(m_pFormatPage.get());
    m_pSheet->AddPage(m_pSizePage.get());
    if (m_pAnimationPage)
        m_pSheet->AddPage(m_pAnimationPage.get());
    // WS_EX_CONTROLPARENT lets the Tab key move from the dialog into the controls of the child
    // sheet.
    m_pSheet->Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
    CRect sheet;
    m_pSheet->GetWindowRect(&sheet);
    ScreenToClient(&sheet);
    m_pSheet->SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The rectangle is shifted by the same amount as the window, since the layout below measures
    // from it.
    sheet.OffsetRect(place.left - sheet.left, place.top - sheet.top);
    m_side = sheet.Height() + 2;
    // The previews' origin lies one caption height below the sheet's top, leaving room for the
    // file size text above the square.
    m_origin = CPoint(sheet.right + m_margin, sheet.top + kCaptionHeight);
    // Captions and previews are created hidden at full size; the Show methods place them and make
    // them visible.
    for (int i = 0; i < kSlots; ++i) {
        const CRect rect(m_origin, CSize(m_side, m_side));
        m_captions[static_cast<size_t>(i)].Create(L"STATIC", L"File size: ???", WS_CHILD | SS_LEFTNOWORDWRAP,
                                                  CRect(rect.left, rect.top - kCaptionHeight, rect.right, rect.top),
                                                  this, static_cast<UINT>(IDC_EXPORT_CAPTION_FIRST + i));
        m_captions[static_cast<size_t>(i)].SetFont(GetFont());
        m_previews[static_cast<size_t>(i)]->Create(this, rect, static_cast<UINT>(IDC_EXPORT_PREVIEW_FIRST + i));
        m_previews[static_cast<size_t>(i)]->ShowWindow(SW_HIDE);
    }
    SetButtonPictures();
    // The button row under both.
    const int rowTop = m_origin.y + m_side + m_margin;
    const int right = m_origin.x + m_side;
    CRect button;
    GetDlgItem(IDOK)->GetWindowRect(&button);
    const int buttonWidth = button.Width();
    const int buttonHeight = button.Height();
    int x = m_margin;
    for (int id : { IDC_EXPORT_ONE, IDC_EXPORT_TWO, IDC_EXPORT_FOUR, IDC_EXPORT_ZOOM_OUT, IDC_EXPORT_ZOOM_TEXT,
                    IDC_EXPORT_ZOOM_IN }) {
        CWnd* pItem = GetDlgItem(id);
        CRect r;
        pItem->GetWindowRect(&r);
        // Items of different heights are centred on the button row. A 13 pixel text beside 23
        // pixel buttons starts 5 pixels lower.
        const int top = rowTop + (buttonHeight - r.Height()) / 2;
        pItem->SetWindowPos(nullptr, x, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        x += r.Width() + 2;
    }
    // Placed from the right edge leftwards, so Help ends up outermost. Export comes last in the
    // list, which is why hiding it leaves no gap.
    int xr = right;
    for (int id : { IDHELP, IDCANCEL, IDOK, IDC_EXPORT_EXPORT }) {
        if (id == IDC_EXPORT_EXPORT && !m_exportMode) {
            GetDlgItem(id)->ShowWindow(SW_HIDE);
            continue;
        }
        xr -= buttonWidth;
        GetDlgItem(id)->SetWindowPos(nullptr, xr, rowTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        xr -= m_margin;
    }
    // When Export is offered, IDOK keeps the settings and leaves without exporting, hence the
    // other text.
    if (m_exportMode)
        SetDlgItemText(IDOK, L"Close");
    // The layout above is in client coordinates, so the caption and borders are added to get the
    // window's outer size.
    CRect frame(0, 0, right + m_margin, rowTop + buttonHeight + m_margin);
    ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();

    // One render serves every slot, as they all hold the same record at this point. It has to come
    // before the copies, which clone its image.
    RenderPreview(0, true);
    for (int i = 1; i < kSlots; ++i)
        CopyPreview(i, 0);
    m_previews[0]->SetCurrent(true);
    // Set before ShowOnePreview, which passes m_zoom on to the preview it places and to the zoom
    // buttons.
    m_zoom = FittingZoom(m_work[0].m_nWidth, m_work[0].m_nHeight, m_side, m_side);
    ShowOnePreview();
    return TRUE;
}

void CExportOptionsDialog::SetButtonPictures()
{
    // Both strips are masked with magenta; the buttons keep their texts for their access keys.
    constexpr COLORREF kMask = RGB(255, 0, 255);
    const bool views = m_viewImages.Create(IDB_EXPORT_VIEWS, 18, 0, kMask) != FALSE;
    const bool zoom = m_zoomImages.Create(IDB_EXPORT_ZOOM, 19, 0, kMask) != FALSE;
    // A strip that fails to load gives a null list, and its buttons then keep their plain texts.
    const struct {
        int id;
        CImageList* pList;
        int image;
    } buttons[] = { { IDC_EXPORT_ONE, views ? &m_viewImages : nullptr, 0 },
                    { IDC_EXPORT_TWO, views ? &m_viewImages : nullptr, 1 },
                    { IDC_EXPORT_FOUR, views ? &m_viewImages : nullptr, 2 },
                    { IDC_EXPORT_ZOOM_OUT, zoom ? &m_zoomImages : nullptr, 1 },
                    { IDC_EXPORT_ZOOM_IN, zoom ? &m_zoomImages : nullptr, 0 } };
    for (const auto& button : buttons) {
        CWnd* pButton = GetDlgItem(button.id);
        if (pButton == nullptr || button.pList == nullptr)
            continue;
        if (HICON icon = button.pList->ExtractIcon(button.image)) {
            // ExtractIcon makes a new icon and BM_SETIMAGE does not take it over, so each is kept
            // here for OnDestroy to free.
            m_buttonIcons.push_back(icon);
            pButton->SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        }
    }
}

// The icons are destroyed after the base class call and the list is emptied, so a second window
// made from the same object starts with none.
void CExportOptionsDialog::OnDestroy()
{
    CDialog::OnDestroy();
    for (HICON icon : m_buttonIcons)
        ::DestroyIcon(icon);
    m_buttonIcons.clear();
}

int CExportOptionsDialog::FittingZoom(int pixelWidth, int pixelHeight, int previewWidth, int previewHeight)
{
    if (pixelWidth <= previewWidth || pixelHeight <= previewHeight)
        return 1000;
    // Zooms are in thousandths, 1000 being 1:1. The steps try 1:2, 1:3 and so on to 1:15. A
    // picture of 1200 by 900 in a square of 400 fails at 500, which gives 600, and fits at 333,
    // which gives 399 by 299.
    for (int step = 2000; step <= 15000; step += 1000) {
        const int zoom = 1000000 / step;
        if (static_cast<long long>(pixelWidth) * zoom / 1000 < previewWidth &&
            static_cast<long long>(pixelHeight) * zoom / 1000 < previewHeight)
            return zoom;
    }
    // The same value as the last step, 1:15, used for pictures too large even for that.
    return 66;
}

// Above 1:1 the step goes to the next whole multiple, so 2000 becomes 3000, up to kMaxZoom. Below
// it the divisor drops by one: 333 has divisor 3 and becomes 500, and 66 has divisor 15 and
// becomes 71.
int CExportOptionsDialog::ZoomInStep(int zoom)
{
    if (zoom > 1000)
        return std::min((zoom / 1000 + 1) * 1000, kMaxZoom);
    if (zoom == 1000)
        return 2000;
    if (zoom == 500)
        return 1000;
    // Integer division recovers the divisor from the truncated zoom; 1000 / 333 is 3. The lower
    // bound of 1 keeps a zoom of 0 from dividing by zero.
    const int n = 1000 / std::max(zoom, 1);
    return n <= 2 ? 1000 : 1000000 / ((n - 1) * 1000);
}

// The reverse of ZoomInStep: 3000 becomes 2000, 1000 becomes 500, and 500 with divisor 2 becomes
// 333. The result never falls below kMinZoom.
int CExportOptionsDialog::ZoomOutStep(int zoom)
{
    if (zoom == 2000 || (zoom > 1000 && zoom < 2000))
        return 1000;
    if (zoom > 2000)
        return (zoom / 1000 - 1) * 1000;
    if (zoom == 1000)
        return 500;
    return std::max(1000000 / ((1000 / std::max(zoom, 1) + 1) * 1000), kMinZoom);
}

// Shows the zoom as a ratio of whole numbers, so 3000 reads 3:1 and 333 reads 1:3.
CString CExportOptionsDialog::ZoomText(int zoom)
{
    CString text;
    if (zoom >= 1000)
        text.Format(L"%d:1", zoom / 1000);
    else
        text.Format(L"1:%d", 1000 / std::max(zoom, 1));
    return text;
}

// Units are binary: 1536 bytes show as 1.5 KB. Zero or less means that no size was measured, not
// that the file is empty.
CString CExportOptionsDialog::SizeText(LONGLONG bytes)
{
    CString text;
    if (bytes >= 1048576)
        text.Format(L"%5.1f MB", double(bytes) / 1048576.0);
    else if (bytes >= 1024)
        text.Format(L"%5.1f KB", double(bytes) / 1024.0);
    else if (bytes < 1)
        text = L"size unknown";
    else
        text.Format(L"%5d bytes", static_cast<int>(bytes));
    return text;
}

// The frame number is left out when it is negative, as ChangeFormat sets it without an animation
// page. A slot without an image passes 0 and so reads "size unknown".
CString CExportOptionsDialog::Caption(int slot) const
{
    const CExportOptions& record = m_work[static_cast<size_t>(slot)];
    const CFilter* pFilter = ExportFilterAt(record.m_nFilterIndex);
    CString caption = pFilter != nullptr ? pFilter->GetDisplayName() : CString();
    if (record.m_nFrame >= 0) {
        CString frame;
        frame.Format(L", frame %d", record.m_nFrame);
        caption += frame;
    }
    const CPreviewImage* pImage = m_images[static_cast<size_t>(slot)].get();
    caption += L": " + SizeText(pImage != nullptr ? pImage->GetFileSize() : 0);
    return caption;
}

void CExportOptionsDialog::UpdateCaption(int slot)
{
    CWnd& caption = m_captions[static_cast<size_t>(slot)];
    if (caption.GetSafeHwnd() != nullptr)
        caption.SetWindowText(Caption(slot));
}

void CExportOptionsDialog::CommitAnimationPage()
{
    if (m_pAnimationPage)
        m_pAnimationPage->Commit();
}

// Renders the slot's record and measures the file it would give. Without a document, or when
// rendering yields nothing, the slot keeps its previous image and caption.
void CExportOptionsDialog::RenderPreview(int slot, bool resetCentre)
{
    CommitAnimationPage();
    if (m_pDoc == nullptr)
        return;
    CWaitCursor wait;
    const CExportOptions& record = m_work[static_cast<size_t>(slot)];
    CSpread* pSpread = m_pDoc->GetSpread(m_spread);
    // An animation draws the record's frame: its layer is current while it
    // renders.
    const int keptLayer = pSpread != nullptr ? pSpread->GetCurrentLayerIndex() : -1;
    if (pSpread != nullptr && m_pDoc->IsAnimation()) {
        // A record without a frame holds a negative number, which is drawn as frame 0.
        const int layer = pSpread->GetLayerIndexOfFrame(std::max(record.m_nFrame, 0));
        if (layer >= 0 && layer != keptLayer)
            pSpread->SetCurrentLayer(layer);
    }
    std::unique_ptr<CGdiFile> picture;
    {
        // The block ends the data source before the current layer is put back.
        CVectrineDataSource source(m_pDoc, m_spread, record);
        picture.reset(source.RenderExportPicture(record));
    }
    // Restored before the early return below, so a failed render does not leave the user on
    // another layer.
    if (pSpread != nullptr && keptLayer >= 0 && pSpread->GetCurrentLayerIndex() != keptLayer)
        pSpread->SetCurrentLayer(keptLayer);
    if (!picture)
        return;
    std::unique_ptr<CPreviewImage> image;
    // A bitmap picture stays owned by the local pointer and is deleted when this method returns;
    // the image works from the bitmap taken from it.
    if (auto* pBitmapFile = dynamic_cast<CQGdiBitmapFile*>(picture.get())) {
        image = std::make_unique<CLeadToolsImage>(pBitmapFile->GetBitmap());
        image->ExportAndMeasure(picture.get(), record);
    } else {
        // Ownership leaves the local pointer before the image is built on the picture, so the
        // picture outlives this method. The raw pointer is kept for the measuring call.
        CGdiFile* pPicture = picture.release();
        image = std::make_unique<CGdiImage>(pPicture, m_metafileBounds);
        image->ExportAndMeasure(pPicture, record);
    }
    m_images[static_cast<size_t>(slot)] = std::move(image);
    CExportPreviewWnd& preview = *m_previews[static_cast<size_t>(slot)];
    // m_images owns the image and the preview gets a plain pointer, so SetImage must follow each
    // replacement of a slot's image before the window paints again.
    preview.SetImage(m_images[static_cast<size_t>(slot)].get(), resetCentre);
    UpdateCaption(slot);
    if (preview.GetSafeHwnd() != nullptr)
        preview.Invalidate();
}

// Gives the target the source's record, a clone of its image and its centre. The clone lets either
// slot be rendered again or replaced without touching the other.
void CExportOptionsDialog::CopyPreview(int target, int source)
{
    m_work[static_cast<size_t>(target)] = m_work[static_cast<size_t>(source)];
    const CPreviewImage* pSource = m_images[static_cast<size_t>(source)].get();
    m_images[static_cast<size_t>(target)].reset(pSource != nullptr ? pSource->Clone() : nullptr);
    CExportPreviewWnd& preview = *m_previews[static_cast<size_t>(target)];
    preview.SetImage(m_images[static_cast<size_t>(target)].get(), false);
    preview.SetCentre(m_previews[static_cast<size_t>(source)]->GetCentre());
    UpdateCaption(target);
}

// Shows a copy of the bitmap in the current slot, so the caller's bitmap may go afterwards. The
// slot's record is left alone.
void CExportOptionsDialog::ShowBitmapInPreview(QuarnGDI::CLtBitmap* bitmap)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> copy;
    if (bitmap != nullptr)
        copy = new QuarnGDI::CLtBitmap(*bitmap);
    m_images[static_cast<size_t>(m_current)] = std::make_unique<CLeadToolsImage>(copy.Get());
    CExportPreviewWnd& preview = *m_previews[static_cast<size_t>(m_current)];
    preview.SetImage(m_images[static_cast<size_t>(m_current)].get(), false);
    if (preview.GetSafeHwnd() != nullptr)
        preview.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    UpdateCaption(m_current);
}

LONGLONG CExportOptionsDialog::GetCurrentFileSize() const
{
    const CPreviewImage* pImage = m_images[static_cast<size_t>(m_current)].get();
    return pImage != nullptr ? pImage->GetFileSize() : 0;
}

// The frame takes in the caption above the preview and 2 pixels on each side. It is empty while
// the preview has no window, which OnPaint takes as nothing to draw.
CRect CExportOptionsDialog::FrameOfCurrent() const
{
    CExportPreviewWnd& preview = *m_previews[static_cast<size_t>(m_current)];
    if (preview.GetSafeHwnd() == nullptr)
        return CRect(0, 0, 0, 0);
    CRect rect;
    preview.GetWindowRect(&rect);
    ScreenToClient(&rect);
    rect.top -= kCaptionHeight;
    rect.InflateRect(2, 2);
    return rect;
}

void CExportOptionsDialog::OnPaint()
{
    CPaintDC dc(this);
    const CRect frame = FrameOfCurrent();
    if (frame.IsRectEmpty())
        return;
    CBrush brush(RGB(4, 0, 0));
    dc.FrameRect(frame, &brush);
}

// Points the pages at the current slot's record. It must be called whenever m_current changes or
// the record is replaced as a whole, or the pages would go on showing the old values.
void CExportOptionsDialog::LoadPages()
{
    CExportOptions* pRecord = &m_work[static_cast<size_t>(m_current)];
    m_pFormatPage->Load(pRecord);
    m_pSizePage->Load(pRecord);
    if (m_pAnimationPage)
        m_pAnimationPage->Load(pRecord);
}

void CExportOptionsDialog::SelectPreview(int slot)
{
    if (slot == m_current || slot < 0 || slot >= kSlots)
        return;
    // Playback draws into the current slot, so it has to stop before m_current moves on.
    CommitAnimationPage();
    Invalidate();
    m_previews[static_cast<size_t>(m_current)]->SetCurrent(false);
    m_current = slot;
    m_previews[static_cast<size_t>(m_current)]->SetCurrent(true);
    LoadPages();
    Invalidate();
    RepaintPreviews();
}

// Stores the record under the old filter and fetches what was last kept for the new one. An index
// outside the table skips its half of the exchange.
void CExportOptionsDialog::ChangeFormat(int oldIndex, int newIndex)
{
    CExportOptions& record = m_work[static_cast<size_t>(m_current)];
    if (oldIndex >= 0 && oldIndex < int(m_options.size()))
        m_options[static_cast<size_t>(oldIndex)] = record;
    if (newIndex >= 0 && newIndex < int(m_options.size()))
        record = m_options[static_cast<size_t>(newIndex)];
    // Set after the exchange, because the fetched settings may carry another frame than the one
    // now shown.
    record.m_nFrame = m_pAnimationPage ? m_pAnimationPage->GetCurrentFrame() : -1;
    LoadPages();
    RenderPreview(m_current, false);
    const CFilter* pOld = ExportFilterAt(oldIndex);
    const CFilter* pNew = ExportFilterAt(newIndex);
    if (pNew != nullptr && pNew->GetKind() == L'L' &&
        ((pOld != nullptr && pOld->GetFormat() == kMacPaint) || pNew->GetFormat() == kMacPaint))
        ApplyZoomAgain();
}

void CExportOptionsDialog::ApplySizeToAll()
{
    // A reference into m_work, so when the loop below reaches the current slot it copies the
    // values onto themselves.
    const CExportOptions& record = m_work[static_cast<size_t>(m_current)];
    auto copySize = [&record](CExportOptions& to) {
        to.m_nWidth = record.m_nWidth;
        to.m_nHeight = record.m_nHeight;
        to.m_nResolution = record.m_nResolution;
        to.m_nExportArea = record.m_nExportArea;
    };
    // Must be set before the renders below, which build metafile images with these bounds.
    m_metafileBounds = CRect(0, 0, record.m_nWidth, record.m_nHeight);
    for (CExportOptions& options : m_options)
        copySize(options);
    for (int i = 0; i < kSlots; ++i) {
        if (!IsShown(i))
            continue;
        copySize(m_work[static_cast<size_t>(i)]);
        RenderPreview(i, true);
    }
}

// The view of two shows the pair holding the current slot, 0 with 1 or 2 with 3, which halving the
// index compares.
bool CExportOptionsDialog::IsShown(int slot) const
{
    if (m_shown == 4)
        return true;
    if (m_shown == 2)
        return slot / 2 == m_current / 2;
    return slot == m_current;
}

// The rectangle is for the preview alone; the caption goes above it, so callers must leave
// kCaptionHeight free there.
void CExportOptionsDialog::PlacePreview(int slot, const CRect& rect)
{
    CExportPreviewWnd& preview = *m_previews[static_cast<size_t>(slot)];
    preview.MoveWindow(rect);
    preview.SetZoom(m_zoom);
    preview.ShowWindow(SW_SHOW);
    CWnd& caption = m_captions[static_cast<size_t>(slot)];
    caption.MoveWindow(rect.left, rect.top - kCaptionHeight, rect.Width(), kCaptionHeight);
    caption.ShowWindow(SW_SHOW);
}

void CExportOptionsDialog::ShowOnePreview()
{
    for (int i = 0; i < kSlots; ++i) {
        m_previews[static_cast<size_t>(i)]->ShowWindow(SW_HIDE);
        m_captions[static_cast<size_t>(i)].ShowWindow(SW_HIDE);
    }
    PlacePreview(m_current, CRect(m_origin, CSize(m_side, m_side)));
    m_shown = 1;
    // The button of the view in force is disabled, and the other two views enable it again.
    GetDlgItem(IDC_EXPORT_ONE)->EnableWindow(FALSE);
    GetDlgItem(IDC_EXPORT_TWO)->EnableWindow(TRUE);
    GetDlgItem(IDC_EXPORT_FOUR)->EnableWindow(TRUE);
    SetZoom(m_zoom);
    Invalidate();
}

void CExportOptionsDialog::ShowTwoPreviews()
{
    // m_initialised counts the slots that have been given contents for viewing. Slot 1 is copied
    // on the first use only, so its own settings survive later changes of view.
    if (m_initialised < 2) {
        CopyPreview(1, 0);
        m_initialised = 2;
    }
    for (int i = 0; i < kSlots; ++i) {
        m_previews[static_cast<size_t>(i)]->ShowWindow(SW_HIDE);
        m_captions[static_cast<size_t>(i)].ShowWindow(SW_HIDE);
    }
    // Two previews, a margin and the lower caption fill the side. With a side of 400, a margin of
    // 10 and a caption of 20, h is 185 and the second starts 215 down, ending at 400.
    const int h = (m_side - m_margin - kCaptionHeight) / 2;
    const int first = m_current >= 2 ? 2 : 0;
    PlacePreview(first, CRect(m_origin, CSize(m_side, h)));
    PlacePreview(first + 1, CRect(CPoint(m_origin.x, m_origin.y + h + m_margin + kCaptionHeight), CSize(m_side, h)));
    m_shown = 2;
    GetDlgItem(IDC_EXPORT_ONE)->EnableWindow(TRUE);
    GetDlgItem(IDC_EXPORT_TWO)->EnableWindow(FALSE);
    GetDlgItem(IDC_EXPORT_FOUR)->EnableWindow(TRUE);
    SetZoom(m_zoom);
    Invalidate();
}

void CExportOptionsDialog::ShowFourPreviews()
{
    if (m_initialised < 2)
        CopyPreview(1, 0);
    // Slot 3 is taken from slot 1, not 0, so a slot 1 already changed in the view of two is
    // carried over. Slot 1 must therefore be filled first.
    if (m_initialised < 4) {
        CopyPreview(2, 0);
        CopyPreview(3, 1);
        m_initialised = 4;
    }
    const int w = (m_side - m_margin) / 2;
    const int h = (m_side - m_margin - kCaptionHeight) / 2;
    for (int i = 0; i < kSlots; ++i) {
        // Slots run down the columns, so 0 and 1 stand on the left and 2 and 3 on the right. These
        // are the same pairs that the view of two shows.
        const int column = i / 2;
        const int row = i % 2;
        PlacePreview(i, CRect(CPoint(m_origin.x + column * (w + m_margin), m_origin.y + row * (h + m_margin + kCaptionHeight)),
                              CSize(w, h)));
    }
    m_shown = 4;
    GetDlgItem(IDC_EXPORT_ONE)->EnableWindow(TRUE);
    GetDlgItem(IDC_EXPORT_TWO)->EnableWindow(TRUE);
    GetDlgItem(IDC_EXPORT_FOUR)->EnableWindow(FALSE);
    SetZoom(m_zoom);
    Invalidate();
}

// One zoom serves every preview, hidden ones included, so a slot shown later already matches. The
// zoom buttons are disabled at the limits.
void CExportOptionsDialog::SetZoom(int zoom)
{
    m_zoom = zoom;
    GetDlgItem(IDC_EXPORT_ZOOM_IN)->EnableWindow(zoom < kMaxZoom);
    GetDlgItem(IDC_EXPORT_ZOOM_OUT)->EnableWindow(zoom > kMinZoom);
    SetDlgItemText(IDC_EXPORT_ZOOM_TEXT, ZoomText(zoom));
    for (const auto& preview : m_previews) {
        preview->SetZoom(zoom);
        if (preview->GetSafeHwnd() != nullptr)
            preview->Invalidate();
    }
}

void CExportOptionsDialog::ZoomIn() { SetZoom(ZoomInStep(m_zoom)); }

void CExportOptionsDialog::ZoomOut() { SetZoom(ZoomOutStep(m_zoom)); }

// Takes a step and its reverse, so a zoom from the step series is set again unchanged: 66 goes to
// 62 and back to 66. Below 63 it steps in first, so the lower limit cannot cut the outward step
// short.
void CExportOptionsDialog::ApplyZoomAgain()
{
    if (m_zoom < 63)
        SetZoom(ZoomOutStep(ZoomInStep(m_zoom)));
    else
        SetZoom(ZoomInStep(ZoomOutStep(m_zoom)));
}

// The mouse position goes to every preview, not just the one clicked, so that Pan can move them
// together for comparison.
void CExportOptionsDialog::BeginPan(CPoint mouse)
{
    for (const auto& preview : m_previews)
        preview->BeginPan(mouse);
}

void CExportOptionsDialog::Pan(CPoint mouse)
{
    for (const auto& preview : m_previews)
        if (preview->GetSafeHwnd() != nullptr)
            preview->Pan(mouse);
}

void CExportOptionsDialog::RepaintPreviews()
{
    for (const auto& preview : m_previews)
        if (preview->GetSafeHwnd() != nullptr)
            preview->Invalidate();
}

// Closes the dialog for OK and Export. The current slot's record is the one that counts; the other
// slots' records are dropped.
void CExportOptionsDialog::Finish(int result)
{
    CommitAnimationPage();
    CExportOptions& record = m_work[static_cast<size_t>(m_current)];
    const ExportArea area = m_pDoc != nullptr
                                ? MeasureExportArea(*m_pDoc, m_spread, record.m_nExportArea,
                                                    ExportFilterAt(record.m_nFilterIndex) != nullptr &&
                                                        ExportFilterAt(record.m_nFilterIndex)->IsVector())
                                : ExportArea();
    // Only Export changes the web settings, so OK keeps what the user chose. A vector format
    // reports no hotspots or slices, which clears both and the page with them.
    if (result == ResultExport) {
        // A web page goes with the picture only when its area has something for it.
        if (!area.hotspots)
            record.m_bImageMaps = 0;
        if (!area.slices)
            record.m_bImageSlices = 0;
        record.m_bHtmlPage = record.m_bImageMaps || record.m_bImageSlices ? 1 : 0;
    }
    // The table has to hold the final record before it is saved.
    if (record.m_nFilterIndex >= 0 && record.m_nFilterIndex < int(m_options.size()))
        m_options[static_cast<size_t>(record.m_nFilterIndex)] = record;
    m_caller = record;
    SaveExportOptions(m_options, record, area.hotspots, area.slices);
    // The frames' timing edited on the animation page reaches the document
    // now, as one step that can be undone.
    if (m_pAnimationPage)
        m_pAnimationPage->ApplyTiming();
    EndDialog(result);
}

void CExportOptionsDialog::OnOK() { Finish(IDOK); }

void CExportOptionsDialog::OnExport() { Finish(ResultExport); }

// The preference is put back to the value read when the dialog was constructed. Neither the
// options nor the timing edits are written.
void CExportOptionsDialog::OnCancel()
{
    CommitAnimationPage();
    CPreferences::Files().SetFillBands(m_fillBands);
    EndDialog(IDCANCEL);
}

void CExportOptionsDialog::OnHelp() {}
