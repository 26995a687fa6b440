/*
 * Edits the list of filters applied to one picture and shows their effect while the dialog is
 * open. Buttons change m_entries, and ListChanged then posts a message that leads to Recompute.
 * With the preview visible, Recompute hands the list to AdjustImageThreadManager and the bitmap
 * comes back through OnAdjusted; in compact mode it applies the list to the selection itself. Such
 * live changes are undone through RestoreEarlier before the dialog closes, and MakeList builds the
 * edited list as a single filter object.
 */
#include "dialogs/objects/ImageAdjustmentsDlg.h"

#include "Vectrine/TextPictureCmdsRes.h"
#include "dialogs/controls/Placeholder.h"
#include "dialogs/fills/GradientFillDlg.h"
#include "importexport/export/LeadToolsImage.h"
#include "model/commands/CmdAdjustImage.h"
#include "model/objects/pictures/AdjustImageThreadManager.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/selection/Selection.h"

#include <Common/ResString.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/CompositeFilterParams.h>
#include <Raster/GradientMapParams.h>
#include <Raster/LevelsEffect.h>
#include <Raster/LevelsParams.h>

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

constexpr int kAdjustLimit = 100;
// Posted on every change of the list: quick changes coalesce into one.
constexpr UINT kRecomputeMessage = WM_APP + 0x7B;
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT_PTR kRetryTimer = 101;
// The limits are three halvings and three doublings away from 100%, so the zoom buttons land
// exactly on both.
constexpr double kMinZoom = 0.125;
constexpr double kMaxZoom = 8.0;
// ZoomFromCombo uses the combo's line number as an index into this array, so the lines must be
// added in this order and stay unsorted.
const wchar_t* const kZoomChoices[] = { L"25%", L"50%", L"75%", L"100%", L"150%", L"200%", L"400%", L"800%" };

CString EntryText(const CFilterParams& entry)
{
    CString text;
    switch (entry.GetType()) {
    case CFilterParams::TypeLevels: return QCResString(IDS_ADJUST_LEVELS);
    case CFilterParams::TypeGradientMap: return QCResString(IDS_ADJUST_GRADIENT_MAP);
    case CFilterParams::TypeBrightnessContrast: {
        const auto& values = static_cast<const CBrightnessContrastParams&>(entry);
        text.Format(QCResString(IDS_ADJUST_BRIGHTNESS_CONTRAST), values.GetBrightness(), values.GetContrast());
        return text;
    }
    // An entry of another type still gets a line, which keeps the list box's line numbers equal to
    // the indices in m_entries.
    default: return QCResString(IDS_ADJUST_OTHER);
    }
}

// A whole number from -100 to 100, or false.
bool ReadAdjustment(const CString& text, int& value)
{
    const CString trimmed = CString(text).Trim();
    wchar_t* end = nullptr;
    const long read = std::wcstol(trimmed.GetString(), &end, 10);
    // The whole trimmed text must be a number: " -30 " gives -30, while "12a" and "101" are
    // refused. A number too large for long is returned as the largest long and so fails the range
    // test. On refusal value is left untouched.
    if (trimmed.IsEmpty() || end == nullptr || *end != L'\0' || read < -kAdjustLimit || read > kAdjustLimit)
        return false;
    value = static_cast<int>(read);
    return true;
}

QuarnGDI::CLtBitmap* PictureBitmap(const CNewBitmapDo& picture)
{
    const QuarnGDI::BitmapResource* pResource = picture.GetBitmapResource();
    return pResource != nullptr ? pResource->GetBitmap() : nullptr;
}

} // namespace

// --- preview ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAdjustPreviewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

bool CAdjustPreviewWnd::Create(CWnd* pDialog, UINT placeholder)
{
    return CreateInPlaceOf(*this, pDialog, placeholder, WS_EX_STATICEDGE, WS_CHILD | WS_VISIBLE);
}

// Keeps only the pointer. The caller owns the image and must keep it alive until another image, or
// null, is set.
void CAdjustPreviewWnd::SetImage(const CLeadToolsImage* pImage)
{
    m_pImage = pImage;
    if (m_hWnd != nullptr)
        Invalidate();
}

void CAdjustPreviewWnd::SetZoom(double zoom)
{
    m_zoom = zoom;
    if (m_hWnd != nullptr)
        Invalidate();
}

