/*
 * Runs the preview from set-up to close. The constructor makes the animation control and the
 * buttons as objects without windows; OnControlsReady gives them windows, renders the spread into
 * one bitmap list and lends that list to the control. From then on the command handlers drive the
 * control, and it reports the end of a playback with kPlayEnded. The handlers keep the Play and
 * Stop buttons and the frame label in step with the control. The bitmap list belongs to the dialog
 * and has to outlive the control.
 */
#include "dialogs/AnimationViewer.h"

#include "Vectrine/AnimationPreviewRes.h"
#include "dialogs/AnimationCtrl.h"
#include "model/animation/AnimationInfo.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "studio/palettes/TPMouseSensitiveButton.h"

#include <commctrl.h>

#include <iterator>

namespace {

struct ButtonLook {
    LPCTSTR name;
    UINT command;
    // In the order SetBitmaps takes them: normal, down, off, hot.
    UINT bitmaps[4];
};

// One row for each entry of m_buttons, in the order of the enum below. OnControlsReady indexes
// this table by button position, so a new button needs a row here, an enumerator and a larger
// array.
const ButtonLook kButtons[] = {
    { L"PLAYBUTTON", ID_ANIM_PREVIEW_PLAY, { IDB_ANIM_PLAY, IDB_ANIM_PLAY_DOWN, IDB_ANIM_PLAY_OFF, IDB_ANIM_PLAY_HOT } },
    { L"STOPBUTTON", ID_ANIM_PREVIEW_STOP, { IDB_ANIM_STOP, IDB_ANIM_STOP_DOWN, IDB_ANIM_STOP_OFF, IDB_ANIM_STOP_HOT } },
    { L"BACKBUTTON", ID_ANIM_PREVIEW_BACK, { IDB_ANIM_BACK, IDB_ANIM_BACK_DOWN, IDB_ANIM_BACK_OFF, IDB_ANIM_BACK_HOT } },
    { L"FORWARDBUTTON", ID_ANIM_PREVIEW_FORWARD,
      { IDB_ANIM_FORWARD, IDB_ANIM_FORWARD_DOWN, IDB_ANIM_FORWARD_OFF, IDB_ANIM_FORWARD_HOT } },
};

enum { kPlay, kStop, kBack, kForward };

} // namespace

BEGIN_MESSAGE_MAP(CAnimationViewer, CAnsweredDialog)
    ON_COMMAND(ID_ANIM_PREVIEW_PLAY, &CAnimationViewer::OnPlay)
    ON_COMMAND(ID_ANIM_PREVIEW_STOP, &CAnimationViewer::OnStop)
    ON_COMMAND(ID_ANIM_PREVIEW_BACK, &CAnimationViewer::OnBack)
    ON_COMMAND(ID_ANIM_PREVIEW_FORWARD, &CAnimationViewer::OnForward)
    ON_MESSAGE(CAnimationCtrl::kPlayEnded, &CAnimationViewer::OnPlayEnded)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, &CAnimationViewer::OnToolTipText)
END_MESSAGE_MAP()

CAnimationViewer::CAnimationViewer(CVectrineDoc* pDoc, CWnd* pParent, int autoplay)
    : CAnsweredDialog(IDD_ANIMATION_PREVIEW, pParent), m_pDoc(pDoc),
      m_pSpread(pDoc != nullptr ? pDoc->GetSpread(0) : nullptr)
{
    ::InterlockedExchange(&m_bAutoplay, autoplay);
    // Objects only at this point: their windows need the dialog's own window, which exists by the
    // time OnControlsReady runs.
    for (auto& button : m_buttons)
        button = std::make_unique<CTPMouseSensitiveButton>(false, 3);  // commands to the dialog
    m_pAnimation = std::make_unique<CAnimationCtrl>(this);
}

CAnimationViewer::~CAnimationViewer()
{
    // The control goes before the frames it shows.
    m_pAnimation.reset();
    for (auto& button : m_buttons)
        button.reset();
    // Still null when there was no spread or the pane could not be made.
    if (m_hFrames != nullptr)
        ImgDestroyBitmapList(m_hFrames);
}

