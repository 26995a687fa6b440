// The video part of a timeline: nested composites, file and procedural sources,
// and the settings pushed around them. The recorder turns each call into a
// record; the render tree builds a frame's graph from the same calls.
#pragma once

#include "engine/time/TPos.h"
#include "records/RenderUser.h"
#include "records/VideoRenderTypes.h"

#include <atltypes.h>

namespace QuarnAV {

class CVideoRenderUser : public virtual CRenderUser
{
public:
    // bounds: read during the call only; null for the whole frame. Null comes back
    // for a composite that is not rendered.
    virtual CVideoRenderUser* BeginComposite(const CRect* bounds) = 0;
    // Ends the level of the user it is called on, which is invalid afterwards.
    virtual void EndComposite() = 0;
    // A part of a video stream of a file; a format replaces the stream's own.
    virtual void Compose(LPCWSTR path, LONG stream, CTPos start, CTPos end, bool loop,
                         const CVideoStreamInfo* format) = 0;
    virtual void ComposeProcedural(const CParamsEnvelope<CSourceParams, CSourceOp>* envelope,
                                   Kernel::CRefCount* attached) = 0;
    virtual void PushSamplingRate(double rate) = 0;
    virtual void PopSamplingRate() = 0;
    virtual void PushTemporalResampling(LONG code) = 0;
    virtual void PopTemporalResampling() = 0;
    virtual void PushBlendMode(BlendMode mode) = 0;
    virtual void PopBlendMode() = 0;
    virtual void PushOpacity(double opacity) = 0;
    virtual void PopOpacity() = 0;
    virtual void PushOpacityEnvelope(const CEnvelope<double>* envelope) = 0;
    virtual void PopOpacityEnvelope() = 0;
    // A transition: its parameters, its span (null: no progress), the shape of its
    // progress, whether it runs backwards, and an object that travels with it.
    virtual void PushCompositor(const CParamsEnvelope<CCompositorParams, CCompositorOp>* envelope,
                                const CTRange* range, KeyInterpolation interpolation, bool reverse,
                                Kernel::CRefCount* attached) = 0;
    virtual void PopCompositor() = 0;
    virtual void PushSizeMode(SizeMode mode) = 0;
    virtual void PopSizeMode() = 0;
    // Crop sets keyed over time.
    virtual void PushCropEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* envelope) = 0;
    virtual void PopCropEnvelope() = 0;
    // Motion sets keyed over time.
    virtual void PushMotionEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* envelope) = 0;
    virtual void PopMotionEnvelope() = 0;
    virtual void PushSpatialResampling(LONG code) = 0;
    virtual void PopSpatialResampling() = 0;
    virtual void PushDeInterlaceMethod(DeInterlaceMethod method) = 0;
    virtual void PopDeInterlaceMethod() = 0;
    virtual void PushParamsBaseFormat(const CDIBFormat& format) = 0;
    virtual void PopParamsBaseFormat() = 0;
    virtual CVideoEffectUser* CreateEffectsComposite() = 0;
    // Null is ignored.
    virtual void ReleaseEffectsComposite(CVideoEffectUser* effects) = 0;
    virtual void PushEffects(CVideoEffectUser* effects) = 0;
    virtual void PopEffects() = 0;

protected:
    CVideoRenderUser() = default;
    ~CVideoRenderUser() override = default;

private:
    CVideoRenderUser(const CVideoRenderUser&) = delete;
    CVideoRenderUser& operator=(const CVideoRenderUser&) = delete;
};

} // namespace QuarnAV
