// The bitmap fill recoloured along the stops' transfer curves.
#pragma once

#include "model/fills/colourcurve/WinDEFillColourCurve.h"
#include "model/fills/patterns/BitmapTiling.h"

class WinDEFillColourCurveBitmap : public WinDEFillColourCurve
{
    DECLARE_SERIAL(WinDEFillColourCurveBitmap)
public:
    WinDEFillColourCurveBitmap();

    bool UsesColour(LPCTSTR) override { return false; }
    bool UsesBitmap(const CRefBitmap& bitmap) const override { return m_tiling.m_bitmap.IsEqual(bitmap); }
    bool IsBitmapFill() const override { return true; }
    bool LoadBitmap() override { return m_tiling.m_bitmap.Load(); }
    void UnloadBitmap() override { m_tiling.m_bitmap.Unload(); }
    bool IsRenderable() override { return LoadBitmap(); }
    // Kept only while the tile stays usable (BitmapTiling::IsUsableTile).
    void Transform(const CLtBase& map) override;
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;
    void CopyFrom(const WinDEFill& other) override;
    // Kind, points, both flags and the picture; not the stops.
    bool IsEqual(const WinDEFill& other) const override;

    const CRefBitmap& GetBitmapRef() const { return m_tiling.m_bitmap; }
    void SetBitmapName(LPCTSTR name) { m_tiling.m_bitmap.SetName(name); }
    bool GetColourise() const { return m_colourise != 0; }
    void SetColourise(bool colourise) { m_colourise = colourise; }
    bool GetInvertedTiling() const { return m_tiling.m_inverted != 0; }
    void SetInvertedTiling(bool inverted) { m_tiling.m_inverted = inverted; }

protected:
    // The picture's name, the points, the colourise and inverted-tiling flags.
    void SerializeGeometry(CArchive& ar) override;

private:
    BitmapTiling m_tiling;
    LONG m_colourise { 0 };
};
