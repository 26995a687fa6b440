// The render context of one video frame time: the output's description, which field
// is being made, and the quality caps that bound what the timeline asks for. After
// the replay it holds the root of the frame's node tree until the caller takes it.
#pragma once

#include "render/RenderContext.h"

#include "engine/formats/VideoStreamInfo.h"

#include <Q2DLtGeneral.h>
#include <atltypes.h>

namespace QuarnAV {

class CVideoNode;
class CVideoRenderTree;

// Whole frame (non-zero) or one field; the field's parity; which half of the frame
// time it samples (0 earlier, 1 later, 2 the centre); a fourth value kept.
struct FieldSetup
{
    LONG wholeFrame { 1 };
    LONG parity { 2 };
    LONG half { 2 };
    LONG extra { 0 };
};

class CVideoRenderContext : public CRenderContext
{
public:
    explicit CVideoRenderContext(IEngineServices* engine);
    ~CVideoRenderContext() override;

    CRenderTree* GetTree() override;
    Cmd::CCmd* CreateDefaultCommand() override;
    virtual bool BeginRender(const CTRange& range, const CRect& bounds, const FieldSetup& setup,
                             const CVideoStreamInfo& output);
    virtual void EndRender();

    CVideoRenderTree* GetVideoTree() const { return m_root; }
    // The result node; the caller owns it afterwards.
    CVideoNode* TakeResult();
    CVideoNode* GetResult() const { return m_result; }

    const CRect& GetBounds() const { return m_bounds; }
    const FieldSetup& GetFieldSetup() const { return m_setup; }
    const CVideoStreamInfo& GetOutput() const { return m_output; }
    bool IsFieldRendering() const { return m_fieldRendering; }
    void SetFieldRendering(bool on) { m_fieldRendering = on; }
    LONG GetTemporalCap() const { return m_temporalCap; }
    void SetTemporalCap(LONG cap) { m_temporalCap = cap; }
    LONG GetSpatialCap() const { return m_spatialCap; }
    void SetSpatialCap(LONG cap) { m_spatialCap = cap; }
    LONG GetDeInterlaceCap() const { return m_deinterlaceCap; }
    void SetDeInterlaceCap(LONG cap) { m_deinterlaceCap = cap; }
    LONG GetScanlineInterpolation() const { return m_scanline; }
    void SetScanlineInterpolation(LONG value) { m_scanline = value; }
    LONG GetCompositorSetting() const { return m_compositor; }
    void SetCompositorSetting(LONG value) { m_compositor = value; }
    const Q2DLtGeneral& GetOutputTransform() const { return m_outputTransform; }
    void SetOutputTransform(const Q2DLtGeneral& transform) { m_outputTransform = transform; }
    LONG GetResolution() const { return m_resolution; }
    void SetResolution(LONG value) { m_resolution = value; }
    bool IsSmall() const { return m_small; }
    void SetSmall(bool small) { m_small = small; }

private:
    CVideoNode* m_result { nullptr };
    CRect m_bounds;
    Q2DLtGeneral m_outputTransform;
    bool m_fieldRendering { true };
    LONG m_resolution { 1 };
    bool m_small { false };
    FieldSetup m_setup;
    LONG m_temporalCap { 2 };
    LONG m_spatialCap { 4 };
    CVideoRenderTree* m_root { nullptr };
    CVideoStreamInfo m_output;
    LONG m_deinterlaceCap { 1 };
    LONG m_scanline { 1 };
    LONG m_compositor { 1 };
};

} // namespace QuarnAV
