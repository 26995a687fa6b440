/*
 * Adds the grain, seed and size sliders to the axes editor. OnCmdMsg carries values both ways: an
 * update request copies the fill's value into the slider, and a slider notification copies the
 * slider's value into the fill through SetPlasmaValue, which records it as a step of its own.
 */
#include "tools/fill/FractalFillMt.h"

#include "Vectrine/FillToolsRes.h"

#include <QUI/SpinEditSlider.h>
#include <QuarnGDI/fills/FillFractal.h>

IMPLEMENT_DYNAMIC(CFractalFillMt, CAxesFillMt)

void CFractalFillMt::FillContextToolbarIds()
{
    CAxesFillMt::FillContextToolbarIds();
    for (UINT id : { 0u, UINT(ID_PLASMA_GRAIN), 0u, UINT(ID_PLASMA_SEED), 0u, UINT(ID_PLASMA_SIZE) })
        AddContextToolbarId(id);
}

void CFractalFillMt::SetPlasmaValue(UINT id, double value)
{
    auto* pFractal = dynamic_cast<QuarnGDI::CFillFractal*>(m_pFill.get());
    if (pFractal == nullptr)
        return;
    // The copy is saved and the feedback taken off while the fill still has its old value; only
    // then may the value change.
    SaveCopy();
    RedrawFeedback(m_pView, true);
    const int whole = static_cast<int>(value);
    if (id == ID_PLASMA_GRAIN)
        pFractal->SetGrain(whole);
    else if (id == ID_PLASMA_SEED)
        pFractal->SetSeed(whole);
    else
        pFractal->SetResolution(whole);
    RedrawFeedback(m_pView, false);
    CommitNamedEdit();
}

int CFractalFillMt::GetPlasmaValue(UINT id) const
{
    const auto* pFractal = dynamic_cast<const QuarnGDI::CFillFractal*>(m_pFill.get());
    if (pFractal == nullptr)
        return -1;
    return id == ID_PLASMA_GRAIN ? pFractal->GetGrain() : id == ID_PLASMA_SEED ? pFractal->GetSeed()
                                                                                : pFractal->GetResolution();
}

BOOL CFractalFillMt::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const bool plasma = nID == ID_PLASMA_GRAIN || nID == ID_PLASMA_SEED || nID == ID_PLASMA_SIZE;
    // A non-null pHandlerInfo means MFC is just asking who handles the command, so nothing may be
    // carried out here.
    if (!plasma || pHandlerInfo != nullptr)
        return CAxesFillMt::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (nCode == CN_UPDATE_COMMAND_UI && pExtra != nullptr) {
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        pCmdUI->Enable(TRUE);
        // What the user is typing is left alone.
        auto* pSlider = dynamic_cast<QUISpinEditSlider*>(pCmdUI->m_pOther);
        if (pSlider != nullptr && !pSlider->HasEditFocus())
            pSlider->SetValue(GetPlasmaValue(nID));
        return TRUE;
    }
    if (nCode == QUI_SES_SLIDER || nCode == QUI_SES_SPIN || nCode == QUI_SES_EDIT) {
        CWnd* pMain = AfxGetMainWnd();
        auto* pSlider = pMain != nullptr && pMain->GetSafeHwnd() != nullptr
                            ? dynamic_cast<QUISpinEditSlider*>(pMain->GetDescendantWindow(static_cast<int>(nID), FALSE))
                            : nullptr;
        // Compared as whole numbers, the way SetPlasmaValue stores them: 12.7 against a grain of
        // 12 makes no change and no step. This also stops a repeated notification for a value
        // already taken.
        if (pSlider != nullptr && static_cast<int>(pSlider->GetValue()) != GetPlasmaValue(nID))
            SetPlasmaValue(nID, pSlider->GetValue());
        return TRUE;
    }
    return CAxesFillMt::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