// Along each axis: the whole image, centred, when it fits at the zoom, else
// its middle part that fills the window.
void CAdjustPreviewWnd::Place(const CRect& image, const CRect& client, double zoom, CRect& visible, CRect& target)
{
    visible = target = CRect(0, 0, 0, 0);
    // The rectangles stay empty for an empty image, an empty window or a zoom of 0 or less, and
    // OnPaint then draws only the background.
    if (image.IsRectEmpty() || client.IsRectEmpty() || zoom <= 0)
        return;
    auto axis = [zoom](int imageFrom, int imageTo, int clientFrom, int clientTo, LONG& vFrom, LONG& vTo, LONG& tFrom,
                       LONG& tTo) {
        const int length = imageTo - imageFrom, room = clientTo - clientFrom;
        // An image 200 wide at zoom 0.5 in a window 300 wide is shown 100 wide, from 100 to 200.
        // The lower bound of 1 keeps a very small image from vanishing: 3 pixels at 0.125 would
        // round to 0.
        const int shown = std::max(1, static_cast<int>(std::lround(length * zoom)));
        if (shown <= room) {
            vFrom = imageFrom, vTo = imageTo;
            tFrom = clientFrom + (room - shown) / 2, tTo = tFrom + shown;
            return;
        }
        // An image 1000 wide at zoom 2 in a window 300 wide shows 150 of its pixels, from 425 to
        // 575, across the full width of the window. The clamp keeps at least one pixel and never
        // more than the image has.
        const int part = std::clamp(static_cast<int>(std::lround(room / zoom)), 1, length);
        vFrom = imageFrom + (length - part) / 2, vTo = vFrom + part;
        tFrom = clientFrom, tTo = clientTo;
    };
    // The axes are worked out separately, so a tall image can be cropped in height and still be
    // centred across the width.
    axis(image.left, image.right, client.left, client.right, visible.left, visible.right, target.left, target.right);
    axis(image.top, image.bottom, client.top, client.bottom, visible.top, visible.bottom, target.top, target.bottom);
}

void CAdjustPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    if (m_pImage == nullptr)
        return;
    CRect visible, target;
    Place(m_pImage->GetBounds(), client, m_zoom, visible, target);
    if (!target.IsRectEmpty())
        m_pImage->Draw(dc, visible, target);
}

// OnPaint fills the whole client area itself, so erasing first would only add flicker.
BOOL CAdjustPreviewWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// --- dialog -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CImageAdjustmentsDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_ADJUST_AUTO_LEVEL, &CImageAdjustmentsDlg::OnAutoLevel)
    ON_BN_CLICKED(IDC_ADJUST_AUTO_CONTRAST, &CImageAdjustmentsDlg::OnAutoContrast)
    ON_BN_CLICKED(IDC_ADJUST_BRIGHTNESS_CONTRAST, &CImageAdjustmentsDlg::OnBrightnessContrast)
    ON_BN_CLICKED(IDC_ADJUST_GRADIENT_MAP, &CImageAdjustmentsDlg::OnGradientMap)
    ON_BN_CLICKED(IDC_ADJUST_EDIT_GRADIENT, &CImageAdjustmentsDlg::OnEditGradient)
    ON_LBN_SELCHANGE(IDC_ADJUST_LIST, &CImageAdjustmentsDlg::OnEntryChosen)
    ON_LBN_DBLCLK(IDC_ADJUST_LIST, &CImageAdjustmentsDlg::OnEditGradient)
    ON_BN_CLICKED(IDC_ADJUST_DELETE, &CImageAdjustmentsDlg::OnDelete)
    ON_BN_CLICKED(IDC_ADJUST_ZOOM_IN, &CImageAdjustmentsDlg::OnZoomIn)
    ON_BN_CLICKED(IDC_ADJUST_ZOOM_OUT, &CImageAdjustmentsDlg::OnZoomOut)
    ON_BN_CLICKED(IDC_ADJUST_COMPACT, &CImageAdjustmentsDlg::OnCompact)
    ON_CBN_SELCHANGE(IDC_ADJUST_ZOOM, &CImageAdjustmentsDlg::OnZoomChosen)
    ON_WM_TIMER()
    ON_MESSAGE(kRecomputeMessage, &CImageAdjustmentsDlg::OnRecompute)
END_MESSAGE_MAP()

