/*
 * Swaps the transparency attributes of a single selected picture. Do and UndoOn each find the
 * picture afresh through GetSingleNewBitmapDo and do nothing if there is none; m_pFormer carries
 * the old attributes from one to the other.
 */
#include "model/commands/CmdTransparencyAtts.h"

#include "Vectrine/CommandsRes.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdTransparencyAtts, CCmdSelection)

CCmdTransparencyAtts::CCmdTransparencyAtts(const QuarnGDI::CTransparencyAttributes& attributes)
    : m_attributes(attributes)
{
}

CCmdTransparencyAtts::~CCmdTransparencyAtts() = default;

CString CCmdTransparencyAtts::GetDescription(int maxLength) const
{
    return Shorten(QCResString(IDS_CMD_TRANSPARENCY_ATTS), maxLength);
}

void CCmdTransparencyAtts::Do(CSelection& selection)
{
    CNewBitmapDo* pPicture = GetSingleNewBitmapDo(&selection);
    if (pPicture == nullptr)
        return;
    const QuarnGDI::CTransparencyAttributes* pCurrent = pPicture->GetTransparencyAttributes();
    // Cloned before the new attributes are set. Null records that the picture had none, and also
    // drops what an earlier Do had kept.
    m_pFormer.reset(pCurrent != nullptr ? pCurrent->Clone() : nullptr);
    pPicture->SetTransparencyAttributes(&m_attributes);
}

void CCmdTransparencyAtts::UndoOn(CSelection& selection)
{
    // A null m_pFormer is passed on as it is, to stand for no attributes.
    if (CNewBitmapDo* pPicture = GetSingleNewBitmapDo(&selection))
        pPicture->SetTransparencyAttributes(m_pFormer.get());
}
