// The select tool of each kind of object, registered when the program loads
// so that an object finds its tool by its class.
#include "model/objects/BaseDo.h"
#include "model/objects/ObjectToolRegistry.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "tools/BitmapSelectMt.h"
#include "tools/LineSelectMt.h"
#include "tools/QuickShapeSelectMt.h"
#include "tools/SelectMt.h"
#include "tools/TextSelectMt.h"

namespace {

const bool g_objectToolsRegistered = [] {
    CObjectToolRegistry::Register(RUNTIME_CLASS(CBaseDo), RUNTIME_CLASS(CSelectMt));
    CObjectToolRegistry::Register(RUNTIME_CLASS(CPolyCurveDo), RUNTIME_CLASS(CLineSelectMt));
    CObjectToolRegistry::Register(RUNTIME_CLASS(CNewBitmapDo), RUNTIME_CLASS(CBitmapSelectMt));
    CObjectToolRegistry::Register(RUNTIME_CLASS(CQShapeDo), RUNTIME_CLASS(CQuickShapeSelectMt));
    CObjectToolRegistry::Register(RUNTIME_CLASS(CArtTextDo), RUNTIME_CLASS(CTextSelectMt));
    CObjectToolRegistry::Register(RUNTIME_CLASS(CCurveTextDo), RUNTIME_CLASS(CTextSelectMt));
    return true;
}();

} // namespace
