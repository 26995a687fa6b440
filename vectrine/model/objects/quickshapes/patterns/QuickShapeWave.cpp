#include "model/objects/quickshapes/patterns/QuickShapeWave.h"

#include "model/objects/quickshapes/patterns/BandVertices.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kWaveHandles[] = { qsb::BandHandle(0, 20), qsb::BandHandle(1, 20), qsb::BandHandle(2, 20) };

} // namespace

CQuickShapeWave::CQuickShapeWave() : CQuickShapeInfo(kWaveHandles, 3, true, true, IDS_QS_KIND_WAVE) {}

void CQuickShapeWave::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Band band(*this, qsb::Box(m_designRect));
    const int s = band.step;
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(band.upper.front());
    // Half-waves whose control points stand over the middle of each step.
    for (size_t j = 0; j + 1 < band.upper.size(); ++j) {
        const CPoint from = band.upper[j], to = band.upper[j + 1];
        const int cx = from.x + s - s / 2;
        pCurve->AddCubic(CPoint(cx, from.y), CPoint(cx, to.y), to, 1, 1, TRUE);
    }
    pCurve->AddLine(band.lower.front());
    for (size_t j = 0; j + 1 < band.lower.size(); ++j) {
        const CPoint from = band.lower[j], to = band.lower[j + 1];
        const int cx = from.x - s / 2;
        pCurve->AddCubic(CPoint(cx, from.y), CPoint(cx, to.y), to, 1, 1, TRUE);
    }
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeWave::GetLabel(CString& out, int n) const
{
    CString name;
    GetHandleName(name, n);
    qsb::BandLabel(*this, out, n, name);
}
