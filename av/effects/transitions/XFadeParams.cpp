/*
 * Stores a cross-fade as a schema number followed by the base fields, and registers the class
 * under two names.
 */
#include "effects/transitions/XFadeParams.h"

#include "engine/archive/PersistRef.h"

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CXFadeParams, "class QuarnAV::Compositors::CXFadeParams")

namespace QuarnAV::Compositors {

void CXFadeParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
}

namespace {

struct CXFadeRegistration
{
    CXFadeRegistration()
    {
        RegisterFactoryByTypeName<CXFadeParams>();
        RegisterFactory<CXFadeParams>("CXFadeParams");
    }
};

// Constructing this object during static initialisation does the registering.
const CXFadeRegistration registration;

} // namespace

} // namespace QuarnAV::Compositors
