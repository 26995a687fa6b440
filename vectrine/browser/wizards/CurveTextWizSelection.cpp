/*
 * Lets the user pick a preset curve or the selection's own path and shows the result at once. Both
 * handlers write m_style in the shared record and then call BuildCurveTextPreview, which builds a
 * curve text from clones and hands it to the preview pane. List rows count from 0 and preset
 * styles from 1, so row 2 is style 3, while style 0 stands for the path as it is. AnalyseSelection
 * must have filled the record before this page is shown.
 */
#include "browser/wizards/CurveTextWizSelection.h"

#include "browser/wizards/CurveTextWizardInfo.h"
#include "dialogs/DoPane.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/selection/Selection.h"
#include "model/tables/gallery/CurveStyles.h"

#include "Vectrine/WizardsRes.h"

#include <QuarnGDI/fills/Fill.h>

namespace {

constexpr int kCurveCells = 14;

} // namespace

BEGIN_MESSAGE_MAP(CCurveTextWizSelection, CWizardPage)
    ON_LBN_SELCHANGE(IDC_WIZ_CURVE_LIST, &CCurveTextWizSelection::OnCurveChosen)
    ON_LBN_DBLCLK(IDC_WIZ_CURVE_LIST, &CCurveTextWizSelection::OnListDoubleClick)
    ON_BN_CLICKED(IDC_WIZ_USE_SELECTION, &CCurveTextWizSelection::OnUseCurrentSelection)
END_MESSAGE_MAP()

CCurveTextWizSelection::CCurveTextWizSelection(CCurveTextWizardInfo* pInfo)
    : CWizardPage(IDD_CURVE_TEXT_WIZ_SELECTION, 0), m_pInfo(pInfo)
{
    SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

// Defined here because destroying the unique_ptr needs the complete CDoPane, which the header only
// declares.
CCurveTextWizSelection::~CCurveTextWizSelection() = default;

BOOL CCurveTextWizSelection::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    if (m_pPreviewPane == nullptr) {
        m_pPreviewPane = std::make_unique<CDoPane>();
        m_pPreviewPane->SetKeepAspect(1);
        m_pPreviewPane->ReplaceControl(this, IDC_WIZ_CURVE_PREVIEW);
    }
    if (m_curves.SubclassDlgItem(IDC_WIZ_CURVE_LIST, this))
        m_curves.LoadStrip(IDB_CURVE_TEXT_WIZ_STYLES, kCurveCells, 1);
    // Where OnSetActive goes by the list, style 3 selects row 3 - 1 = 2.
    m_pInfo->m_style = 3;
    return TRUE;
}

BOOL CCurveTextWizSelection::OnSetActive()
{
    if (!CWizardPage::OnSetActive())
        return FALSE;
    UpdateData(FALSE);
    // A removal (-1) or an own path (0) left in the record has no row; it is raised to 1, which
    // selects row 0.
    if (m_pInfo->m_style < 1)
        m_pInfo->m_style = 1;
    m_curves.SetCurSel(m_pInfo->m_style - 1);
    CWnd* pUseSelection = GetDlgItem(IDC_WIZ_USE_SELECTION);
    switch (m_pInfo->m_case) {
    case CCurveTextWizardInfo::CaseNothing:
    case CCurveTextWizardInfo::CaseArtText:
        if (pUseSelection != nullptr)
            pUseSelection->EnableWindow(FALSE);
        // Setting the list's selection in code sends no LBN_SELCHANGE, so the handler is called
        // directly to build the preview.
        OnCurveChosen();
        break;
    case CCurveTextWizardInfo::CaseCurveText:
        if (pUseSelection != nullptr)
            pUseSelection->EnableWindow(m_pInfo->m_newText == 0);
        if (m_pInfo->m_newText != 0)
            OnCurveChosen();
        else
            OnUseCurrentSelection();
        break;
    default: OnUseCurrentSelection(); break;
    }
    return TRUE;
}

void CCurveTextWizSelection::OnCurveChosen()
{
    CheckDlgButton(IDC_WIZ_USE_SELECTION, BST_UNCHECKED);
    const int chosen = m_curves.GetCurSel();
    // With no row selected the index is -1, and the style and preview stay as they were.
    if (chosen >= 0) {
        m_pInfo->m_style = chosen + 1;
        BuildCurveTextPreview();
    }
}

void CCurveTextWizSelection::OnUseCurrentSelection()
{
    CheckDlgButton(IDC_WIZ_USE_SELECTION, BST_CHECKED);
    m_curves.SetCurSel(-1);
    // m_ownStyle is the curve text's own preset, or 0 when the selection was something else.
    m_pInfo->m_style = m_pInfo->m_ownStyle;
    BuildCurveTextPreview();
}

void CCurveTextWizSelection::OnListDoubleClick() { PressNextButton(); }

BOOL CCurveTextWizSelection::OnKillActive()
{
    if (!CWizardPage::OnKillActive())
        return FALSE;
    UpdateData(TRUE);
    return TRUE;
}

BOOL CCurveTextWizSelection::OnWizardFinish() { return CWizardPage::OnWizardFinish(); }

// Mirrors the routes of the first and edit pages, so a route changed there needs the same change
// here.
LRESULT CCurveTextWizSelection::OnWizardBack()
{
    switch (m_pInfo->m_case) {
    case CCurveTextWizardInfo::CaseCurveText:
        return m_pInfo->m_newText != 0 ? IDD_CURVE_TEXT_WIZ_TEXT : IDD_CURVE_TEXT_WIZ_EDIT;
    case CCurveTextWizardInfo::CaseArtText:
    case CCurveTextWizardInfo::CaseTextAndObject: return IDD_CURVE_TEXT_WIZ_FIRST;
    default: return IDD_CURVE_TEXT_WIZ_TEXT;
    }
}

void CCurveTextWizSelection::BuildCurveTextPreview()
{
    m_preview = nullptr;
    CArtTextDo* pText = m_pInfo->GetText();
    auto* pPath = dynamic_cast<CFilledDo*>(m_pInfo->m_path.Get());
    if (pText != nullptr && !pText->IsEmpty() && pPath != nullptr) {
        Kernel::CPtr<CArtTextDo> text(dynamic_cast<CArtTextDo*>(pText->Clone()));
        Kernel::CPtr<CFilledDo> path(dynamic_cast<CFilledDo*>(pPath->Clone()));
        const int style = m_pInfo->m_style;
        if (style != 0)
            if (const Q2DPolyCurve* pStyle = CCurveStyles::Instance().GetAt(style)) {
                // The preset takes over the path's attributes but gets a null fill, and then
                // replaces the cloned path. If the style has no curve, the clone stays.
                Kernel::CPtr<CPolyCurveDo> preset(new CPolyCurveDo(*pStyle));
                preset->CopyAttributes(path.Get());
                preset->SetFill(QuarnGDI::CFill::GetNull(), false, false);
                path = preset.Get();
            }
        if (text != nullptr && path != nullptr) {
            Kernel::CPtr<CCurveTextDo> onCurve(new CCurveTextDo(text.Get(), path.Get()));
            if (m_pInfo->m_pSelection != nullptr)
                onCurve->SetDocumentRoot(m_pInfo->m_pSelection->GetStoryRoot());
            onCurve->SetPresetPath(style);
            onCurve->SetUsePresetPath(style != 0);
            onCurve->FitToPresetPath();
            m_preview = onCurve.Get();
        }
    }
    // Reached without a usable text or path too, when null replaces the previous preview.
    if (m_pPreviewPane != nullptr)
        m_pPreviewPane->SetObject(m_preview.Get());
}
