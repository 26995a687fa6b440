// Turns a picture into drawing objects fitted into a rectangle (document
// units; an empty rectangle lets the picture size itself): metafiles record
// by record, bitmap pictures as one picture object each. True when anything
// was built.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <atltypes.h>

class CGdiFile;

namespace Story {
class CRoot;
}

bool ImportGdiFile(CBaseDoVector& objects, const CRect& target, const CGdiFile* pPicture, Story::CRoot* pRoot);
