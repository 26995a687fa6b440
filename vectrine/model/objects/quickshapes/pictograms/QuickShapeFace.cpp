/*
 * Declares the face's happiness handle and labels it with the plain stored number.
 */
#include "model/objects/quickshapes/pictograms/QuickShapeFace.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kFaceHandles[] = {
    { IDS_QS_FACE_HAPPINESS, CQuickShapeInfo::TrackBottom, QCUnit::Number,
      CQuickShapeInfo::Slider::PlainRanged },
};

} // namespace

CQuickShapeFace::CQuickShapeFace() : CQuickShapeInfo(9, kFaceHandles, IDS_QS_KIND_FACE) {}

void CQuickShapeFace::GetLabel(CString& out, int n) const
{
    // No scaling or offset applies, so V(0) = 3 reads 3; a changed handle range shows directly in
    // the label.
    Label(out, n, qsb::Format(L" %d", V(0)));
}
