/*
 * Lets the user step through an animation's frames, play them in the export dialog's preview and
 * edit their delays and the loop count. Navigation, tree selection and the play timer all lead to
 * ShowFrame, which records the current frame and updates both the preview and the tree. Timing
 * edits stay in the page until ApplyTiming writes them to the document as one undo event. The
 * m_updating flag marks changes the page makes to its own controls, so that their notifications
 * are not taken for the user's.
 */
#include "importexport/export/ExportAnimationPage.h"

#include "Vectrine/ExportRes.h"
#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/export/ExportOptionsDialog.h"
#include "model/animation/AnimationInfo.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Preferences.h"
#include "model/undo/UndoAnimationTiming.h"
#include "model/undo/UndoDoc.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

BEGIN_MESSAGE_MAP(CExportAnimationPage, CPropertyPage)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CExportAnimationPage::CExportAnimationPage(CExportOptionsDialog& dialog, CExportOptions* pRecord)
    : CPropertyPage(IDD_EXPORT_ANIMATION), m_dialog(dialog), m_pRecord(pRecord)
{
    // The previews show one frame at a time, never its neighbours faintly.
    m_onionSkinning = CPreferences::Layers().IsOnionSkinning();
    // This changes the shared preference, not a setting of the page, so the destructor has to put
    // the saved value back.
    CPreferences::Layers().SetOnionSkinning(FALSE);
    if (CVectrineDoc* pDoc = dialog.GetDocument())
        m_documentLoopCount = m_loopCount = pDoc->GetAnimationInfo().GetSecondValue();
    // A negative frame in the record means none was chosen, and the page keeps its own.
    if (pRecord->m_nFrame >= 0)
        m_frame = pRecord->m_nFrame;
}

// Playback ends before the bitmap list it draws from is destroyed.
CExportAnimationPage::~CExportAnimationPage()
{
    Stop();
    if (m_frames != nullptr)
        ImgDestroyBitmapList(m_frames);
    CPreferences::Layers().SetOnionSkinning(m_onionSkinning);
}

CSpread* CExportAnimationPage::GetSpread() const
{
    CVectrineDoc* pDoc = m_dialog.GetDocument();
    return pDoc != nullptr ? pDoc->GetSpread(m_dialog.GetSpreadIndex()) : nullptr;
}

int CExportAnimationPage::GetFrameCount() const
{
    CSpread* pSpread = GetSpread();
    return pSpread != nullptr ? pSpread->GetFrameCount() : 0;
}

// Frame numbers and layer indices are separate countings, so the spread translates one into the
// other. Null when there is no spread or no layer for the frame.
CLayer* CExportAnimationPage::FrameLayer(int frame) const
{
    CSpread* pSpread = GetSpread();
    const int index = pSpread != nullptr ? pSpread->GetLayerIndexOfFrame(frame) : -1;
    return index >= 0 ? pSpread->GetLayer(index) : nullptr;
}

// A delay edited on the page wins over the layer's own, so playback follows edits that are not yet
// applied.
int CExportAnimationPage::GetDelay(int frame) const
{
    const auto edited = m_delays.find(frame);
    if (edited != m_delays.end())
        return edited->second;
    const CLayer* pLayer = FrameLayer(frame);
    return pLayer != nullptr ? pLayer->GetFrameDuration() : 0;
}

bool CExportAnimationPage::IsAnimationFilter() const
{
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    const int index = m_pRecord->m_nFilterIndex;
    return index >= 0 && index < filters.GetSize() && filters[index]->IsAnimation();
}

// Playback is stopped before the record is exchanged, because ShowFrame writes the current frame
// into the record.
void CExportAnimationPage::Load(CExportOptions* pRecord)
{
    Stop();
    m_pRecord = pRecord;
    if (pRecord->m_nFrame >= 0)
        m_frame = pRecord->m_nFrame;
    if (GetSafeHwnd() != nullptr) {
        SelectTreeItem(m_frame);
        UpdateEnabling();
    }
}

