/*
 * Registers the class with MFC serialization; a negative constructor kind leaves SetKind uncalled.
 */
#include "model/objects/quickshapes/QsGroup3Do.h"

IMPLEMENT_SERIAL(CQsGroup3Do, CQShapeDo, VERSIONABLE_SCHEMA | 10)

CQsGroup3Do::CQsGroup3Do(int kind)
{
    if (kind >= 0)
        SetKind(kind);
}
