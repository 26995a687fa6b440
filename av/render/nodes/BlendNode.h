// One layer over the composition below it: child 0 is the background, child 1 the
// layer. The layer passes through its effects and two transforms (with a field kill
// between them when it is rendered as one field), then is blended by a mode and an
// opacity or by a transition's operation.
#pragma once

#include "render/nodes/VideoNode.h"

#include "effects/CompositorParams.h"
#include "engine/formats/DIBFormat.h"

#include <Kernel/Ptr.h>
#include <Q2DLtPlanar.h>

namespace QuarnAV {

class CEffectNode;

// A transition as the render tree holds it for the next layer.
struct CompositorEntry
{
    double progress { -1.0 };
    Kernel::CPtr<Kernel::CRefCount> operation;
    Kernel::CPtr<CCompositorParams> params;
};

class CBlendNode : public CVideoNode
{
public:
    CBlendNode(BYTE opacity, LONG mode);
    // A transition; a plain blender becomes a mode and an opacity from the progress.
    CBlendNode(const CompositorEntry& entry, LONG option);
    ~CBlendNode() override;

    void Emit(CNodeGraphBuilder& builder) override;
    bool HasContent() const override;
    bool MergeWith(const CVideoNode& other, LONG interlacing) override;
    CString Describe() const override;
    void FoldOpacity() override;
    void PruneEmpty() override;
    void HoistEffects() override;
    void PullUpTransforms() override;
    bool AbsorbKill(LONG field) override;
    bool AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter) override;
    bool AbsorbEffects(CEffectNode* effects) override;
    BYTE TakeOpacity() override;
    CVideoNode* GetPassThroughChild() override;

    // An opacity as a blend level: 255 x o rounded half up, kept to a byte.
    static BYTE LevelOf(double opacity);
    // The result is the processed layer alone, or the background alone.
    bool IsSourceOnly() const;
    bool IsBackgroundOnly() const;
    // As a freshly made layer: whether it covers whatever lies below it.
    bool HidesBackground() const;

    CVideoNode* GetBackground() const { return GetChildCount() >= 2 ? GetFirstChild() : nullptr; }
    CVideoNode* GetLayer() const { return GetChildCount() >= 2 ? GetFirstChild()->GetNextSibling() : GetFirstChild(); }

    CEffectNode* GetEffects() const { return m_effects; }
    // Takes ownership; deletes any tree held before.
    void SetEffects(CEffectNode* effects);
    CEffectNode* ReleaseEffects();
    const Q2DLtPlanar& GetLayerTransform1() const { return m_lt1; }
    const Q2DLtPlanar& GetLayerTransform2() const { return m_lt2; }
    void SetLayerTransform(const Q2DLtPlanar& transform) { m_lt2 = transform; }
    LONG GetResample() const { return m_resample; }
    void SetResample(LONG resample) { m_resample = resample; }
    LONG GetKillPosition() const { return m_killPosition; }
    LONG GetKillField() const { return m_killField; }
    LONG GetMode() const { return m_mode; }
    BYTE GetOpacity() const { return m_opacity; }
    void SetOpacity(BYTE opacity) { m_opacity = opacity; }
    const CDIBFormat& GetBaseFormat() const { return m_baseFormat; }
    void SetBaseFormat(const CDIBFormat& format) { m_baseFormat = format; }
    CCompositorParams* GetCompositorParams() const { return m_params.Get(); }
    double GetProgress() const { return m_progress; }
    bool IsCompositor() const { return m_compositor; }
    void SetCompositor(bool compositor) { m_compositor = compositor; }

private:
    CEffectNode* m_effects { nullptr };
    Q2DLtPlanar m_lt2;
    LONG m_resample { 2 };
    LONG m_killPosition { 0 };
    LONG m_killField { 2 };
    Q2DLtPlanar m_lt1;
    LONG m_mode;
    BYTE m_opacity;
    CDIBFormat m_baseFormat;
    LONG m_option { 1 };
    Kernel::CPtr<CCompositorParams> m_params;
    Kernel::CPtr<Kernel::CRefCount> m_operation;
    double m_progress { 0.0 };
    bool m_compositor { false };
};

} // namespace QuarnAV
