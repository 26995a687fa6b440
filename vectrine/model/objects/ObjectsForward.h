// Forward declarations of the drawing objects, for headers that only pass
// them around.
#pragma once

#include <Kernel/Ptr.h>

#include <vector>

class CBaseDo;
class CFilledDo;
class CPolyCurveDo;
class CContainerDo;
class CGroupDo;
class CCombineDo;
class CWebDo;
class CImageMapDo;
class CImageSliceDo;
class CDoContainer;
class CDoContainerIterator;
class CCurveEditInterface;
class CObjectVisitor;
class CTextAtt;
class CDoFX;
class CDo3dBaseEffects;
class CDo3dEffects;
class CDo3dGroupEffects;

namespace Story {
class CRoot;
}

using CBaseDoPtr = Kernel::CPtr<CBaseDo>;
using CBaseDoVector = std::vector<CBaseDoPtr>;
