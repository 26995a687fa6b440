#include "tools/fill/FractalFillMt.h"

#include "Vectrine/FillToolsRes.h"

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
    CommitEdit();
}

int CFractalFillMt::GetPlasmaValue(UINT id) const
{
    const auto* pFractal = dynamic_cast<const QuarnGDI::CFillFractal*>(m_pFill.get());
    if (pFractal == nullptr)
        return -1;
    return id == ID_PLASMA_GRAIN ? pFractal->GetGrain() : id == ID_PLASMA_SEED ? pFractal->GetSeed()
                                                                                : pFractal->GetResolution();
}
