// The source sets the engine makes by name when it reads them from an archive:
// each under its literal type name and its short class name.
#include "effects/sources/ColourParams.h"
#include "effects/sources/QuickShapeParams.h"
#include "effects/sources/TextParams.h"
#include "effects/text/TextColumn.h"
#include "effects/text/TextManager.h"
#include "engine/archive/PersistRef.h"

DECLARE_PERSIST_TYPENAME(QuarnAV::Sources::CColourParams, "class QuarnAV::Sources::CColourParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Sources::CQuickShapeParams, "class QuarnAV::Sources::CQuickShapeParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Sources::CTextParams, "class QuarnAV::Sources::CTextParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::CTextColumn, "class QuarnAV::CTextColumn")
DECLARE_PERSIST_TYPENAME(QuarnAV::CTextManager, "class QuarnAV::CTextManager")

namespace QuarnAV::Sources {

namespace {

template <class T>
void RegisterSourceClass(LPCSTR shortName)
{
    RegisterFactoryByTypeName<T>();
    RegisterFactory<T>(shortName);
}

struct CSourceRegistration
{
    CSourceRegistration()
    {
        RegisterSourceClass<CColourParams>("CColourParams");
        RegisterSourceClass<CQuickShapeParams>("CQuickShapeParams");
        RegisterSourceClass<CTextParams>("CTextParams");
        RegisterSourceClass<CTextColumn>("CTextColumn");
        RegisterSourceClass<CTextManager>("CTextManager");
    }
};

const CSourceRegistration g_registration;

} // namespace

} // namespace QuarnAV::Sources
