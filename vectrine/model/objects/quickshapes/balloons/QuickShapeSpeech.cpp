#include "model/objects/quickshapes/balloons/QuickShapeSpeech.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kSpeechHandles[] = {
    { IDS_QS_BALLOON_DISTANCE, CQuickShapeInfo::TrackBottom, 1000, 450, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace

CQuickShapeSpeech::CQuickShapeSpeech() : CQuickShapeInfo(kSpeechHandles, 1, true, true, IDS_QS_KIND_SPEECH) {}

void CQuickShapeSpeech::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int e = MulDiv(3, k.H, 8);
    auto* pCurve = new Q2DCurve;
    // The balloon fills the upper three quarters; the tail leaves it through
    // a 40-degree opening at the bottom.
    AppendClockArc(*pCurve, k.W / 2, e, 17000, 32000, k.cx(), k.t + e);
    pCurve->AddLine(CPoint(k.l + MulDiv(k.W, V(0), M(0)), k.b));
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeSpeech::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_width, V(0), M(0))));
}
