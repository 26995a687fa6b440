/*
 * Turns the selection into the text, path and case that the wizard's pages work from.
 * AnalyseSelection branches on one or two selected objects, takes what they offer as clones or
 * converted objects, and then fills the gaps, so both m_text and m_path are set when it returns.
 */
#include "browser/wizards/CurveTextWizardInfo.h"

#include "model/objects/BaseDo.h"
#include "model/objects/FilledDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/selection/Selection.h"
#include "model/tables/gallery/CurveStyles.h"

CCurveTextWizardInfo::CCurveTextWizardInfo(CSelection* pSelection) : m_pSelection(pSelection) {}

CCurveTextWizardInfo::~CCurveTextWizardInfo() = default;

CArtTextDo* CCurveTextWizardInfo::GetText() const { return dynamic_cast<CArtTextDo*>(m_text.Get()); }

// A conversion may give several curves; the first CPolyCurveDo in order is taken and the rest are
// dropped.
CBaseDoPtr ExtractFirstOutline(const CBaseDo& object)
{
    CBaseDoVector curves;
    object.ConvertToCurves(curves);
    for (const CBaseDoPtr& curve : curves)
        if (dynamic_cast<CPolyCurveDo*>(curve.Get()) != nullptr)
            return curve;
    return nullptr;
}

void CCurveTextWizardInfo::AnalyseSelection()
{
    const int count = m_pSelection != nullptr ? m_pSelection->GetCount() : 0;
    if (count == 1) {
        CBaseDo* pObject = m_pSelection->GetItem(0);
        if (auto* pArt = dynamic_cast<CArtTextDo*>(pObject)) {
            m_text = pArt->Clone();
            m_case = CaseArtText;
        } else if (auto* pCurveText = dynamic_cast<CCurveTextDo*>(pObject)) {
            m_text = pCurveText->ToArtText().Get();
            m_path = pCurveText->PathToCurveObject().Get();
            m_ownStyle = pCurveText->GetPreset();
            m_case = CaseCurveText;
        } else if (pObject->GetContainer() != nullptr) {
            // An object inside a container offers no path; the default one below is used.
            m_case = CaseNothing;
        } else {
            m_path = ExtractFirstOutline(*pObject);
            m_case = CaseOther;
        }
    } else if (count == 2) {
        CBaseDo* pFirst = m_pSelection->GetItem(0);
        CBaseDo* pSecond = m_pSelection->GetItem(1);
        auto* pArt = dynamic_cast<CArtTextDo*>(pFirst);
        // The two may be selected in either order, so the text is looked for in both places.
        CBaseDo* pOther = pSecond;
        if (pArt == nullptr) {
            pArt = dynamic_cast<CArtTextDo*>(pSecond);
            pOther = pFirst;
        }
        // Other pairs, and selections of three or more, leave m_case as it was.
        if (pArt != nullptr && dynamic_cast<CFilledDo*>(pOther) != nullptr) {
            m_text = pArt->Clone();
            m_path = ExtractFirstOutline(*pOther);
            m_case = CaseTextAndObject;
        }
    }
    if (m_text == nullptr) {
        Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
        text->SetText(CString());
        m_text = text.Get();
    }
    // Applies to a text taken from the selection as well as to the new empty one.
    if (m_pSelection != nullptr)
        m_text->SetDocumentRoot(m_pSelection->GetStoryRoot());
    if (m_path == nullptr) {
        const Q2DPolyCurve* pStyle = CCurveStyles::Instance().GetAt(0);
        m_path = pStyle != nullptr ? new CPolyCurveDo(*pStyle) : new CPolyCurveDo;
    }
}