void CAnimationViewer::OnControlsReady()
{
    // The left edge moves on by 27 pixels a button, giving 7, 34, 61 and 88.
    CRect rect(7, 7, 27, 110);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonLook& look = kButtons[i];
        m_buttons[i]->Create(look.name, WS_CHILD | WS_VISIBLE, rect, this, look.command);
        m_buttons[i]->SetBitmaps(look.bitmaps[0], look.bitmaps[1], look.bitmaps[2], look.bitmaps[3]);
        m_buttons[i]->SizeToBitmaps();
        rect.OffsetRect(27, 0);
    }
    if (!m_pAnimation->ReplaceControl(this, IDC_ANIM_PREVIEW_PANE))
        return;
    // Without a document the dialog still opens, with its buttons made but no frames rendered.
    if (m_pSpread == nullptr)
        return;
    CWaitCursor wait;
    CRect area;
    GetDlgItem(IDC_ANIM_PREVIEW_PANE)->GetClientRect(&area);
    // Leaves a 10 pixel margin on each side: a pane of 200 x 150 gives frames an area of 180 x
    // 130.
    area.DeflateRect(10, 10);
    m_hFrames = m_pSpread->RenderThumbnail(&area, 96, false, true);
    m_pAnimation->SetFrames(m_hFrames);
    // OnPlay sets the buttons and the label itself, so the set-up for a still frame below is
    // skipped.
    if (m_bAutoplay) {
        OnPlay();
        return;
    }
    // Opens on the layer that is current in the spread, since a layer's index is also its frame
    // number.
    const int current = m_pSpread->GetCurrentLayerIndex();
    m_pAnimation->ShowFrame(current);
    ShowFrameName(current);
    m_buttons[kStop]->Enable(FALSE);
}

void CAnimationViewer::OnPlay()
{
    m_buttons[kPlay]->Enable(FALSE);
    m_buttons[kStop]->Enable(TRUE);
    CString playing;
    playing.LoadString(IDS_ANIM_PREVIEW_PLAYING);
    SetDlgItemText(IDC_ANIM_PREVIEW_FRAME, playing);
    // The loop setting is read at each start, so a change in the document counts from the next
    // Play.
    const int loops = m_pDoc != nullptr ? m_pDoc->GetAnimationInfo().GetSecondValue() : 0;
    m_pAnimation->Play(0, 0, loops);
}

void CAnimationViewer::ShowStopped()
{
    m_buttons[kPlay]->Enable(TRUE);
    m_buttons[kStop]->Enable(FALSE);
}

void CAnimationViewer::OnStop()
{
    ShowStopped();
    m_pAnimation->Stop();
    ShowFrameName(m_pAnimation->GetCurrentFrame());
}

void CAnimationViewer::OnBack()
{
    ShowStopped();
    m_pAnimation->PrevFrame();
    ShowFrameName(m_pAnimation->GetCurrentFrame());
}

void CAnimationViewer::OnForward()
{
    ShowStopped();
    m_pAnimation->NextFrame();
    ShowFrameName(m_pAnimation->GetCurrentFrame());
}

// Leaves the dialog as OnStop does, but without calling Stop, because the playback is already
// over.
LRESULT CAnimationViewer::OnPlayEnded(WPARAM, LPARAM)
{
    ShowStopped();
    ShowFrameName(m_pAnimation->GetCurrentFrame());
    return 0;
}

void CAnimationViewer::ShowFrameName(int frame)
{
    // An index outside the layers leaves the label as it was; with 5 layers, 0 to 4 are accepted.
    if (m_pSpread == nullptr || frame < 0 || frame >= m_pSpread->GetLayerCount())
        return;
    SetDlgItemText(IDC_ANIM_PREVIEW_FRAME, m_pSpread->GetLayer(frame)->GetName());
}

CString CAnimationViewer::TipText(UINT id)
{
    CString text;
    // The Close button has the standard id IDOK, so its text is looked up under an id of its own.
    if (!text.LoadString(id == IDOK ? IDS_ANIM_PREVIEW_CLOSE : id))
        return CString();
    // "Play the animation\nPlay" gives "Play"; a string without a line feed is returned whole.
    const int feed = text.Find(L'\n');
    return feed < 0 ? text : text.Mid(feed + 1);
}

BOOL CAnimationViewer::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pTip = reinterpret_cast<TOOLTIPTEXT*>(pNMHDR);
    UINT_PTR id = pNMHDR->idFrom;
    // With this flag idFrom holds the control's window handle, not its id, and has to be turned
    // into the id that names the string.
    if (pTip->uFlags & TTF_IDISHWND)
        id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    const CString tip = TipText(static_cast<UINT>(id));
    // Copies into the tip's fixed buffer, cutting longer text and keeping room for the terminator.
    lstrcpyn(pTip->szText, tip, static_cast<int>(std::size(pTip->szText)));
    *pResult = 0;
    return TRUE;
}
