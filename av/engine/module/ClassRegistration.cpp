// The factories of the engine's persistent classes, registered when the library
// loads, in a fixed order: each class under its type name, which the archive
// writer puts before its objects, then under its short class name, by which
// objects that MFC archives wrote in their own format are found.
#include "engine/audio/Gain.h"
#include "engine/archive/PersistRef.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"

DECLARE_PERSIST_TYPENAME(QuarnAV::CGain, "class QuarnAV::CGain")
DECLARE_PERSIST_TYPENAME(QuarnAV::CTimeXForm, "class QuarnAV::CTimeXForm")
DECLARE_PERSIST_TYPENAME(QuarnAV::CTRange, "class QuarnAV::CTRange")

namespace QuarnAV {

namespace {

template <class T>
bool RegisterPersistentClass(LPCSTR shortName)
{
    RegisterFactoryByTypeName<T>();
    RegisterFactory<T>(shortName);
    return true;
}

struct CClassRegistration
{
    CClassRegistration()
    {
        RegisterPersistentClass<CGain>("CGain");
        RegisterPersistentClass<CTimeXForm>("CTimeXForm");
        RegisterPersistentClass<CTRange>("CTRange");
    }
};

const CClassRegistration g_classRegistration;

} // namespace

} // namespace QuarnAV
