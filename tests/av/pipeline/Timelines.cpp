/*
 * Records test timelines by making the nested push, compose and pop calls of a render user, and
 * computes the values a test can expect from them. Scopes open from the outside in and close in
 * reverse. Video positions are ticks built from one frame length at 25 frames a second, while a
 * time transform lets Compose take clip ranges in plain frame or sample numbers. The level and
 * opacity functions repeat the arithmetic of the recorded fade and envelope, so both sides must
 * change together.
 */
#include "Timelines.h"

#include "records/MotionParams.h"
#include "records/NodeEnvelope.h"
#include "records/ParamsEnvelope.h"
#include "records/Rec/AV/Audio/EndComposite.h"
#include "records/Rec/AV/Audio/RecTree.h"
#include "records/Rec/AV/Video/RecTree.h"
#include "engine/audio/Gain.h"

#include "effects/transitions/XFadeParams.h"

#include <Q2DLtGeneral.h>

#include <cmath>

namespace ClipTest {

using namespace QuarnAV;

// One frame comes to 352,800,000 ticks, in step with kTicksPerSample: 200,000 ticks times 44,100
// samples, divided by 25.
LONGLONG FrameTicks()
{
    CTPos one(1);
    one.SetToStandardRate(25.0);
    return one.Ticks();
}

namespace {

CTPos Frames(double n)
{
    // Rounding comes after the multiplication, so parts of a frame survive: 0.5 gives 176,400,000
    // ticks.
    return CTPos(LONGLONG(std::llround(n * double(FrameTicks()))));
}

} // namespace

void RecordCrossFade(QuarnAV::CVideoRenderUser& root, const std::wstring& a, const std::wstring& b,
                     const TimelineOptions& options)
{
    const LONGLONG f = FrameTicks();

    // Clip A: its frames are timeline frames 0 to 74.
    root.PushClipRange(CTRange(Frames(0), Frames(75), true, false));
    root.PushTimelineTransform(CTimeXForm(double(f), CDouble128()));
    root.Compose(a.c_str(), 0, CTPos(0), CTPos(75), false, nullptr);
    root.PopTimelineTransform();
    root.PopClipRange();

    // Clip B from frame 50, faded in over frames 50 to 74.
    Kernel::CPtr<Compositors::CXFadeParams> fade(new Compositors::CXFadeParams);
    const CParamsEnvelope<CCompositorParams, CCompositorOp> fadeEnvelope(fade.Get());
    const CTRange fadeRange(Frames(50), Frames(75), true, false);
    root.PushCompositor(&fadeEnvelope, &fadeRange, KeyInterpolation_Linear, false, nullptr);
    CNodeEnvelope<double> opacity(1.0);
    opacity.AddKey(Frames(50), 1.0);
    opacity.AddKey(Frames(100), 0.5);
    if (options.opacityEnvelope)
        root.PushOpacityEnvelope(&opacity);
    Kernel::CPtr<CMotionParams> zoom(new CMotionParams);
    zoom->SetCentreX(0.5);
    zoom->SetCentreY(0.5);
    zoom->SetS(Q2DLtGeneral(2, 0, 0, 0, 2, 0));
    const CParamsEnvelope<CParams, CParamsTarget> motion(zoom.Get());
    if (options.motion)
        root.PushMotionEnvelope(&motion);
    root.PushClipRange(CTRange(Frames(50), Frames(150), true, false));
    // The offset puts B's own frame 0 at timeline frame 50, so its frame 12 falls on timeline
    // frame 62.
    root.PushTimelineTransform(CTimeXForm(double(f), CDouble128(50 * f)));
    root.Compose(b.c_str(), 0, CTPos(0), CTPos(100), false, nullptr);
    root.PopTimelineTransform();
    root.PopClipRange();
    if (options.motion)
        root.PopMotionEnvelope();
    if (options.opacityEnvelope)
        root.PopOpacityEnvelope();
    root.PopCompositor();
}

Kernel::CPtr<Rec::CRecList> RecordCrossFade(const std::wstring& a, const std::wstring& b,
                                           const TimelineOptions& options)
{
    Rec::AV::Video::CRecTree root;
    RecordCrossFade(root, a, b, options);
    return Kernel::CPtr<Rec::CRecList>(root.GetRecList());
}

Kernel::CPtr<Rec::CRecList> RecordTransition(const std::wstring& a, const std::wstring& b,
                                             CCompositorParams* transition, LONG frames)
{
    Rec::AV::Video::CRecTree root;
    const LONGLONG f = FrameTicks();
    root.PushClipRange(CTRange(Frames(0), Frames(frames), true, false));
    root.PushTimelineTransform(CTimeXForm(double(f), CDouble128()));
    root.Compose(a.c_str(), 0, CTPos(0), CTPos(frames), false, nullptr);
    root.PopTimelineTransform();
    root.PopClipRange();

    // Frames are sampled at their middles: k + 0.5 runs from 0.5 to frames - 0.5.
    const CParamsEnvelope<CCompositorParams, CCompositorOp> envelope(transition);
    // The range ends on the first and last samples, which lie frames - 1 apart. With 5 frames it
    // runs from 0.5 to 4.5, and frame 2, sampled at 2.5, has progress 2 / 4. Fewer than 2 frames
    // would leave it without length.
    const CTRange range(Frames(0.5), Frames(frames - 0.5), true, true);
    root.PushCompositor(&envelope, &range, KeyInterpolation_Linear, false, nullptr);
    root.PushClipRange(CTRange(Frames(0), Frames(frames), true, false));
    root.PushTimelineTransform(CTimeXForm(double(f), CDouble128()));
    root.Compose(b.c_str(), 0, CTPos(0), CTPos(frames), false, nullptr);
    root.PopTimelineTransform();
    root.PopClipRange();
    root.PopCompositor();
    return Kernel::CPtr<Rec::CRecList>(root.GetRecList());
}

int CrossFadeLevel(double sampleFrames)
{
    const double progress = (sampleFrames - 50.0) / 25.0;
    const double x = 255.0 * progress;
    // Averaging the two roundings sends halves upward, although rint by default takes them to the
    // even number. At 62.5 x is 127.5 and both calls give 128; an x of 126.5 gives 126 and 128,
    // hence 127. Positions outside 50 to 75 are not clamped to 0 to 255.
    return int(std::floor((std::rint(x) + std::rint(x + 1)) / 2));
}

double EnvelopeOpacity(double sampleFrames)
{
    if (sampleFrames <= 50)
        return 1.0;
    if (sampleFrames >= 100)
        return 0.5;
    // At 62.5 this is 1 - 0.5 * 12.5 / 50 = 0.875.
    return 1.0 - 0.5 * (sampleFrames - 50.0) / 50.0;
}

CTimeXForm ClipAt(LONGLONG offsetSamples)
{
    return CTimeXForm(double(kTicksPerSample), CDouble128(offsetSamples * kTicksPerSample));
}

Kernel::CPtr<Rec::CRecList> RecordTwoClips(const std::wstring& a, const std::wstring& b)
{
    Rec::AV::Audio::CRecTree root;
    root.PushTimelineTransform(ClipAt(0));
    root.PushGain(CGain(-6.0));
    root.Compose(a.c_str(), 0, CTPos(0), CTPos(kALength), false, nullptr, 0);
    root.PopGain();
    root.PopTimelineTransform();
    CAudioRenderUser* child = root.BeginComposite(nullptr);
    child->PushTimelineTransform(ClipAt(kBStart));
    child->PushGain(CGain(-2.0));
    child->PushInvert(true);
    child->PushPanMode(2);
    child->PushStereoPan(0.0);
    // These keys are in clip samples, because the envelope is pushed inside the ClipAt transform.
    // The opacity envelope of RecordCrossFade is pushed outside its transform and so has keys in
    // ticks.
    CNodeEnvelope<double> fade(0.0);
    fade.AddKey(CTPos(0), 0.0);
    fade.AddKey(CTPos(kBLength), -0.5);
    child->PushVolumeEnvelope(&fade);
    child->Compose(b.c_str(), 0, CTPos(0), CTPos(kBLength), false, nullptr, 0);
    child->PopVolumeEnvelope();
    child->PopStereoPan();
    child->PopPanMode();
    child->PopInvert();
    child->PopGain();
    child->PopTimelineTransform();
    child->EndComposite(nullptr);

    const Rec::CRecList* recorded = root.GetRecList();
    // The list is rebuilt record by record to put the meter key in. The root, own and child tree
    // IDs are carried over unchanged, since they tie B's composite to its place in the tree.
    Kernel::CPtr<Rec::CRecList> keyed(new Rec::CRecList(recorded->GetRootTreeID()));
    for (INT_PTR i = 0; i < recorded->GetCount(); ++i) {
        const Rec::CRecord* record = recorded->GetRecord(i);
        Rec::CRecord* copy = dynamic_cast<const Rec::AV::Audio::CEndComposite*>(record)
                                 ? new Rec::AV::Audio::CEndComposite(LONG(kMeterKey))
                                 : record->Clone();
        keyed->Append(record->GetTreeID(), copy, record->GetChildTreeID());
    }
    return keyed;
}

} // namespace ClipTest
