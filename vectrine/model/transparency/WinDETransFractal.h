// A plasma pattern as the opacity field, laid as a tile like the plasma fill.
#pragma once

#include "model/transparency/WinDETransGradient.h"

class WinDETransFractal : public WinDETransGradient
{
    DECLARE_SERIAL(WinDETransFractal)
public:
    WinDETransFractal();

    // Graded part, three points, the flag, then seed, roughness and
    // resolution (read from streams after version 10). A seed of 0 becomes 1.
    void Serialize(CArchive& ar) override;
    // Kept only while the tile stays usable.
    void Transform(const CLtBase& map) override;
    // Only points, flag, seed, roughness and resolution; the levels stay.
    void CopyFrom(const WinDETrans& other) override;
    // The grey pattern, kept between calls apart from the fills' one.
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;

    int GetSeed() const { return m_seed; }
    void SetSeed(int seed) { m_seed = seed; }
    int GetRoughness() const { return m_roughness; }
    void SetRoughness(int roughness) { m_roughness = roughness; }
    int GetResolution() const { return m_resolution; }
    void SetResolution(int resolution) { m_resolution = resolution; }
    bool GetInvertedTiling() const { return m_inverted != 0; }
    void SetInvertedTiling(bool inverted) { m_inverted = inverted; }

private:
    LONG m_seed { 1 };
    LONG m_roughness { 40 };
    LONG m_resolution { 128 };
    LONG m_inverted { 0 };
};
