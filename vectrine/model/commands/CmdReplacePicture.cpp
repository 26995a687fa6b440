/*
 * Builds the state that puts one picture's image in another's place and hands it, with the target
 * and a description, to the object-edit base.
 */
#include "model/commands/CmdReplacePicture.h"

#include "Vectrine/TextPictureCmdsRes.h"
#include "model/objects/pictures/NewBitmapDo.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdReplacePicture, CCmdEditObject)

namespace {

// The state the target takes: the new image fitted into the target's place.
CBaseDo* MakeState(CBaseDo* pTarget, CBaseDo* pPicture)
{
    const auto* pOld = dynamic_cast<const CNewBitmapDo*>(pTarget);
    const auto* pNew = dynamic_cast<const CNewBitmapDo*>(pPicture);
    // Null when either argument is null or not a picture, and the base constructor is then given a
    // null state.
    return pOld != nullptr && pNew != nullptr ? pOld->MakeReplacement(*pNew) : nullptr;
}

} // namespace

CCmdReplacePicture::CCmdReplacePicture(CBaseDo* pTarget, CBaseDo* pPicture)
    : CCmdEditObject(MakeState(pTarget, pPicture), pTarget, QCResString(IDS_CMD_REPLACE_PICTURE))
{
}

CCmdReplacePicture::~CCmdReplacePicture() = default;