// Only playback ends here; edited timing waits for ApplyTiming.
void CExportAnimationPage::Commit() { Stop(); }

BOOL CExportAnimationPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Filling the loop box sends EN_CHANGE. Without the flag, the 1 shown for an endless loop
    // would reach OnCommand and replace the -1 in m_loopCount.
    m_updating = true;
    const bool forever = m_loopCount == -1;
    CheckRadioButton(IDC_EXPORT_LOOP_TIMES, IDC_EXPORT_LOOP_FOREVER, forever ? IDC_EXPORT_LOOP_FOREVER : IDC_EXPORT_LOOP_TIMES);
    SetDlgItemInt(IDC_EXPORT_LOOP, forever ? 1U : static_cast<UINT>(m_loopCount), FALSE);
    for (LPCTSTR text : { L"None", L"Restore Background", L"Restore Previous" })
        SendDlgItemMessage(IDC_EXPORT_DISPOSAL, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    CSpread* pSpread = GetSpread();
    for (int frame = 0; frame < GetFrameCount(); ++frame) {
        CLayer* pLayer = FrameLayer(frame);
        TVINSERTSTRUCTW item {};
        item.hParent = TVI_ROOT;
        item.hInsertAfter = TVI_LAST;
        item.item.mask = TVIF_TEXT | TVIF_PARAM;
        CString name = pLayer != nullptr ? pLayer->GetName() : CString();
        item.item.pszText = name.GetBuffer();
        // The frame number travels with the item: SelectTreeItem searches for it and OnNotify
        // reads it back.
        item.item.lParam = frame;
        SendDlgItemMessage(IDC_EXPORT_FRAMES, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        name.ReleaseBuffer();
    }
    (void)pSpread;
    m_updating = false;
    SelectTreeItem(m_frame);
    SetDlgItemInt(IDC_EXPORT_DURATION, static_cast<UINT>(GetDelay(m_frame) / 10), FALSE);
    UpdateEnabling();
    return TRUE;
}

// Walks the root items for the one carrying the frame number; without a match the selection stays
// as it is.
void CExportAnimationPage::SelectTreeItem(int frame)
{
    HWND tree = GetDlgItem(IDC_EXPORT_FRAMES)->GetSafeHwnd();
    HTREEITEM item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    while (item != nullptr) {
        TVITEMW data {};
        data.mask = TVIF_PARAM;
        data.hItem = item;
        ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
        if (static_cast<int>(data.lParam) == frame) {
            // Selecting an item sends TVN_SELCHANGED at once, which would call ShowFrame again
            // from OnNotify. The old flag is restored rather than cleared, since a caller may have
            // set it already.
            const bool updating = m_updating;
            m_updating = true;
            ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            m_updating = updating;
            return;
        }
        item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    }
}

// While playing, the picture comes from the list rendered by Play, which avoids rendering the
// document on each step; otherwise the dialog renders its preview anew for the frame just
// recorded.
void CExportAnimationPage::ShowFrame(int frame)
{
    m_frame = frame;
    m_pRecord->m_nFrame = frame;
    if (m_playing && m_frames != nullptr) {
        IMGBITMAPHANDLE item;
        if (ImgGetBitmapListItem(m_frames, static_cast<UINT>(frame), &item) == IMG_SUCCESS) {
            HGLOBAL dib = nullptr;
            if (ImgConvertToDIB(&item, &dib) == IMG_SUCCESS) {
                Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
                bitmap = new QuarnGDI::CLtBitmap;
                if (bitmap->CreateFromHglobal(dib))
                    m_dialog.ShowBitmapInPreview(bitmap.Get());
                ::GlobalFree(dib);
            }
        }
    } else {
        m_dialog.RenderCurrentPreview();
    }
    if (GetSafeHwnd() != nullptr)
        SelectTreeItem(frame);
}

void CExportAnimationPage::UpdateEnabling()
{
    if (GetSafeHwnd() == nullptr)
        return;
    const bool forever = IsDlgButtonChecked(IDC_EXPORT_LOOP_FOREVER) == BST_CHECKED;
    GetDlgItem(IDC_EXPORT_STOP)->EnableWindow(m_playing);
    // Playing needs an export filter that writes animations, as well as playback being stopped.
    GetDlgItem(IDC_EXPORT_PLAY)->EnableWindow(!m_playing && IsAnimationFilter());
    for (int id : { IDC_EXPORT_FIRST_FRAME, IDC_EXPORT_PREVIOUS_FRAME, IDC_EXPORT_NEXT_FRAME, IDC_EXPORT_LAST_FRAME,
                    IDC_EXPORT_LOOP_TIMES, IDC_EXPORT_LOOP_FOREVER, IDC_EXPORT_DURATION })
        GetDlgItem(id)->EnableWindow(!m_playing);
    GetDlgItem(IDC_EXPORT_LOOP)->EnableWindow(!m_playing && !forever);
}

void CExportAnimationPage::Play()
{
    Stop();
    CSpread* pSpread = GetSpread();
    if (pSpread == nullptr)
        return;
    if (m_frames != nullptr) {
        ImgDestroyBitmapList(m_frames);
        m_frames = nullptr;
    }
    // The last two arguments are those of a video export: every frame whole, on white. The list
    // outlives Stop and is replaced by the next Play.
    m_frames = pSpread->RenderThumbnail(nullptr, m_pRecord->m_nResolution, false, true);
    if (m_frames == nullptr)
        return;
    // Set before ShowFrame(0), which would otherwise render the preview instead of using the list.
    m_playing = true;
    UpdateEnabling();
    // -1 stands for endless; a loop count of 0 still plays once.
    m_loopsLeft = IsDlgButtonChecked(IDC_EXPORT_LOOP_FOREVER) == BST_CHECKED ? -1
                                                                               : std::max(1, m_loopCount);
    m_ticks = 0;
    ShowFrame(0);
    SetTimer(kPlayTimer, 10, nullptr);
}

// Harmless when nothing plays, so callers need not check first. The window may not exist, hence
// the test before touching the timer.
void CExportAnimationPage::Stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    if (GetSafeHwnd() != nullptr) {
        KillTimer(kPlayTimer);
        UpdateEnabling();
    }
}

