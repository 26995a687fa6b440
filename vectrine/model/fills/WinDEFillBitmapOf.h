// What the bitmap fills share, whichever ramp recolours them: the picture of
// the bitmap table laid over the object as an endless tile, optionally
// mirrored on every other tile, its points kept while the tile stays usable,
// and the colourise flag. Base is the fill the kind is otherwise (plain stops
// or stops with transfer curves); Colourise recolours the painted picture
// through it.
#pragma once

#include "model/fills/WinDEFill.h"
#include "model/fills/patterns/BitmapTiling.h"
#include "model/objects/ObjectWa.h"

#include <algorithm>

template <class Base>
class WinDEFillBitmapOf : public Base
{
public:
    using Base::Base;

    bool UsesColour(LPCTSTR) override { return false; }
    bool UsesBitmap(const CRefBitmap& bitmap) const override { return m_tiling.m_bitmap.IsEqual(bitmap); }
    bool IsBitmapFill() const override { return true; }
    bool LoadBitmap() override { return m_tiling.m_bitmap.Load(); }
    void UnloadBitmap() override { m_tiling.m_bitmap.Unload(); }
    bool IsRenderable() override { return LoadBitmap(); }
    // Kept only while the tile stays usable (BitmapTiling::IsUsableTile).
    void Transform(const CLtBase& map) override
    {
        BitmapTiling::TransformTile(this->m_points, [&] { Base::Transform(map); });
    }
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override
    {
        if (!bitmap)
            return;
        if (asStrip) {
            Base::Render(bitmap, true, useGeometry, reuseCache);
            return;
        }
        m_tiling.Paint(bitmap, this->m_points, useGeometry);
        if (m_colourise && this->GetStopCount() != 0)
            Colourise(bitmap);
    }
    void CopyFrom(const WinDEFill& other) override
    {
        Base::CopyFrom(other);
        const auto* bitmap = dynamic_cast<const WinDEFillBitmapOf*>(&other);
        if (!bitmap || bitmap == this)
            return;
        m_tiling.m_bitmap.Assign(bitmap->m_tiling.m_bitmap);
        m_tiling.m_inverted = bitmap->m_tiling.m_inverted;
        m_colourise = bitmap->m_colourise;
    }
    // Kind, points, both flags and the picture; not the stops.
    bool IsEqual(const WinDEFill& other) const override
    {
        const auto* bitmap = dynamic_cast<const WinDEFillBitmapOf*>(&other);
        if (!bitmap || this->m_kind != bitmap->m_kind || m_colourise != bitmap->m_colourise ||
            m_tiling.m_inverted != bitmap->m_tiling.m_inverted)
            return false;
        if (!std::equal(this->m_points, this->m_points + 3, bitmap->m_points))
            return false;
        return other.UsesBitmap(m_tiling.m_bitmap);
    }

    const CRefBitmap& GetBitmapRef() const { return m_tiling.m_bitmap; }
    void SetBitmapName(LPCTSTR name) { m_tiling.m_bitmap.SetName(name); }
    bool GetColourise() const { return m_colourise != 0; }
    void SetColourise(bool colourise) { m_colourise = colourise; }
    bool GetInvertedTiling() const { return m_tiling.m_inverted != 0; }
    void SetInvertedTiling(bool inverted) { m_tiling.m_inverted = inverted; }

protected:
    // The picture's name, the points, the colourise and inverted-tiling flags.
    void SerializeGeometry(CArchive& ar) override
    {
        m_tiling.Serialize(ar);
        this->SerializePoints(ar);
        SerializeLong(ar, m_colourise);
        SerializeLong(ar, m_tiling.m_inverted);
    }
    // The picture just painted, recoloured through the stops by luminance.
    virtual void Colourise(Kernel::CBaseBitmap* bitmap) = 0;

private:
    BitmapTiling m_tiling;
    LONG m_colourise { 0 };
};
