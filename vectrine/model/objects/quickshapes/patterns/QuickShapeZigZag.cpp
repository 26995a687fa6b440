/*
 * Builds the zigzag on the band table and label helper, so its handles match the wave's.
 */
#include "model/objects/quickshapes/patterns/QuickShapeZigZag.h"

#include "model/objects/quickshapes/patterns/BandHandles.h"

namespace qsb = QuickShapeBuild;

CQuickShapeZigZag::CQuickShapeZigZag() : CQuickShapeInfo(7, qsb::kBandHandles, IDS_QS_KIND_ZIGZAG) {}

void CQuickShapeZigZag::GetLabel(CString& out, int n) const
{
    CString name;
    GetHandleName(name, n);
    // A V(0) of 3 is labelled as 2 peaks, since BandLabel computes 3 / 2 + 1.
    qsb::BandLabel(*this, out, n, name);
}
