// CCmdReplacePicture: a picture shows another picture's image in its own
// place (its frame, line, adjustments and transparency kept). Undo and redo
// swap the picture's state as any object edit does.
#pragma once

#include "model/commands/CmdEditObject.h"

class CNewBitmapDo;

class CCmdReplacePicture : public CCmdEditObject
{
    DECLARE_DYNAMIC(CCmdReplacePicture)
public:
    // pPicture gives the image; nothing changes unless both are pictures.
    CCmdReplacePicture(CBaseDo* pTarget, CBaseDo* pPicture);
    ~CCmdReplacePicture() override;
};
