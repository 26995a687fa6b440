/*
 * Turns calls on the video render-user interface into records that can be archived and replayed. A
 * call wraps its arguments in a record and gives it to AddRecord; the two calls that open a child
 * also pass the child recorder, the others pass null. A video child is ended by its own
 * EndComposite, an effect child by ReleaseEffectsComposite on its parent. For example,
 * BeginComposite, then PushOpacity(0.5) and EndComposite on the child, add three records: one
 * through the parent, two through the child.
 */
#include "records/Rec/AV/Video/RecTree.h"

#include "records/Rec/AV/Video/BeginComposite.h"
#include "records/Rec/AV/Video/Compose.h"
#include "records/Rec/AV/Video/ComposeProcedural.h"
#include "records/Rec/AV/Video/CreateEffectsComposite.h"
#include "records/Rec/AV/Video/EndComposite.h"
#include "records/Rec/AV/Video/PopBlendMode.h"
#include "records/Rec/AV/Video/PopCompositor.h"
#include "records/Rec/AV/Video/PopCropEnvelope.h"
#include "records/Rec/AV/Video/PopDeInterlaceMethod.h"
#include "records/Rec/AV/Video/PopEffects.h"
#include "records/Rec/AV/Video/PopMotionEnvelope.h"
#include "records/Rec/AV/Video/PopOpacity.h"
#include "records/Rec/AV/Video/PopOpacityEnvelope.h"
#include "records/Rec/AV/Video/PopParamsBaseFormat.h"
#include "records/Rec/AV/Video/PopSamplingRate.h"
#include "records/Rec/AV/Video/PopSizeMode.h"
#include "records/Rec/AV/Video/PopSpatialResampling.h"
#include "records/Rec/AV/Video/PopTemporalResampling.h"
#include "records/Rec/AV/Video/PushBlendMode.h"
#include "records/Rec/AV/Video/PushCompositor.h"
#include "records/Rec/AV/Video/PushCropEnvelope.h"
#include "records/Rec/AV/Video/PushDeInterlaceMethod.h"
#include "records/Rec/AV/Video/PushEffects.h"
#include "records/Rec/AV/Video/PushMotionEnvelope.h"
#include "records/Rec/AV/Video/PushOpacity.h"
#include "records/Rec/AV/Video/PushOpacityEnvelope.h"
#include "records/Rec/AV/Video/PushParamsBaseFormat.h"
#include "records/Rec/AV/Video/PushSamplingRate.h"
#include "records/Rec/AV/Video/PushSizeMode.h"
#include "records/Rec/AV/Video/PushSpatialResampling.h"
#include "records/Rec/AV/Video/PushTemporalResampling.h"
#include "records/Rec/AV/Video/ReleaseEffectsComposite.h"
#include "records/Rec/FX/RecTree.h"

#include <memory>

namespace QuarnAV::Rec::AV::Video {

CVideoRenderUser* CRecTree::BeginComposite(const CRect* bounds)
{
    // The unique_ptr owns the child until the last line, so a throw in any step before that frees
    // it.
    auto child = std::make_unique<CRecTree>(this);
    // Comes before AddRecord, so a throw here leaves no begin record without its child.
    ReserveChild();
    AddRecord(new CBeginComposite(bounds), child.get());
    AddChild(child.get());
    return child.release();
}

void CRecTree::EndComposite()
{
    // A root was opened by no begin record, so an end record would have nothing to match.
    if (!GetParent())
        return;
    AddRecord(new CEndComposite, nullptr);
    // Finish deletes this recorder, so the end record must be added first and no member may be
    // touched afterwards.
    Finish();
}

void CRecTree::Compose(LPCWSTR path, LONG stream, CTPos start, CTPos end, bool loop, const CVideoStreamInfo* format)
{
    AddRecord(new CCompose(path, stream, start, end, loop, format), nullptr);
}

void CRecTree::ComposeProcedural(const CParamsEnvelope<CSourceParams, CSourceOp>* envelope, Kernel::CRefCount* attached)
{
    AddRecord(new CComposeProcedural(envelope, attached), nullptr);
}

// The rate is recorded as given, without a range check; pairing pushes with pops is up to the
// caller.
void CRecTree::PushSamplingRate(double rate)
{
    AddRecord(new CPushSamplingRate(rate), nullptr);
}

void CRecTree::PopSamplingRate()
{
    AddRecord(new CPopSamplingRate, nullptr);
}

void CRecTree::PushTemporalResampling(LONG code)
{
    AddRecord(new CPushTemporalResampling(code), nullptr);
}

void CRecTree::PopTemporalResampling()
{
    AddRecord(new CPopTemporalResampling, nullptr);
}

void CRecTree::PushBlendMode(BlendMode mode)
{
    AddRecord(new CPushBlendMode(mode), nullptr);
}

void CRecTree::PopBlendMode()
{
    AddRecord(new CPopBlendMode, nullptr);
}

void CRecTree::PushOpacity(double opacity)
{
    AddRecord(new CPushOpacity(opacity), nullptr);
}

void CRecTree::PopOpacity()
{
    AddRecord(new CPopOpacity, nullptr);
}

void CRecTree::PushOpacityEnvelope(const CEnvelope<double>* envelope)
{
    AddRecord(new CPushOpacityEnvelope(envelope), nullptr);
}

void CRecTree::PopOpacityEnvelope()
{
    AddRecord(new CPopOpacityEnvelope, nullptr);
}

// The record clones the envelope and the range, so the caller may free its own after the call; the
// attached object is shared by reference instead.
void CRecTree::PushCompositor(const CParamsEnvelope<CCompositorParams, CCompositorOp>* envelope, const CTRange* range,
                              KeyInterpolation interpolation, bool reverse, Kernel::CRefCount* attached)
{
    AddRecord(new CPushCompositor(envelope, range, interpolation, reverse, attached), nullptr);
}

void CRecTree::PopCompositor()
{
    AddRecord(new CPopCompositor, nullptr);
}

void CRecTree::PushSizeMode(SizeMode mode)
{
    AddRecord(new CPushSizeMode(mode), nullptr);
}

void CRecTree::PopSizeMode()
{
    AddRecord(new CPopSizeMode, nullptr);
}

void CRecTree::PushCropEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* envelope)
{
    AddRecord(new CPushCropEnvelope(envelope), nullptr);
}

