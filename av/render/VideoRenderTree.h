// The user a recorded video timeline is replayed onto for one frame time. Every
// call is evaluated at once for that time: clips outside their range are dropped,
// envelopes evaluated, and what remains becomes a node tree of one blend node per
// visible layer, the layer below as its first child. Nested composites are child
// trees whose root becomes one layer of their parent.
#pragma once

#include "render/RenderTree.h"
#include "render/nodes/BlendNode.h"
#include "records/VideoRenderUser.h"

#include "engine/formats/VideoStreamInfoArray.h"

#include "records/CropParams.h"

#include <Q2DDblRect.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtPlanar.h>
#include <Q2DLtScale.h>

#include <deque>
#include <list>

namespace QuarnAV {

class CVideoRenderContext;
class CLinCombNode;
class CEffectGroup;
class CMotionParams;

// A clip's crop: factor 0 shows the first set, 1 the second, between interpolates;
// outside [0, 1] nothing is shown.
struct CropEntry
{
    double factor { 0.0 };
    Kernel::CPtr<CCropParams> first;
    Kernel::CPtr<CCropParams> second;
};

class CVideoRenderTree : public CRenderTree, public CVideoRenderUser
{
public:
    CVideoRenderTree(CVideoRenderContext* context, const CTRange& frameRange, const CRect& bounds);
    ~CVideoRenderTree() override;

    void Initialise() override;

    virtual void PushLayerTransform(const Q2DLtPlanar& transform);
    virtual void PopLayerTransform();
    virtual void PushMotion(const CMotionParams* motion);

    CVideoRenderUser* BeginComposite(const CRect* bounds) override;
    void EndComposite() override;
    void Compose(LPCWSTR path, LONG stream, CTPos start, CTPos end, bool loop,
                 const CVideoStreamInfo* format) override;
    void ComposeProcedural(const CParamsEnvelope<CSourceParams, CSourceOp>* envelope,
                           Kernel::CRefCount* attached) override;
    void PushSamplingRate(double rate) override { m_samplingRates.push_back(rate); }
    void PopSamplingRate() override { Pop(m_samplingRates); }
    void PushTemporalResampling(LONG code) override { m_temporal.push_back(code); }
    void PopTemporalResampling() override { Pop(m_temporal); }
    void PushBlendMode(BlendMode mode) override { m_blendModes.push_back(mode); }
    void PopBlendMode() override { Pop(m_blendModes); }
    void PushOpacity(double opacity) override { m_opacities.push_back(opacity * m_opacities.back()); }
    void PopOpacity() override { Pop(m_opacities); }
    void PushOpacityEnvelope(const CEnvelope<double>* envelope) override;
    void PopOpacityEnvelope() override { PopOpacity(); }
    void PushCompositor(const CParamsEnvelope<CCompositorParams, CCompositorOp>* envelope, const CTRange* range,
                        KeyInterpolation interpolation, bool reverse, Kernel::CRefCount* attached) override;
    void PopCompositor() override;
    void PushSizeMode(SizeMode mode) override;
    void PopSizeMode() override { Pop(m_crops); }
    void PushCropEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* envelope) override;
    void PopCropEnvelope() override { Pop(m_crops); }
    void PushMotionEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* envelope) override;
    void PopMotionEnvelope() override { PopLayerTransform(); }
    void PushSpatialResampling(LONG code) override { m_spatial.push_back(code); }
    void PopSpatialResampling() override { Pop(m_spatial); }
    void PushDeInterlaceMethod(DeInterlaceMethod method) override { m_deinterlace.push_back(method); }
    void PopDeInterlaceMethod() override { Pop(m_deinterlace); }
    void PushParamsBaseFormat(const CDIBFormat& format) override;
    void PopParamsBaseFormat() override { Pop(m_baseScales); }
    CVideoEffectUser* CreateEffectsComposite() override;
    void ReleaseEffectsComposite(CVideoEffectUser* effects) override;
    void PushEffects(CVideoEffectUser* effects) override;
    void PopEffects() override;

    // BeginComposite answering the child tree itself.
    CVideoRenderTree* BeginCompositeTree(const CRect* bounds);
    // The composition of this tree; the caller owns it afterwards.
    CBlendNode* TakeCompositeRoot();
    CBlendNode* GetCompositeRoot() const { return m_root; }

    // The frame's times: the sample position in output units, local time (for
    // envelopes) and timeline time (for visibility).
    CDouble128 GetSampleTime() const;
    CTPos GetLocalTime() const;
    CTPos GetTimelineTime() const;
    bool IsVisible() const { return GetTopClipRange().Contains(GetTimelineTime()); }

    double GetTopOpacity() const { return m_opacities.back(); }
    LONG GetTopBlendMode() const { return m_blendModes.back(); }
    const Q2DLtPlanar& GetTopTransform() const { return m_transforms.back(); }
    const CropEntry& GetTopCrop() const { return m_crops.back(); }
    const Q2DLtScale& GetTopBaseScale() const { return m_baseScales.back(); }
    size_t GetCompositorCount() const { return m_compositors.size(); }
    const CompositorEntry* GetTopCompositor() const { return m_compositors.empty() ? nullptr : &m_compositors.front(); }
    LONG GetEffectiveSpatialResampling() const;
    const CRect& GetBounds() const { return m_bounds; }
    CVideoRenderContext* GetVideoContext() const { return m_videoContext; }

    // Source placement: the nodes that read a clip's frame(s) for this time.
    CLinCombNode* MakeFileSourceNode(LPCWSTR file, LONG stream, const CTPos& start, const CTPos& end, bool loop,
                                     const CVideoStreamInfo* format);
    bool QueryVideoStream(LPCWSTR file, LONG stream, CVideoStreamInfoArray& out) const;
    bool GetSourceTransform(Q2DLtGeneral& out, const CSize& sourceSize, double sourceAspect) const;
    CBlendNode* MakeLayerNode();

private:
    template <class T>
    static void Pop(std::deque<T>& stack)
    {
        // The bottom entry stays: a damaged list that pops too often still finds a top.
        if (stack.size() > 1)
            stack.pop_back();
    }
    CBlendNode* MakeCompositeRoot();
    void EnsureRoot();
    void CommitLayer(CBlendNode* layer, bool fromClip);
    // Steps shared by both kinds of clip: the layer node over the source node.
    void AddClip(CVideoNode* source);
    CVideoRenderTree* GetVideoParent() const;

    CVideoRenderContext* m_videoContext;
    CRect m_bounds;
    std::deque<Q2DLtPlanar> m_transforms;
    std::deque<CropEntry> m_crops;
    std::deque<double> m_opacities;
    std::deque<LONG> m_blendModes;
    std::list<CompositorEntry> m_compositors;
    std::deque<double> m_samplingRates;
    std::deque<LONG> m_temporal;
    std::deque<LONG> m_spatial;
    std::deque<LONG> m_deinterlace;
    std::deque<Q2DLtScale> m_baseScales;
    CBlendNode* m_root { nullptr };
    // Top at the front; the bottom entry (no group) is never popped.
    std::list<CEffectGroup*> m_effects;
    // Every group made here lives until the tree goes, so that a record that
    // names a group after it was popped or released finds an object, not freed
    // memory; such calls are then ignored.
    std::list<CEffectGroup*> m_groups;
};

} // namespace QuarnAV
