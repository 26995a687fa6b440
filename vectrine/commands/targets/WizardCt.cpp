#include "commands/targets/WizardCt.h"

#include "browser/wizards/AreaWizard.h"
#include "browser/wizards/CurveTextWizEdit.h"
#include "browser/wizards/CurveTextWizFirst.h"
#include "browser/wizards/CurveTextWizSelection.h"
#include "browser/wizards/CurveTextWizText.h"
#include "browser/wizards/CurveTextWizardInfo.h"
#include "browser/wizards/EnvelopeWizEdit.h"
#include "browser/wizards/EnvelopeWizFirst.h"
#include "browser/wizards/EnvelopeWizSelection.h"
#include "browser/wizards/EnvelopeWizText.h"
#include "browser/wizards/EnvelopeWizardInfo.h"
#include "model/commands/CmdEnvelope.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/tables/gallery/CurveStyles.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "tools/place/Placeable.h"
#include "view/VectrineView.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/TextPictureCmdsRes.h"
#include "Vectrine/WizardsRes.h"

#include <Common/ResString.h>
#include <Q2DEnvelopeStyles.h>

IMPLEMENT_DYNAMIC(CWizardCt, CBaseCt)

BEGIN_MESSAGE_MAP(CWizardCt, CBaseCt)
    ON_COMMAND(ID_WIZARD_LOGO, &CWizardCt::OnLogoWizard)
    ON_COMMAND(ID_WIZARD_WATERMARK, &CWizardCt::OnWatermarkWizard)
    ON_COMMAND(ID_ENVELOPE_WIZARD, &CWizardCt::OnEnvelopeWizard)
    ON_COMMAND(ID_CURVE_TEXT_WIZARD, &CWizardCt::OnCurveTextWizard)
END_MESSAGE_MAP()

namespace {

// The placing size of an object: its bounds.
CSize BoundsSize(const CBaseDo& object)
{
    const CRect bounds = object.GetBoundsRect(0);
    return bounds.Size();
}

} // namespace

// --- design wizards ---------------------------------------------------------------------------

void CWizardCt::OnLogoWizard() { RunDesignWizard(ID_WIZARD_LOGO); }

void CWizardCt::OnWatermarkWizard() { RunDesignWizard(ID_WIZARD_WATERMARK); }

void CWizardCt::RunDesignWizard(UINT commandId)
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    const bool logo = commandId == ID_WIZARD_LOGO;
    CAreaWizard wizard;
    const CString caption = QCResString(logo ? IDS_WIZARD_LOGO_TITLE : IDS_WIZARD_WATERMARK_TITLE);
    const CString name = QCResString(logo ? IDS_WIZARD_LOGO_NAME : IDS_WIZARD_WATERMARK_NAME);
    wizard.SetTitle(caption);
    wizard.SetFirstAndLastPages(-1, logo ? CAreaWizard::LogoLastPage : CAreaWizard::WatermarkLastPage);
    wizard.SetPicture(logo ? CAreaWizard::LogoPicture : CAreaWizard::WatermarkPicture);
    wizard.SetRootFolder(logo ? L"Templates\\Logo" : L"Templates\\Watermark");
    wizard.SetPlacementMode(logo ? 0 : 2);
    wizard.SetName(&name);
    wizard.SetKindTag(logo ? CAreaWizard::KindLogo : CAreaWizard::KindWatermark);
    wizard.SetPlacementCommand(static_cast<int>(commandId));
    wizard.SetDocument(m_pDoc, m_pView);
    wizard.SetAreaSelection(GetSelection());
    wizard.DoModal();
}

// --- envelope wizard --------------------------------------------------------------------------

void CWizardCt::OnEnvelopeWizard()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr)
        return;
    CEnvelopeWizardInfo info(pSelection);
    const bool selectedEnvelope = info.GetSelectedEnvelope() != nullptr;
    CEnvelopeWizFirst first(&info);
    CEnvelopeWizEdit edit(&info);
    CEnvelopeWizText text(&info);
    CEnvelopeWizSelection selection(&info);
    CWizardSheet sheet(IDS_ENVELOPE_WIZARD_TITLE, m_pView, 0);
    if (selectedEnvelope)
        sheet.AddPage(&edit);
    else
        sheet.AddPage(&first);
    sheet.AddPage(&text);
    sheet.AddPage(&selection);
    sheet.SetWizardMode();
    sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    if (sheet.DoModal() != ID_WIZFINISH)
        return;
    CPreferences::Wizards().SetEnvelopeWizard(info.m_useNextTime);
    ApplyEnvelopeWizard(info, selectedEnvelope);
}