// A delay of 120 lasts 12 ticks, and one below 10 moves on at every tick. A timer message still
// queued after Stop is ignored.
void CExportAnimationPage::OnTimer(UINT_PTR id)
{
    if (id != kPlayTimer || !m_playing)
        return;
    // A frame shows for its delay in ticks of 10 ms.
    if (++m_ticks < GetDelay(m_frame) / 10)
        return;
    m_ticks = 0;
    int next = m_frame + 1;
    if (next >= GetFrameCount()) {
        // With two loops left, the first end counts down to 1 and wraps to frame 0; the second
        // reaches 0 and stops on the last frame. The endless -1 fails the first test and keeps
        // wrapping.
        if (m_loopsLeft > 0 && --m_loopsLeft == 0) {
            Stop();
            return;
        }
        next = 0;
    }
    ShowFrame(next);
}

BOOL CExportAnimationPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == IDC_EXPORT_FRAMES && pHeader->code == TVN_SELCHANGEDW && !m_updating) {
        const NMTREEVIEWW* pTree = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        const int frame = static_cast<int>(pTree->itemNew.lParam);
        ShowFrame(frame);
        // The box shows a tenth of the delay, rounded down. Taken as typing, a delay of 125 shown
        // as 12 would come back as 120.
        m_updating = true;
        SetDlgItemInt(IDC_EXPORT_DURATION, static_cast<UINT>(GetDelay(frame) / 10), FALSE);
        m_updating = false;
        return TRUE;
    }
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

