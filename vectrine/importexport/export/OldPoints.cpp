/*
 * Copies a stored point array element by element into a new Q2DArrayPoint, scaled on request; the
 * archive reader uses the same conversion and then assigns the result to its target.
 */
#include "importexport/export/OldPoints.h"

#include "model/base/ArrayPoint.h"

#include <Q2DArrayPoint.h>
#include <Q2DLtScale.h>

#include <memory>

Q2DArrayPoint* ConvertOldPoints(const CArrayPoint& points, bool scale)
{
    auto converted = std::make_unique<Q2DArrayPoint>();
    const int count = int(points.GetSize());
    converted->SetSize(count);
    for (int i = 0; i < count; ++i)
        converted->SetAt(i, points.GetAt(i));
    // An empty array skips the scaling, as it has no points to pass.
    if (scale && count > 0)
        Q2DLtScale(50, 50).ApplyTo(converted->GetData(), count);
    return converted.release();
}

void ReadOldPointArray(CArchive& ar, Q2DArrayPoint& target, bool scale)
{
    CArrayPoint stored;
    stored.Serialize(ar);
    const std::unique_ptr<Q2DArrayPoint> converted(ConvertOldPoints(stored, scale));
    target = *converted;
}
