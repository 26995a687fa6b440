/*
 * Serializes the base fill mesh first, then one DWORD that no member keeps.
 */
#include "model/tables/oldstyles/VectrineMesh.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CVectrineMesh, CFillMesh, VERSIONABLE_SCHEMA | 11)

void CVectrineMesh::Serialize(CArchive& ar)
{
    CFillMesh::Serialize(ar);
    DWORD value = 11;
    QCFF::SerializeAsDWord(ar, value);
}