CImageAdjustmentsDlg::CImageAdjustmentsDlg(const CNewBitmapDo& picture, CSelection* pSelection, CWnd* pParent)
    : CAnsweredDialog(IDD_IMAGE_ADJUSTMENTS, pParent), m_picture(picture), m_pSelection(pSelection)
{
    // The entries are clones, so editing them does not touch the picture's own filters. m_earlier
    // keeps a further copy of the original state for RestoreEarlier and stays null if the picture
    // had no adjustments. A composite is split into its parts, and a single filter becomes a list
    // of one.
    const CFilterParams* pPresent = picture.GetAdjustments();
    if (pPresent == nullptr)
        return;
    m_earlier.reset(pPresent->Clone());
    if (!pPresent->IsComposite()) {
        m_entries.emplace_back(pPresent->Clone());
        return;
    }
    const auto& list = static_cast<const CCompositeFilterParams&>(*pPresent);
    for (int i = 0; i < list.GetCount(); ++i)
        m_entries.emplace_back(list.GetAt(i)->Clone());
}

CImageAdjustmentsDlg::~CImageAdjustmentsDlg()
{
    // The manager holds this dialog as its client and must drop it before the object is gone, also
    // when the dialog closes through neither OnOK nor OnCancel.
    AdjustImageThreadManager::WithdrawClient(this);
}