void CRecTree::PopCropEnvelope()
{
    AddRecord(new CPopCropEnvelope, nullptr);
}

void CRecTree::PushMotionEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* envelope)
{
    AddRecord(new CPushMotionEnvelope(envelope), nullptr);
}

void CRecTree::PopMotionEnvelope()
{
    AddRecord(new CPopMotionEnvelope, nullptr);
}

void CRecTree::PushSpatialResampling(LONG code)
{
    AddRecord(new CPushSpatialResampling(code), nullptr);
}

void CRecTree::PopSpatialResampling()
{
    AddRecord(new CPopSpatialResampling, nullptr);
}

void CRecTree::PushDeInterlaceMethod(DeInterlaceMethod method)
{
    AddRecord(new CPushDeInterlaceMethod(method), nullptr);
}

void CRecTree::PopDeInterlaceMethod()
{
    AddRecord(new CPopDeInterlaceMethod, nullptr);
}

// The record copies the format, so the reference need not outlive the call.
void CRecTree::PushParamsBaseFormat(const CDIBFormat& format)
{
    AddRecord(new CPushParamsBaseFormat(format), nullptr);
}

void CRecTree::PopParamsBaseFormat()
{
    AddRecord(new CPopParamsBaseFormat, nullptr);
}

// Follows the order of BeginComposite, but the child is an effect recorder, which stays among the
// children for FindEffects to match.
CVideoEffectUser* CRecTree::CreateEffectsComposite()
{
    auto effects = std::make_unique<Rec::FX::CRecTree>(this);
    ReserveChild();
    AddRecord(new CCreateEffectsComposite, effects.get());
    AddChild(effects.get());
    return effects.release();
}

Rec::FX::CRecTree* CRecTree::FindEffects(const CVideoEffectUser* effects) const
{
    if (!effects)
        return nullptr;
    // The children include nested video levels as well, which the cast to an effect recorder turns
    // into null and so skips.
    for (Rec::CRecTree* child : GetChildren()) {
        auto* candidate = dynamic_cast<Rec::FX::CRecTree*>(child);
        // The known child is cast up to the interface, not the argument down: a dynamic_cast on a
        // pointer to a deleted object is undefined, while the upcast reads only the child and
        // yields the address callers were given.
        if (candidate && static_cast<const CVideoEffectUser*>(candidate) == effects)
            return candidate;
    }
    return nullptr;
}

void CRecTree::ReleaseEffectsComposite(CVideoEffectUser* effects)
{
    Rec::FX::CRecTree* recorder = FindEffects(effects);
    if (!recorder)
        return;
    // The record takes the tree id, not the pointer, so it stays usable after the recorder has
    // ended.
    AddRecord(new CReleaseEffectsComposite(recorder->GetTreeID()), nullptr);
    // Comes last because the record above still reads the id from the recorder.
    recorder->Finish();
}

void CRecTree::PushEffects(CVideoEffectUser* effects)
{
    // Replay finds the effect user by this id, so the push must be recorded before the composite
    // is released.
    if (Rec::FX::CRecTree* recorder = FindEffects(effects))
        AddRecord(new CPushEffects(recorder->GetTreeID()), nullptr);
}

void CRecTree::PopEffects()
{
    AddRecord(new CPopEffects, nullptr);
}

} // namespace QuarnAV::Rec::AV::Video
