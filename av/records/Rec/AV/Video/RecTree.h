// The video recorder: turns every call of the video render-user interface into a
// record of its root's list. The engine and the poster service make roots; a
// composite makes a child, which its EndComposite ends.
#pragma once

#include "records/Rec/AV/RecTree.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::FX {
class CRecTree;
} // namespace QuarnAV::Rec::FX

namespace QuarnAV::Rec::AV::Video {

class CRecTree final : public Rec::AV::CRecTree, public CVideoRenderUser
{
public:
    // A root, with a new empty list.
    CRecTree() = default;
    // A child of a composite.
    explicit CRecTree(Rec::CRecTree* parent) : Rec::AV::CRecTree(parent) {}
    ~CRecTree() override = default;

    CVideoRenderUser* BeginComposite(const CRect* bounds) override;
    // Records the end of this level and deletes this recorder; a root ignores it.
    void EndComposite() override;
    void Compose(LPCWSTR path, LONG stream, CTPos start, CTPos end, bool loop, const CVideoStreamInfo* format) override;
    void ComposeProcedural(const CParamsEnvelope<CSourceParams, CSourceOp>* envelope,
                           Kernel::CRefCount* attached) override;
    void PushSamplingRate(double rate) override;
    void PopSamplingRate() override;
    void PushTemporalResampling(LONG code) override;
    void PopTemporalResampling() override;
    void PushBlendMode(BlendMode mode) override;
    void PopBlendMode() override;
    void PushOpacity(double opacity) override;
    void PopOpacity() override;
    void PushOpacityEnvelope(const CEnvelope<double>* envelope) override;
    void PopOpacityEnvelope() override;
    void PushCompositor(const CParamsEnvelope<CCompositorParams, CCompositorOp>* envelope, const CTRange* range,
                        KeyInterpolation interpolation, bool reverse, Kernel::CRefCount* attached) override;
    void PopCompositor() override;
    void PushSizeMode(SizeMode mode) override;
    void PopSizeMode() override;
    void PushCropEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* envelope) override;
    void PopCropEnvelope() override;
    void PushMotionEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* envelope) override;
    void PopMotionEnvelope() override;
    void PushSpatialResampling(LONG code) override;
    void PopSpatialResampling() override;
    void PushDeInterlaceMethod(DeInterlaceMethod method) override;
    void PopDeInterlaceMethod() override;
    void PushParamsBaseFormat(const CDIBFormat& format) override;
    void PopParamsBaseFormat() override;
    CVideoEffectUser* CreateEffectsComposite() override;
    // Effect users are taken only from this recorder's open effect composites: any
    // other (one released already, one of another recorder) records nothing.
    void ReleaseEffectsComposite(CVideoEffectUser* effects) override;
    void PushEffects(CVideoEffectUser* effects) override;
    void PopEffects() override;

private:
    // The open effect recorder of this recorder that the user is, or null; the
    // user itself is not looked into, as it may be gone.
    Rec::FX::CRecTree* FindEffects(const CVideoEffectUser* effects) const;
};

} // namespace QuarnAV::Rec::AV::Video
