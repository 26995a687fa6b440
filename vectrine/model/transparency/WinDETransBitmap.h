// A shared picture laid as the opacity field. Its stream carries only the
// picture, the points and the flag: levels and positions are the defaults
// after loading.
#pragma once

#include "model/fills/patterns/BitmapTiling.h"
#include "model/transparency/WinDETransGradient.h"

class WinDETransBitmap : public WinDETransGradient
{
    DECLARE_SERIAL(WinDETransBitmap)
public:
    WinDETransBitmap();

    // The picture's name, three points, the inverted-tiling flag; no base.
    void Serialize(CArchive& ar) override;
    bool UsesBitmap(const CRefBitmap& bitmap) const override { return m_tiling.m_bitmap.IsEqual(bitmap); }
    bool IsBitmapFill() const override { return true; }
    // Kept only while the tile stays usable.
    void Transform(const CLtBase& map) override;
    // Only the picture, the points and the flag; the levels stay.
    void CopyFrom(const WinDETrans& other) override;
    // The picture itself; levels are not applied.
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;

    const CRefBitmap& GetBitmapRef() const { return m_tiling.m_bitmap; }
    void SetBitmapName(LPCTSTR name) { m_tiling.m_bitmap.SetName(name); }
    bool GetInvertedTiling() const { return m_tiling.m_inverted != 0; }
    void SetInvertedTiling(bool inverted) { m_tiling.m_inverted = inverted; }

private:
    BitmapTiling m_tiling;
};
