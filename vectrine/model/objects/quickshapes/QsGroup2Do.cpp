/*
 * Registers the class with MFC serialization and shifts old kind numbers into the shared
 * numbering.
 */
#include "model/objects/quickshapes/QsGroup2Do.h"

IMPLEMENT_SERIAL(CQsGroup2Do, CQShapeDo, VERSIONABLE_SCHEMA | 10)

CQsGroup2Do::CQsGroup2Do(int kind)
{
    if (kind >= 0)
        SetKind(kind);
}

int CQsGroup2Do::MapOldKind(int storedKind) const
{
    // Stored 0 becomes 25 and 5 becomes 30; other numbers pass through.
    return storedKind >= 0 && storedKind <= 5 ? storedKind + 25 : storedKind;
}
