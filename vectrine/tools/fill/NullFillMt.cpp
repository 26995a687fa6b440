/*
 * Serves fills that have nothing to drag, answering the studio's questions about their colour and
 * picking the context toolbar's control. Both colour getters read the first filled object and
 * return null unless its fill is solid and not a transparency.
 */
#include "tools/fill/NullFillMt.h"

#include "Vectrine/FillToolsRes.h"
#include "model/objects/FilledDo.h"
#include "tools/fill/FillTransMt.h"

#include <QuarnGDI/fills/FillSolid.h>

IMPLEMENT_DYNAMIC(CNullFillMt, CFillSubMt)

void CNullFillMt::FillContextToolbarIds()
{
    const auto* pFront = dynamic_cast<const CFillTransMt*>(m_pOwner);
    if (pFront == nullptr)
        return;
    AddContextToolbarId(0);
    // The same editor serves both tools, so the owner decides which control appears.
    AddContextToolbarId(pFront->EditsTransparency() ? ID_TRANS_OPACITY : ID_FILL_COLOUR);
}

QuarnGDI::CFill* CNullFillMt::GetFillColour() const
{
    CFilledDo* pObject = FirstFilledObject();
    if (pObject == nullptr)
        return nullptr;
    const QuarnGDI::CFill& fill = pObject->GetFill(false, false);
    // The clone passes to the caller.
    return fill.IsSolid() && !fill.IsTransparency() ? fill.Clone() : nullptr;
}

QuarnGDI::CFill* CNullFillMt::GetLineColour() const
{
    CFilledDo* pObject = FirstFilledObject();
    if (pObject == nullptr)
        return nullptr;
    const QuarnGDI::CFill& fill = pObject->GetLineFill();
    return fill.IsSolid() && !fill.IsTransparency() ? fill.Clone() : nullptr;
}
