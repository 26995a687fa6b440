// The effect sets the engine makes by name when it reads them from an archive:
// each under its literal type name and its short class name.
#include "effects/colourmaps/ColourTableExplicitParams.h"
#include "effects/colourmaps/LumTableExplicitParams.h"
#include "engine/archive/PersistRef.h"

DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CColourTableExplicitParams,
                         "class QuarnAV::Effects::CColourTableExplicitParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CLumTableExplicitParams, "class QuarnAV::Effects::CLumTableExplicitParams")

namespace QuarnAV::Effects {

namespace {

template <class T>
void RegisterEffectClass(LPCSTR shortName)
{
    RegisterFactoryByTypeName<T>();
    RegisterFactory<T>(shortName);
}

struct CEffectRegistration
{
    CEffectRegistration()
    {
        RegisterEffectClass<CColourTableExplicitParams>("CColourTableExplicitParams");
        RegisterEffectClass<CLumTableExplicitParams>("CLumTableExplicitParams");
    }
};

const CEffectRegistration registration;

} // namespace

} // namespace QuarnAV::Effects
