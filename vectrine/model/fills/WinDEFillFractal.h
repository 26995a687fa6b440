// The plasma fill: seeded noise coloured through the stops and laid over
// the object as a tile (centre, first and second half axis).
#pragma once

#include "model/fills/WinDEFillGradient.h"

class WinDEFillFractal : public WinDEFillGradient
{
    DECLARE_SERIAL(WinDEFillFractal)
public:
    WinDEFillFractal();

    // The swatch pattern is kept between calls; reuseCache keeps it when
    // the target's size and depth match.
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;
    void CopyFrom(const WinDEFill& other) override;
    // Stops, points, flag, seed, roughness and resolution.
    bool IsEqual(const WinDEFill& other) const override;

    int GetSeed() const { return m_seed; }
    void SetSeed(int seed) { m_seed = seed; }
    int GetRoughness() const { return m_roughness; }
    void SetRoughness(int roughness) { m_roughness = roughness; }
    int GetResolution() const { return m_resolution; }
    void SetResolution(int resolution) { m_resolution = resolution; }
    bool GetInvertedTiling() const { return m_inverted != 0; }
    void SetInvertedTiling(bool inverted) { m_inverted = inverted; }

protected:
    // The points, seed, roughness, flag, then (after version 10) the resolution.
    void SerializeGeometry(CArchive& ar) override;

private:
    LONG m_roughness { 40 };
    LONG m_seed { 0 };
    LONG m_resolution { 128 };
    LONG m_inverted { 0 };
};
