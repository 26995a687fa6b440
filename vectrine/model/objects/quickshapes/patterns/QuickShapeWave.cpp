/*
 * Builds the wave on the handle table and label helper it shares with the zigzag.
 */
#include "model/objects/quickshapes/patterns/QuickShapeWave.h"

#include "model/objects/quickshapes/patterns/BandHandles.h"

namespace qsb = QuickShapeBuild;

CQuickShapeWave::CQuickShapeWave() : CQuickShapeInfo(8, qsb::kBandHandles, IDS_QS_KIND_WAVE) {}

void CQuickShapeWave::GetLabel(CString& out, int n) const
{
    // BandLabel does not look up the handle's name itself, so it is fetched first.
    CString name;
    GetHandleName(name, n);
    qsb::BandLabel(*this, out, n, name);
}
