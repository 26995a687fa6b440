#include "caches/IndexMap.h"

namespace QuarnAV {

IMPLEMENT_SERIAL(CIndexMap, CObject, VERSIONABLE_SCHEMA | 10)

void CIndexMap::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsLoading())
        m_loadedSchema = ar.GetObjectSchema();
}

} // namespace QuarnAV