void CWizardCt::ApplyEnvelopeWizard(const CEnvelopeWizardInfo& info, bool selectedEnvelope)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr)
        return;
    if (pSelection->GetCount() > 0 && info.m_useSelection) {
        if (!CheckLocks())
            return;
        if (selectedEnvelope)
            SendToMainWindow(ID_ENVELOPE_REMOVE);
        if (info.m_style != CEnvelopeWizardInfo::StyleRemove && pSelection->GetCount() == 1)
            m_pDoc->DoCmd(new CCmdEnvelope(CCmdEnvelope::Apply, info.m_style));
        return;
    }
    if (info.m_text.IsEmpty())
        return;
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    text->SetDocumentRoot(&m_pDoc->GetStoryRoot());
    text->SetText(info.m_text);
    m_pDoc->GetObjectDefaults().ApplyTo(text.Get(), false);
    Kernel::CPtr<CEnvelopeDo> envelope(new CEnvelopeDo);
    envelope->GetContainer()->Add(text.Get());
    envelope->GetContainer()->OnChildrenChanged();
    if (const Q2DEnvelope* pStyle = Q2DGetDefaultEnvelopeStyles().GetAt(info.m_style)) {
        envelope->SetEnvelope(*pStyle);
        envelope->SetStyleIndex(info.m_style);
    }
    const CSize size = BoundsSize(*envelope);
    BeginPlace(m_pView, new CPlaceableBaseDo(envelope.Get()), size.cx, size.cy, 0);
}

// --- curve text wizard ------------------------------------------------------------------------

void CWizardCt::OnCurveTextWizard()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr)
        return;
    CCurveTextWizardInfo info(pSelection);
    CCurveTextWizFirst first(&info);
    CCurveTextWizEdit edit(&info);
    CCurveTextWizText text(&info);
    CCurveTextWizSelection selection(&info);
    CWizardSheet sheet(IDS_CURVE_TEXT_WIZARD_TITLE, m_pView, 0);
    sheet.AddPage(&first);
    sheet.AddPage(&edit);
    sheet.AddPage(&text);
    sheet.AddPage(&selection);
    sheet.SetWizardMode();
    sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    if (sheet.DoModal() != ID_WIZFINISH)
        return;
    CPreferences::Wizards().SetCurveTextWizard(info.m_useNextTime);
    ApplyCurveTextWizard(info);
}

void CWizardCt::ApplyPresetPath(int preset, CCurveTextDo& curveText)
{
    if (const Q2DPolyCurve* pStyle = CCurveStyles::Instance().GetAt(preset))
        curveText.SetPath(new Q2DPolyCurve(*pStyle));
    curveText.SetPresetPath(preset);
    curveText.SetUsePresetPath(preset != 0);
    curveText.FitToPresetPath();
    curveText.Relayout();
}

