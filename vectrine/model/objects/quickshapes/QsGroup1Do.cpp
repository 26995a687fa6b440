/*
 * Registers the class with MFC serialization; a negative constructor kind leaves SetKind uncalled.
 */
#include "model/objects/quickshapes/QsGroup1Do.h"

IMPLEMENT_SERIAL(CQsGroup1Do, CQShapeDo, VERSIONABLE_SCHEMA | 10)

CQsGroup1Do::CQsGroup1Do(int kind)
{
    if (kind >= 0)
        SetKind(kind);
}
