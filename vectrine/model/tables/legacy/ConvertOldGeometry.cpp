/*
 * Rebuilds older polygons and envelopes as geometry library objects by copying points, node types
 * and the closed state. ConvertOldPolygon does the work for one curve; the list functions call it
 * for each polygon, and the envelope goes through the list functions. The archive readers convert
 * a temporary older object and let it go.
 */
#include "model/tables/legacy/ConvertOldGeometry.h"

#include "model/base/Curve.h"
#include "model/objects/OldEnvelope.h"
#include "model/tables/legacy/TwipsToDocUnits.h"

#include <afxarchive.h>

#include <Kernel/Ptr.h>
#include <Q2DCurve.h>
#include <Q2DEnvelope.h>
#include <Q2DLtScale.h>
#include <Q2DPolyCurve.h>

#include <memory>

Q2DCurve* ConvertOldPolygon(const CCurve& polygon, bool scale)
{
    auto curve = std::make_unique<Q2DCurve>();
    const int count = polygon.GetSize();
    const int flags = polygon.GetFlags().GetSize();
    for (int i = 0; i < count; ++i) {
        if (i == 0)
            curve->StartCurve(polygon[i]);
        else
            curve->AddLine(polygon[i]);
    }
    // Every point has a type; a point without a stored flag keeps a plain node's.
    for (int i = 0; i < count && i < flags; ++i)
        curve->SetType(i, static_cast<WORD>(static_cast<unsigned short>(polygon.GetFlag(i)) & 0x77));
    // This comes after the stored flags are copied, so that a flag on the first point cannot leave
    // the curve starting off a node.
    if (count > 0)
        curve->SetType(0, Q2DPR_ONCURVE);
    // 1440, one inch in the older units, becomes 72000.
    if (scale && count > 0)
        curve->Transform(Q2DLtScale(50, 50));
    curve->SetIsClosed(polygon.IsClosed());
    return curve.release();
}

void AppendOldPolygons(const CCurveList& polygons, Q2DPolyCurve& target, bool scale)
{
    for (int i = 0; i < polygons.GetSize(); ++i)
        target.Add(ConvertOldPolygon(*polygons.GetAt(i), scale));
}

Q2DPolyCurve* ConvertOldPolygons(const CCurveList& polygons, bool scale)
{
    auto curves = std::make_unique<Q2DPolyCurve>();
    AppendOldPolygons(polygons, *curves, scale);
    return curves.release();
}

void ReadOldPolygons(CArchive& ar, Q2DPolyCurve& target)
{
    CCurveList polygons;
    polygons.Serialize(ar);
    AppendOldPolygons(polygons, target, true);
}

Kernel::CPtr<Q2DEnvelope> ConvertOldEnvelope(const CEnvelope& envelope)
{
    Kernel::CPtr<Q2DEnvelope> converted(new Q2DEnvelope);
    // The bounds and the curves must end up in the same units, so the curves below are converted
    // with scaling on.
    converted->SetUndistortedBBox(TwipsToDocUnits(envelope.GetBounds()));
    const std::unique_ptr<Q2DPolyCurve> curves(ConvertOldPolygons(envelope.GetCurves(), true));
    Q2DPolyCurve& shape = converted->GetCurvesForEdit();
    // The new envelope's own outline is cleared first, so that the converted curves replace it
    // instead of joining it. UnlockCurves ends the edit begun by GetCurvesForEdit.
    shape.DeleteAll();
    shape.AppendPilfer(*curves);
    converted->UnlockCurves();
    return converted;
}

void ReadOldEnvelope(CArchive& ar, Kernel::CPtr<Q2DEnvelope>& target)
{
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CEnvelope));
    if (object == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // The record is converted and dropped: one the archive names again would
    // be read after it was deleted, so only a first reading is taken.
    if (!ar.IsUnsharedRead(object))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // ReadObject throws for an object not derived from the class it was given, so the static cast
    // holds.
    const std::unique_ptr<CEnvelope> envelope(static_cast<CEnvelope*>(object));
    target = ConvertOldEnvelope(*envelope);
}