void CWizardCt::ApplyCurveTextWizard(CCurveTextWizardInfo& info)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr)
        return;
    int operation = info.m_case;
    const int preset = info.m_style;
    CArtTextDo* pText = info.GetText();
    const bool hasText = pText != nullptr && !pText->IsEmpty();
    if ((operation == CCurveTextWizardInfo::CaseOther && preset != 0) ||
        (operation == CCurveTextWizardInfo::CaseCurveText && info.m_newText != 0))
        operation = CCurveTextWizardInfo::CaseNothing;
    if (operation == CCurveTextWizardInfo::CaseTextAndObject && preset != 0) {
        // Only the text goes on the preset curve.
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::BeginChange);
        for (int i = 0; i < pSelection->GetCount(); ++i)
            if (auto* pArt = dynamic_cast<CArtTextDo*>(pSelection->GetItem(i))) {
                pSelection->SetSingle(pArt);
                break;
            }
        m_pDoc->BroadcastHint(DocHint::EndChange);
        m_pDoc->CloseCmdGroup();
        operation = CCurveTextWizardInfo::CaseArtText;
    }

    if (operation == CCurveTextWizardInfo::CaseNothing) {
        auto* pPath = dynamic_cast<CFilledDo*>(info.m_path.Get());
        if (!hasText || pPath == nullptr)
            return;
        Kernel::CPtr<CArtTextDo> text(dynamic_cast<CArtTextDo*>(pText->Clone()));
        Kernel::CPtr<CFilledDo> path(dynamic_cast<CFilledDo*>(pPath->Clone()));
        Kernel::CPtr<CCurveTextDo> onCurve(new CCurveTextDo(text.Get(), path.Get()));
        onCurve->SetDocumentRoot(&m_pDoc->GetStoryRoot());
        ApplyPresetPath(preset, *onCurve);
        const CSize size = BoundsSize(*onCurve);
        BeginPlace(m_pView, new CPlaceableBaseDo(onCurve.Get()), size.cx, size.cy, 0);
        return;
    }
    if (!m_pView->CheckCurrentLayerEditable(pSelection->GetSpreadIndex()))
        return;

    switch (operation) {
    case CCurveTextWizardInfo::CaseCurveText: {
        if (preset == 0)
            return;
        if (preset == CCurveTextWizardInfo::StyleRemove) {
            SendToMainWindow(ID_CURVE_TEXT_STRAIGHTEN);
            return;
        }
        auto* pCurveText = pSelection->GetCount() == 1 ? dynamic_cast<CCurveTextDo*>(pSelection->GetItem(0)) : nullptr;
        if (pCurveText == nullptr)
            return;
        const CString description = L"Curve Edit";
        CDocEditScope edit(*m_pDoc, &description);
        ApplyPresetPath(preset, *pCurveText);
        if (pText != nullptr && pText->GetTextAtt() != nullptr)
            pCurveText->SetTextAtt(new CTextAtt(*pText->GetTextAtt()));
        pCurveText->Relayout();
        return;
    }
    case CCurveTextWizardInfo::CaseArtText: {
        m_pDoc->OpenCmdGroup();
        SendToMainWindow(ID_CURVE_TEXT_FIT);
        m_pDoc->BroadcastHint(DocHint::BeginEdit);
        if (pSelection->GetCount() == 1)
            if (auto* pCurveText = dynamic_cast<CCurveTextDo*>(pSelection->GetItem(0))) {
                ApplyPresetPath(preset, *pCurveText);
                if (pText != nullptr && pText->GetTextAtt() != nullptr)
                    pCurveText->SetTextAtt(new CTextAtt(*pText->GetTextAtt()));
                pCurveText->Relayout();
            }
        m_pDoc->BroadcastHint(DocHint::EndEdit);
        m_pDoc->CloseCmdGroup();
        return;
    }
    case CCurveTextWizardInfo::CaseOther: {
        if (!hasText)
            return;
        CSpread* pSpread = pSelection->GetSpread();
        if (pSpread == nullptr)
            return;
        const int spread = pSelection->GetSpreadIndex();
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
        m_pDoc->BroadcastHint(DocHint::BeginChange);
        SendToMainWindow(ID_CONVERT_TO_CURVES);
        SendToMainWindow(ID_CLEAN_CURVES);
        CBaseDoPtr converted = pSelection->GetCount() > 0 ? pSelection->GetItem(0) : nullptr;
        CBaseDoPtr copy(pText->Clone());
        copy->SetDocumentRoot(&m_pDoc->GetStoryRoot());
        pSpread->AddObject(copy.Get());
        pSelection->SetSingle(copy.Get(), spread);
        UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), nullptr);
        pSelection->RemoveAll();
        pSelection->Add(copy.Get(), spread);
        if (converted != nullptr)
            pSelection->Add(converted.Get(), spread);
        SendToMainWindow(ID_CURVE_TEXT_FIT);
        m_pDoc->BroadcastHint(DocHint::EndChange);
        m_pDoc->CloseCmdGroup();
        return;
    }
    case CCurveTextWizardInfo::CaseTextAndObject: {
        const int spread = pSelection->GetSpreadIndex();
        CBaseDoPtr text;
        for (int i = 0; i < pSelection->GetCount() && text == nullptr; ++i)
            if (dynamic_cast<CArtTextDo*>(pSelection->GetItem(i)) != nullptr)
                text = pSelection->GetItem(i);
        if (text == nullptr)
            return;
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
        m_pDoc->BroadcastHint(DocHint::BeginChange);
        pSelection->RemoveAt(pSelection->IndexOf(text.Get()));
        SendToMainWindow(ID_CONVERT_TO_CURVES);
        SendToMainWindow(ID_CLEAN_CURVES);
        pSelection->Add(text.Get(), spread);
        SendToMainWindow(ID_CURVE_TEXT_FIT);
        m_pDoc->BroadcastHint(DocHint::EndChange);
        m_pDoc->CloseCmdGroup();
        return;
    }
    default: return;
    }
}
