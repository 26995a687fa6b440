// The first byte chooses a record of the older base library; the rest is
// read as that record, as older documents hold it, and what loaded is used:
// flattened, edited, converted and stored again.
#include "model/base/Curve.h"
#include "model/base/CurveFlatten.h"
#include "model/base/LtGeneral.h"
#include "model/base/LtBasic.h"
#include "model/base/PolyPoint.h"
#include "model/draw/Region.h"
#include "model/objects/OldEnvelope.h"
#include "model/tables/legacy/ConvertOldGeometry.h"

#include <Q2DEnvelope.h>
#include <Q2DLtGeneral.h>
#include <Q2DPolyCurve.h>
#include <afx.h>
#include <afxarchive.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void UseCurves(const CCurveList& curves)
{
    CArrayPolyPoint flat;
    const CLtRotate turn(4500);
    curves.Flatten(flat, &turn, -1, 2, 200);
    curves.Flatten(flat, nullptr, 6, -1, 50);
    curves.GetBoundingRect();
    // The list passed in is const, so the edits are made on a copy.
    CCurveList copy(curves);
    copy.Transform(CLtScale(2, -0.5f));
    for (int i = 0; i < copy.GetSize(); ++i) {
        CCurve& curve = *copy.GetAt(i);
        const int n = curve.GetSize();
        // An empty curve has no point 0, so the indexing below would go out of range. For any
        // other size n / 2, n / 3 and 0 are all valid.
        if (n == 0)
            continue;
        // Halving before adding keeps the sum within range even for the largest loaded
        // coordinates: 2147483647 / 2 + 7 is 1073741830.
        curve.MovePoint(n / 2, curve[n / 2].x / 2 + 7, curve[n / 2].y / 2 - 3);
        curve.SetNodeType(n / 3, 2);
        // With one or two points n / 3 is 0, so this call sets the type of the same point as the
        // line above.
        curve.SetNodeType(0, 3);
        curve.Close();
    }
    std::unique_ptr<Q2DPolyCurve> converted(ConvertOldPolygons(copy, true));
    converted->GetBBox();
}

void Store(CObject& object)
{
    CMemFile out;
    CArchive store(&out, CArchive::store);
    store.WriteObject(&object);
    store.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The memory file only wraps the fuzzer's bytes and does not own them. The cast away from
    // const holds up because the archive is opened for loading and never writes to them.
    CMemFile file(const_cast<BYTE*>(data + 1), static_cast<UINT>(size - 1));
    try {
        CArchive ar(&file, CArchive::load);
        // The default case is reached for a remainder of 3 alone, for example by a first byte of
        // 8.
        switch (data[0] % 5) {
        case 0: {
            CCurveList curves;
            curves.Serialize(ar);
            UseCurves(curves);
            break;
        }
        case 1: {
            Kernel::CPtr<Q2DEnvelope> envelope;
            ReadOldEnvelope(ar, envelope);
            envelope->GetCurves().GetBBox();
            break;
        }
        case 2: {
            // The class is named in the data itself; ReadObject throws if it is not derived from
            // CLtBase. It can also return null, which the dynamic_cast below turns into a skipped
            // block.
            CObject* object = ar.ReadObject(RUNTIME_CLASS(CLtBase));
            // Ownership is taken before the object is used, so an exception in the calls below
            // still deletes it.
            std::unique_ptr<CObject> owned(object);
            if (auto* transform = dynamic_cast<CLtBase*>(object)) {
                CLtGeneral general(*transform);
                if (general.IsInvertible()) {
                    // The inner try keeps a failed inversion from ending the case: the point,
                    // rectangle and length calls and the store still run.
                    try {
                        CLtGeneral inverse;
                        transform->GetInverse(inverse);
                        general.Append(inverse);
                    } catch (CException* e) {
                        e->Delete();
                    }
                }
                // The last point holds both ends of the 32-bit range, to exercise results that do
                // not fit a coordinate. The same array is source and target, so the points are
                // transformed in place.
                POINT points[3] = { { 0, 0 }, { 100000, -7 }, { INT32_MIN, INT32_MAX } };
                transform->TransformPoints(points, points, 3);
                transform->TransformRect(CRect(-5, -5, 5, 5));
                transform->TransformLength(1000);
                Store(*object);
            }
            break;
        }
        case 4: {
            CRegion region;
            region.Serialize(ar);
            region.IsUnbounded();
            const CRect bounds = region.GetTransformedBounds();
            region.GetValueAt(bounds.CenterPoint());
            // The limit keeps the transformed region small as well: this matrix turns by 45
            // degrees, so a square of 2047 comes out about 0.7 * (2047 + 2047) = 2866 wide.
            if (bounds.Width() < 2048 && bounds.Height() < 2048)
                region.Transform(Q2DLtGeneral(0.7, -0.7, 3, 0.7, 0.7, -5), false);
            break;
        }
        default: {
            CArrayPoint points;
            points.Serialize(ar);
            CArrayPolyPoint polygons;
            polygons.AddPolygon(points);
            SimplifyPolygons(polygons.m_points, polygons.m_counts, 1);
            polygons.IsClosed();
            break;
        }
        }
    } catch (CException* e) {
        // A record that is refused with an exception is a normal result, so the exception is freed
        // and the input counts as handled.
        e->Delete();
    }
    return 0;
}