void CImageAdjustmentsDlg::OnControlsReady()
{
    SetDlgItemText(IDC_ADJUST_BRIGHTNESS, L"0");
    SetDlgItemText(IDC_ADJUST_CONTRAST, L"0");
    FillList();
    m_preview.Create(this, IDC_ADJUST_PREVIEW);
    m_progress.SubclassDlgItem(IDC_ADJUST_PROGRESS, this);
    m_progress.SetRange(0, 100);
    m_progressTimer = SetTimer(kProgressTimer, 100, nullptr);
    for (const wchar_t* choice : kZoomChoices)
        SendDlgItemMessage(IDC_ADJUST_ZOOM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
    SetZoom(1.0);
    // The unadjusted picture fills the preview until the first result arrives.
    ShowBitmap(PictureBitmap(m_picture));
    GetDlgItem(IDC_ADJUST_DELETE)->EnableWindow(!m_entries.empty());
    OnEntryChosen();
    Recompute();
}

double CImageAdjustmentsDlg::ClampZoom(double zoom)
{
    // The zoom box can yield infinity or NaN, since wcstod accepts "inf" and "nan". std::clamp
    // would let NaN through, so values that are not finite become 100%.
    return std::isfinite(zoom) ? std::clamp(zoom, kMinZoom, kMaxZoom) : 1.0;
}

void CImageAdjustmentsDlg::SetZoom(double zoom)
{
    m_zoom = ClampZoom(zoom);
    m_preview.SetZoom(m_zoom);
    if (m_hWnd == nullptr)
        return;
    CString text;
    // The percentage is cut to a whole number, so 0.125 appears as 12%. Entering that text again
    // gives 0.12, which ClampZoom raises back to 0.125.
    text.Format(L"%d%%", static_cast<int>(m_zoom * 100));
    SetDlgItemText(IDC_ADJUST_ZOOM, text);
}

void CImageAdjustmentsDlg::OnZoomIn() { SetZoom(m_zoom * 2); }

void CImageAdjustmentsDlg::OnZoomOut() { SetZoom(m_zoom * 0.5); }

// The chosen line or the typed text, as a percentage; false for no number.
bool CImageAdjustmentsDlg::ZoomFromCombo(bool selected)
{
    CString text;
    // When the selection changes, the combo's edit may still hold the old text, so the chosen line
    // is looked up by its index instead.
    const auto chosen = static_cast<int>(SendDlgItemMessage(IDC_ADJUST_ZOOM, CB_GETCURSEL, 0, 0));
    if (selected && chosen >= 0)
        text = kZoomChoices[std::min<int>(chosen, std::size(kZoomChoices) - 1)];
    else
        GetDlgItemText(IDC_ADJUST_ZOOM, text);
    wchar_t* end = nullptr;
    const double percent = std::wcstod(text.GetString(), &end);
    // Only text with no number at its start is refused. What follows the number is ignored, so
    // "150%" gives a zoom of 1.5.
    if (end == text.GetString())
        return false;
    SetZoom(percent / 100);
    return true;
}

void CImageAdjustmentsDlg::OnZoomChosen() { ZoomFromCombo(true); }

// Enter in the zoom box zooms to the typed percentage and moves on; it does
// not close the dialog.
void CImageAdjustmentsDlg::OnOK()
{
    CWnd* pFocus = GetFocus();
    CWnd* pZoom = GetDlgItem(IDC_ADJUST_ZOOM);
    // The focus is usually in the combo's inner edit, a child window, so comparing with the combo
    // alone would miss it.
    if (pFocus != nullptr && pZoom != nullptr && (pFocus == pZoom || pZoom->IsChild(pFocus))) {
        if (!ZoomFromCombo(false))
            SetZoom(m_zoom);
        NextDlgCtrl();
        return;
    }
    CWaitCursor wait;
    // In compact mode the picture carries the live list, so its earlier adjustments go back before
    // closing. Outside compact mode OnCompact has already put them back.
    if (m_compact)
        RestoreEarlier();
    AdjustImageThreadManager::Instance().Withdraw(this);
    CAnsweredDialog::OnOK();
}

void CImageAdjustmentsDlg::OnCancel()
{
    CWaitCursor wait;
    // m_liveChanged stays set after compact mode is left. Restoring a second time does no harm,
    // because ApplyLive returns when the picture already has the wanted adjustments.
    if (m_liveChanged)
        RestoreEarlier();
    AdjustImageThreadManager::Instance().Withdraw(this);
    CAnsweredDialog::OnCancel();
}

// A null list means no adjustments. Nothing runs when the picture already matches, either because
// both are absent or because both are equal, which spares a needless command. Without a selection
// there is nothing to apply the list to.
void CImageAdjustmentsDlg::ApplyLive(const CFilterParams* pList)
{
    if (m_pSelection == nullptr)
        return;
    const CFilterParams* pPresent = m_picture.GetAdjustments();
    if (pList == nullptr ? pPresent == nullptr : pPresent != nullptr && pList->IsEqual(*pPresent))
        return;
    CCmdAdjustImage live(pList);
    live.DoOnSelection(*m_pSelection);
    m_liveChanged = true;
}

void CImageAdjustmentsDlg::RestoreEarlier()
{
    ApplyLive(m_earlier.get());
}

void CImageAdjustmentsDlg::OnCompact()
{
    // Must come before the flag flips: on leaving compact mode the picture returns to its earlier
    // look and the preview takes over.
    if (m_compact)
        RestoreEarlier();
    m_compact = !m_compact;
    SetDlgItemText(IDC_ADJUST_COMPACT, QCResString(m_compact ? IDS_ADJUST_SHOW_PREVIEW : IDS_ADJUST_HIDE_PREVIEW));
    const int show = m_compact ? SW_HIDE : SW_SHOW;
    for (UINT id : { IDC_ADJUST_PREVIEW_GROUP, IDC_ADJUST_PREVIEW, IDC_ADJUST_ZOOM_IN, IDC_ADJUST_ZOOM_OUT,
                     IDC_ADJUST_ZOOM, IDC_ADJUST_PROGRESS })
        if (CWnd* pControl = GetDlgItem(id))
            pControl->ShowWindow(show);
    // Compact, the window ends at the preview's group; the size of the mode
    // left is kept for the way back.
    CRect window, group;
    GetWindowRect(&window);
    GetDlgItem(IDC_ADJUST_PREVIEW_GROUP)->GetWindowRect(&group);
    if (m_compact) {
        m_expandedWidth = window.Width();
        // With the window's left edge at 100 and the group's at 420, the compact window becomes
        // 320 wide. Height and position stay the same.
        SetWindowPos(nullptr, 0, 0, group.left - window.left, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
    } else if (m_expandedWidth > 0) {
        SetWindowPos(nullptr, 0, 0, m_expandedWidth, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
    // The mode decides where the result appears, so the same list is worked out again for the new
    // place.
    Recompute();
}

void CImageAdjustmentsDlg::ListChanged()
{
    GetDlgItem(IDC_ADJUST_DELETE)->EnableWindow(!m_entries.empty());
    OnEntryChosen();
    // Posted rather than called, so that OnRecompute can merge several waiting requests into one
    // calculation.
    PostMessage(kRecomputeMessage);
}

LRESULT CImageAdjustmentsDlg::OnRecompute(WPARAM, LPARAM)
{
    MSG pending;
    // Several changes in a row: only the last list is worked out.
    while (::PeekMessage(&pending, m_hWnd, kRecomputeMessage, kRecomputeMessage, PM_REMOVE)) {
    }
    Recompute();
    return 0;
}

void CImageAdjustmentsDlg::Recompute()
{
    AdjustImageThreadManager& manager = AdjustImageThreadManager::Instance();
    // Work on the previous list is out of date, so it is withdrawn before anything else. A waiting
    // retry is dropped as well, since this call replaces it.
    manager.Withdraw(this);
    if (m_retryTimer != 0) {
        KillTimer(m_retryTimer);
        m_retryTimer = 0;
    }
    const std::unique_ptr<CFilterParams> list(MakeList());
    if (m_compact) {
        ApplyLive(list.get());
        return;
    }
    QuarnGDI::CLtBitmap* pBitmap = PictureBitmap(m_picture);
    // With no entries there is nothing to calculate, and the picture's own bitmap is shown.
    if (list == nullptr || pBitmap == nullptr) {
        m_result = nullptr;
        ShowBitmap(pBitmap);
        return;
    }
    // When the manager does not take the job, another attempt follows after 100 ms, or sooner if
    // OnAdjustmentSlotFree is called.
    if (!manager.Start(this, *pBitmap, *list))
        m_retryTimer = SetTimer(kRetryTimer, 100, nullptr);
}

void CImageAdjustmentsDlg::OnAdjusted(QuarnGDI::CLtBitmap* pBitmap)
{
    // A result that arrives after the switch to compact mode is dropped, because the preview is
    // hidden and the picture shows the list.
    if (pBitmap == nullptr || m_compact)
        return;
    m_result = pBitmap;
    ++m_results;
    ShowBitmap(pBitmap);
}

void CImageAdjustmentsDlg::OnAdjustmentSlotFree()
{
    // Only a dialog still waiting for its turn reacts. Recompute stops the retry timer, so the
    // same request is not started again by it.
    if (m_retryTimer != 0 && m_hWnd != nullptr)
        Recompute();
}

void CImageAdjustmentsDlg::OnTimer(UINT_PTR id)
{
    // This timer only polls the progress and runs on, while the retry timer is stopped at its
    // first tick.
    if (id == kProgressTimer) {
        if (m_progress.m_hWnd != nullptr)
            m_progress.SetPos(AdjustImageThreadManager::Instance().GetProgress());
        return;
    }
    if (id == kRetryTimer) {
        KillTimer(m_retryTimer);
        m_retryTimer = 0;
        Recompute();
        return;
    }
    CAnsweredDialog::OnTimer(id);
}

void CImageAdjustmentsDlg::ShowBitmap(QuarnGDI::CLtBitmap* pBitmap)
{
    // This deletes the old image while the preview still points to it. Nothing that could paint
    // may come between this line and the next.
    m_previewImage.reset(pBitmap != nullptr ? new CLeadToolsImage(pBitmap) : nullptr);
    m_preview.SetImage(m_previewImage.get());
}

QuarnGDI::CLtBitmap* CImageAdjustmentsDlg::GetPreviewBitmap() const
{
    return m_previewImage != nullptr ? m_previewImage->GetBitmap() : nullptr;
}

// The list is talked to by messages: the window the dialog hands out is a
// plain window object.
void CImageAdjustmentsDlg::FillList()
{
    // Refilling clears the selection, so Add and OnDelete select a line again afterwards. The list
    // box must stay unsorted, as its line numbers serve as indices into m_entries.
    SendDlgItemMessage(IDC_ADJUST_LIST, LB_RESETCONTENT, 0, 0);
    for (const auto& entry : m_entries) {
        const CString text = EntryText(*entry);
        SendDlgItemMessage(IDC_ADJUST_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    }
}

// Takes ownership of pEntry. Selecting a line by message sends no LBN_SELCHANGE, so ListChanged
// updates the gradient button itself and has to come after the selection.
void CImageAdjustmentsDlg::Add(CFilterParams* pEntry)
{
    m_entries.emplace_back(pEntry);
    FillList();
    SendDlgItemMessage(IDC_ADJUST_LIST, LB_SETCURSEL, m_entries.size() - 1, 0);
    ListChanged();
}

// The levels are measured on the picture's own bitmap, not on the result of entries already in the
// list. If the effect reports false, no entry is added.
void CImageAdjustmentsDlg::AddAuto(bool contrast)
{
    const QuarnGDI::CLtBitmap* pBitmap = PictureBitmap(m_picture);
    if (pBitmap == nullptr)
        return;
    CLevelsEffect levels;
    if (contrast ? levels.AutoContrast(*pBitmap) : levels.AutoLevels(*pBitmap))
        Add(levels.MakeParams());
}

void CImageAdjustmentsDlg::OnAutoLevel() { AddAuto(false); }

void CImageAdjustmentsDlg::OnAutoContrast() { AddAuto(true); }

void CImageAdjustmentsDlg::OnBrightnessContrast()
{
    CString brightnessText, contrastText;
    GetDlgItemText(IDC_ADJUST_BRIGHTNESS, brightnessText);
    GetDlgItemText(IDC_ADJUST_CONTRAST, contrastText);
    int brightness = 0, contrast = 0;
    // Both fields must be valid. Otherwise a message appears and the list stays as it is.
    if (!ReadAdjustment(brightnessText, brightness) || !ReadAdjustment(contrastText, contrast)) {
        AfxMessageBox(QCResString(IDS_ADJUST_BAD_VALUE), MB_ICONEXCLAMATION);
        return;
    }
    Add(new CBrightnessContrastParams(brightness, contrast));
}

void CImageAdjustmentsDlg::OnDelete()
{
    const auto chosen = static_cast<int>(SendDlgItemMessage(IDC_ADJUST_LIST, LB_GETCURSEL, 0, 0));
    if (chosen < 0 || chosen >= GetCount())
        return;
    m_entries.erase(m_entries.begin() + chosen);
    FillList();
    // The selection stays at the same index, now the following entry, or moves to the new last
    // one. Deleting index 2 of three entries selects index 1.
    if (GetCount() > 0)
        SendDlgItemMessage(IDC_ADJUST_LIST, LB_SETCURSEL, std::min(chosen, GetCount() - 1), 0);
    ListChanged();
}

void CImageAdjustmentsDlg::OnGradientMap() { Add(new CGradientMapParams); }

// The type test is what makes the cast valid. The pointer still belongs to m_entries and must not
// be used after its entry is deleted.
CGradientMapParams* CImageAdjustmentsDlg::ChosenGradientMap() const
{
    const auto chosen = static_cast<int>(SendDlgItemMessage(IDC_ADJUST_LIST, LB_GETCURSEL, 0, 0));
    if (chosen < 0 || chosen >= GetCount() || m_entries[chosen]->GetType() != CFilterParams::TypeGradientMap)
        return nullptr;
    return static_cast<CGradientMapParams*>(m_entries[chosen].get());
}

void CImageAdjustmentsDlg::OnEntryChosen()
{
    if (CWnd* pEdit = GetDlgItem(IDC_ADJUST_EDIT_GRADIENT))
        pEdit->EnableWindow(ChosenGradientMap() != nullptr);
}

// The gradient editor changes the chosen map in place and posts the
// recompute message after each change; Cancel there puts it back.
bool CImageAdjustmentsDlg::EditGradient()
{
    CGradientMapParams* pMap = ChosenGradientMap();
    // A double-click on any list line also leads here, so lines that are not gradient maps are
    // simply passed over.
    if (pMap == nullptr)
        return false;
    CGradientFillDlg editor(m_pSelection != nullptr ? m_pSelection->GetDocument() : nullptr, *pMap, true, this);
    // Compact, the picture itself shows the gradient: the dialog steps aside.
    if (m_compact)
        ShowWindow(SW_HIDE);
    const bool changed = editor.DoModal() == IDOK;
    if (m_compact)
        ShowWindow(SW_SHOW);
    // Posted after Cancel too, since the result on show may still come from a gradient that has
    // been taken back.
    PostMessage(kRecomputeMessage);
    return changed;
}

void CImageAdjustmentsDlg::OnEditGradient() { EditGradient(); }

// The caller owns the result, and null stands for an empty list. One entry is returned as itself
// and several as a composite in list order, the two forms the constructor reads back. Cloning
// leaves m_entries free for further edits.
CFilterParams* CImageAdjustmentsDlg::MakeList() const
{
    if (m_entries.empty())
        return nullptr;
    if (m_entries.size() == 1)
        return m_entries.front()->Clone();
    auto* pList = new CCompositeFilterParams;
    for (const auto& entry : m_entries)
        pList->Add(entry->Clone());
    return pList;
}
