// CFillFractal: a plasma (midpoint-displacement noise) coloured through the
// stops and laid over the object as an endless tile. P0 is the tile's centre,
// P1 the middle of its right edge and P2 the middle of its top edge.
//
// The pattern is a square of resolution x resolution cells made from the seed
// and the grain (roughness, 0..100 typical) with the C runtime's 15-bit
// generator (vn_srand / vn_rand) and nothing else, so a seed draws the same
// pixels on every machine and every time. With tile inversion every other
// tile is mirrored, so the seams do not show. Defaults: seed 0, grain 40,
// resolution 128, not inverted.
#pragma once
#include "FillGradient.h"

namespace QuarnGDI {

class CFillFractal : public CFillGradient {
    DECLARE_SERIAL(CFillFractal)
public:
    CFillFractal();
    CFillFractal(const CFillFractal &other);

    int GetSeed() const { return m_seed; }
    void SetSeed(int seed) { m_seed = seed; }
    int GetGrain() const { return m_grain; }
    // Clamped to 0..1000.
    void SetGrain(int grain);
    int GetResolution() const { return m_resolution; }
    // Clamped to 2..1024 cells.
    void SetResolution(int resolution);
    bool IsTileInverted() const { return m_tileInverted; }
    void SetTileInverted(bool inverted) { m_tileInverted = inverted; }

    // The pattern's cells (levels 1..255), row by row from the top.
    void GeneratePattern(std::vector<BYTE> &cells) const;

    CFill *Clone() const override { return new CFillFractal(*this); }
    bool operator==(const CFill &other) const override;
    UINT GetHash() const override;
    int GetControlCount() const override { return 3; }
    void SetDefaultControls(const CRect &rect) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;

protected:

private:
    int m_seed { 0 };
    int m_grain { 40 };
    int m_resolution { 128 };
    bool m_tileInverted { false };
};

}  // namespace QuarnGDI
