/*
 * Shows the default envelope shapes and tries the chosen one on a preview object that the page
 * owns. The preview is built from clones of the selection or from the typed text, OnEnvelopeChosen
 * gives it the listed shape, and ShowPreview hands it to the pane. On leaving, the list index
 * becomes the shared record's m_style, so list positions and default style indexes must agree.
 */
#include "browser/wizards/EnvelopeWizSelection.h"

#include "browser/wizards/EnvelopeWizardInfo.h"
#include "dialogs/DoPane.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/selection/Selection.h"

#include "Vectrine/WizardsRes.h"

#include <Q2DEnvelopeStyles.h>

namespace {

constexpr int kColumns = 4;
constexpr int kRows = 6;
constexpr int kInitialStyle = 11;
// A new envelope starts one inch square.
const CRect kInch(0, 0, 72000, 72000);

Kernel::CPtr<CEnvelopeDo> NewEnvelope()
{
    Kernel::CPtr<CEnvelopeDo> envelope(new CEnvelopeDo);
    envelope->SetBounds(kInch);
    return envelope;
}

} // namespace

BEGIN_MESSAGE_MAP(CEnvelopeWizSelection, CWizardPage)
    ON_LBN_SELCHANGE(IDC_WIZ_ENVELOPE_LIST, &CEnvelopeWizSelection::OnEnvelopeChosen)
    ON_LBN_DBLCLK(IDC_WIZ_ENVELOPE_LIST, &CEnvelopeWizSelection::OnListDoubleClick)
END_MESSAGE_MAP()

CEnvelopeWizSelection::CEnvelopeWizSelection(CEnvelopeWizardInfo* pInfo)
    : CWizardPage(IDD_ENVELOPE_WIZ_SELECTION, 0), m_pInfo(pInfo)
{
    SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

CEnvelopeWizSelection::~CEnvelopeWizSelection() = default;

void CEnvelopeWizSelection::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    // MFC exchanges data once within the base OnInitDialog, before the list is subclassed; until
    // then the index is left alone.
    if (m_envelopes.GetSafeHwnd() != nullptr)
        DDX_LBIndex(pDX, IDC_WIZ_ENVELOPE_LIST, m_index);
}

BOOL CEnvelopeWizSelection::OnInitDialog()
{
    if (m_pPreviewPane == nullptr) {
        m_pPreviewPane = std::make_unique<CDoPane>();
        m_pPreviewPane->SetKeepAspect(1);
    }
    CWizardPage::OnInitDialog();
    m_pPreviewPane->ReplaceControl(this, IDC_WIZ_ENVELOPE_PREVIEW);
    if (m_envelopes.SubclassDlgItem(IDC_WIZ_ENVELOPE_LIST, this))
        m_envelopes.LoadStrip(IDB_ENVELOPE_WIZ_STYLES, kColumns, kRows);
    // Set before the preview is built, because BuildPreviewFromSelection replaces it by the style
    // of a selected envelope.
    m_pInfo->m_style = kInitialStyle;
    if (m_pInfo->m_useSelection)
        BuildPreviewFromSelection();
    else
        BuildPreviewFromText();
    return TRUE;
}

BOOL CEnvelopeWizSelection::OnSetActive()
{
    if (!CWizardPage::OnSetActive())
        return FALSE;
    // The removal style, -1, has no place in the list, so the first shape is taken instead.
    if (m_pInfo->m_style == CEnvelopeWizardInfo::StyleRemove)
        m_pInfo->m_style = 0;
    m_index = m_pInfo->m_style;
    UpdateData(FALSE);
    // The text may have been edited since the last visit, so its preview is made anew before the
    // shape is applied to it.
    if (!m_pInfo->m_useSelection)
        BuildPreviewFromText();
    OnEnvelopeChosen();
    return TRUE;
}

void CEnvelopeWizSelection::OnEnvelopeChosen()
{
    UpdateData(TRUE);
    auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(m_preview.Get());
    // An index of -1 (no shape chosen), a missing preview or an index without a style leaves the
    // shape as it is; the pane is still refreshed, with null when there is no preview.
    if (m_index >= 0 && pEnvelope != nullptr)
        if (const Q2DEnvelope* pStyle = Q2DGetDefaultEnvelopeStyles().GetAt(m_index)) {
            pEnvelope->SetEnvelope(*pStyle);
            pEnvelope->SetStyleIndex(m_index);
        }
    ShowPreview();
}

void CEnvelopeWizSelection::OnListDoubleClick() { PressNextButton(); }

BOOL CEnvelopeWizSelection::OnKillActive()
{
    if (!CWizardPage::OnKillActive())
        return FALSE;
    m_pInfo->m_style = m_index;
    return TRUE;
}

BOOL CEnvelopeWizSelection::OnWizardFinish()
{
    // Finish leaves the page without its kill step: the choice is taken here.
    if (!OnKillActive())
        return FALSE;
    return CWizardPage::OnWizardFinish();
}

// Back retraces the way in: new text came from the text page, a selected envelope from the edit
// page, any other selection from the first page.
LRESULT CEnvelopeWizSelection::OnWizardBack()
{
    if (!m_pInfo->m_useSelection)
        return IDD_ENVELOPE_WIZ_TEXT;
    return m_pInfo->GetSelectedEnvelope() != nullptr ? IDD_ENVELOPE_WIZ_EDIT : IDD_ENVELOPE_WIZ_FIRST;
}

void CEnvelopeWizSelection::BuildPreviewFromSelection()
{
    m_preview = nullptr;
    CSelection* pSelection = m_pInfo->m_pSelection;
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    // An envelope that is already selected is cloned whole and keeps its own style, rather than
    // being put inside a second envelope.
    if (CEnvelopeDo* pSelected = m_pInfo->GetSelectedEnvelope()) {
        m_preview = pSelected->Clone();
        m_pInfo->m_style = pSelected->GetStyleIndex();
        return;
    }
    Kernel::CPtr<CEnvelopeDo> envelope = NewEnvelope();
    CDoContainer* pChildren = envelope->GetContainer();
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        // Objects the envelope's container refuses are left out of the preview.
        if (pChildren->CanAccept(pObject)) {
            CBaseDoPtr copy(pObject->Clone());
            pChildren->Add(copy.Get());
        }
    }
    // Told once after the last child is in, not once for each child.
    pChildren->OnChildrenChanged();
    m_preview = envelope.Get();
}

void CEnvelopeWizSelection::BuildPreviewFromText()
{
    m_preview = nullptr;
    if (m_pInfo->m_text.IsEmpty())
        return;
    Kernel::CPtr<CEnvelopeDo> envelope = NewEnvelope();
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    // The text object gets its story root before SetText gives it any text.
    if (m_pInfo->m_pSelection != nullptr)
        text->SetDocumentRoot(m_pInfo->m_pSelection->GetStoryRoot());
    text->SetText(m_pInfo->m_text);
    envelope->GetContainer()->Add(text.Get());
    envelope->GetContainer()->OnChildrenChanged();
    m_preview = envelope.Get();
}

void CEnvelopeWizSelection::ShowPreview()
{
    if (m_pPreviewPane != nullptr)
        m_pPreviewPane->SetObject(m_preview.Get());
}
