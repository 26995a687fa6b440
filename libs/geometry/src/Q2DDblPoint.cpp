/*
 * Stores a point in an archive as x then y, after a schema number.
 */
#include "Q2DDblPoint.h"
#include "Q2DInternal.h"

void Q2DDblPoint::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring())
        ar << x << y;
    else
        ar >> x >> y;
}
