/*
 * Sets up the speech balloon with one handle, shown as a percentage on the slider and as a length
 * in the label.
 */
#include "model/objects/quickshapes/balloons/QuickShapeSpeech.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kSpeechHandles[] = {
    { IDS_QS_BALLOON_DISTANCE, CQuickShapeInfo::TrackBottom, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace

CQuickShapeSpeech::CQuickShapeSpeech() : CQuickShapeInfo(20, kSpeechHandles, IDS_QS_KIND_SPEECH) {}

void CQuickShapeSpeech::GetLabel(CString& out, int n) const
{
    // Scales the handle to the width: 250 of 1000 on a width of 2000 gives 500.
    Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_width, V(0), M(0))));
}