// Messages caused by the page's own updates go straight to the base class and change no timing.
BOOL CExportAnimationPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (m_updating)
        return CPropertyPage::OnCommand(wParam, lParam);
    const int count = GetFrameCount();
    auto text = [this](int control) {
        CString value;
        GetDlgItemText(control, value);
        return value;
    };
    switch (id) {
    case IDC_EXPORT_FIRST_FRAME:
        ShowFrame(0);
        return TRUE;
    case IDC_EXPORT_LAST_FRAME:
        ShowFrame(std::max(count - 1, 0));
        return TRUE;
    case IDC_EXPORT_PREVIOUS_FRAME:
        // Stepping back from the first frame wraps to the last; with no frames the maximum keeps
        // the number at 0.
        ShowFrame(m_frame > 0 ? m_frame - 1 : std::max(count - 1, 0));
        return TRUE;
    case IDC_EXPORT_NEXT_FRAME:
        ShowFrame(m_frame + 1 < count ? m_frame + 1 : 0);
        return TRUE;
    case IDC_EXPORT_PLAY:
        Play();
        return TRUE;
    case IDC_EXPORT_STOP:
        Stop();
        return TRUE;
    case IDC_EXPORT_DURATION:
        // An empty box is passed over, so clearing it to type a new number keeps the last value.
        // The edit is filed under the current frame, 12 being kept as 120.
        if (code == EN_CHANGE && !text(IDC_EXPORT_DURATION).IsEmpty())
            m_delays[m_frame] = _ttoi(text(IDC_EXPORT_DURATION)) * 10;
        return TRUE;
    case IDC_EXPORT_LOOP:
        if (code == EN_CHANGE && !text(IDC_EXPORT_LOOP).IsEmpty())
            m_loopCount = std::clamp(_ttoi(text(IDC_EXPORT_LOOP)), 0, kMaxLoops);
        return TRUE;
    case IDC_EXPORT_LOOP_TIMES:
        if (code == BN_CLICKED) {
            // Reads the count back from the box, since choosing the endless loop had replaced it
            // with -1.
            m_loopCount = std::clamp(_ttoi(text(IDC_EXPORT_LOOP)), 0, kMaxLoops);
            UpdateEnabling();
        }
        return TRUE;
    case IDC_EXPORT_LOOP_FOREVER:
        if (code == BN_CLICKED) {
            m_loopCount = -1;
            UpdateEnabling();
        }
        return TRUE;
    default:
        return CPropertyPage::OnCommand(wParam, lParam);
    }
}

// Only real differences count: a delay edited and then set back leaves no entry, and with nothing
// changed no undo event is made and the document is not marked modified.
void CExportAnimationPage::ApplyTiming()
{
    CVectrineDoc* pDoc = m_dialog.GetDocument();
    if (pDoc == nullptr)
        return;
    std::map<int, int> changed;
    for (const auto& [frame, delay] : m_delays)
        if (const CLayer* pLayer = FrameLayer(frame); pLayer != nullptr && pLayer->GetFrameDuration() != delay)
            changed[frame] = delay;
    const bool loopChanged = m_loopCount != pDoc->GetAnimationInfo().GetSecondValue();
    if (changed.empty() && !loopChanged)
        return;
    auto* pEvent = new CUndoAnimationTiming(pDoc, m_dialog.GetSpreadIndex());
    for (const auto& [frame, delay] : changed) {
        CLayer* pLayer = FrameLayer(frame);
        // The layer goes into the event before its duration is set, so the event meets it with the
        // old value; the loop count below keeps the same order.
        pEvent->AddLayer(pLayer);
        pLayer->SetFrameDuration(delay);
    }
    if (loopChanged) {
        pEvent->AddLoopCount();
        CAnimationInfo& info = pDoc->GetAnimationInfo();
        // Both values are set together, so the first is passed back unchanged.
        info.SetValues(info.GetFirstValue(), m_loopCount);
    }
    const CString description(L"Animation Timing");
    UndoDoc::AddUndoEvent(pDoc, pEvent, &description);
    pDoc->SetModifiedFlag();
}
