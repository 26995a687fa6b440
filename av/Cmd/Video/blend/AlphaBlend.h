// Composites a layer (input 1), placed by a transform, over a background
// (input 0) with an opacity and one of the engine's blend modes.
#pragma once

#include "Cmd/Video/VideoCmd.h"

#include <Raster/BlendMode.h>

#include <Q2DLtPlanar.h>

namespace QuarnAV::Cmd::Video {

class CAlphaBlend : public CVideoCmd
{
    DECLARE_SERIAL(CAlphaBlend)

public:
    CAlphaBlend() : CVideoCmd(2, 1) {}

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override;
    CmdResult Execute() override;
    // The background is asked for the output area, the layer for what the
    // transform maps onto it.
    void GetRequiredInputRects(CRect inputs[], const CRect outputs[]) override;
    void GetRequiredInputFormats(LONG inputs[], const LONG outputs[]) override;

    BYTE GetOpacity() const { return m_opacity; }
    void SetOpacity(BYTE opacity) { m_opacity = opacity; }
    LONG GetMode() const { return m_mode; }
    void SetMode(LONG mode) { m_mode = mode; }
    const Q2DLtPlanar& GetTransform() const { return m_transform; }
    void SetTransform(const Q2DLtPlanar& transform) { m_transform = transform; }
    // 0 nearest pixel, 1 smoothed, 2 smoothed with the finer sampler.
    LONG GetResample() const { return m_resample; }
    void SetResample(LONG resample) { m_resample = resample; }

    // The raster library's layer mode for an engine blend mode.
    static ::BlendMode::Type ToLayerMode(LONG mode);

private:
    BYTE m_opacity { 255 };
    LONG m_mode { 1 };
    Q2DLtPlanar m_transform;
    LONG m_resample { 2 };
};

} // namespace QuarnAV::Cmd::Video
