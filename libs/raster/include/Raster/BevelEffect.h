// A bevel: the object's alpha, blurred, taken as a height field and lit from
// one direction; where the slope faces the light it takes the highlight
// colour, where it faces away the shadow colour. An inner bevel lies within
// the object, an outer one around it, an emboss over both.
#pragma once

#include "LayerEffect.h"

namespace Raster {

class CBevelEffect : public CLayerEffect
{
public:
    enum Style : int { Style_Inner = 0, Style_Outer = 1, Style_Emboss = 2 };

    virtual Style GetStyle() const = 0;
    COLORREF GetHighlight() const { return m_highlight; }
    void SetHighlight(COLORREF colour) { m_highlight = colour; }
    COLORREF GetShadow() const { return m_shadow; }
    void SetShadow(COLORREF colour) { m_shadow = colour; }
    // 0 to 255.
    LONG GetOpacity() const { return m_opacity; }
    void SetOpacity(LONG opacity) { m_opacity = opacity; }
    // The width of the slope (the blur of the height field), in units.
    double GetSize() const { return m_size; }
    void SetSize(double size) { m_size = size; }
    // How steep the slope looks (1 is the usual).
    double GetDepth() const { return m_depth; }
    void SetDepth(double depth) { m_depth = depth; }
    // The light's direction in degrees: its angle anticlockwise from the
    // right on the page, and its height above the page.
    double GetAngle() const { return m_angle; }
    double GetElevation() const { return m_elevation; }
    void SetLight(double angle, double elevation)
    {
        m_angle = angle;
        m_elevation = elevation;
    }

    bool IsDrawnOverObject() const override { return GetStyle() != Style_Outer; }
    void ScaleBy(double factor) override { m_size *= factor; }
    bool Equals(const CLayerEffect& other) const override;
    CLayerEffect* Tween(const CLayerEffect& other, double t) const override;
    CRect GetOutputRect(const CRect& rect, double scale) const override;
    CRect GetInputRect(const CRect& rect, double scale) const override;
    void Draw(Kernel::CBaseBitmap& target, const CRect& targetRect, const CPoint& shift,
              const Kernel::CBaseBitmap& alpha, const CRect& alphaRect, double scale, BYTE opacity) const override;
    void Serialize(CArchive& ar, LONG schema) override;

protected:
    CBevelEffect() = default;
    CBevelEffect(const CBevelEffect&) = default;
    CBevelEffect& operator=(const CBevelEffect&) = default;

private:
    int PixelRadius(double scale) const;

    COLORREF m_highlight { 0x00FFFFFF };
    COLORREF m_shadow { 0 };
    LONG m_opacity { 191 };
    double m_size { 5.0 };
    double m_depth { 1.0 };
    double m_angle { 135.0 };
    double m_elevation { 30.0 };
};

// Slot 4.
class CInnerBevelEffect : public CBevelEffect
{
public:
    static constexpr int s_nSlot = 4;
    int GetSlot() const override { return s_nSlot; }
    Style GetStyle() const override { return Style_Inner; }
    CInnerBevelEffect* Clone() const override { return new CInnerBevelEffect(*this); }
};

// Slot 5.
class COuterBevelEffect : public CBevelEffect
{
public:
    static constexpr int s_nSlot = 5;
    int GetSlot() const override { return s_nSlot; }
    Style GetStyle() const override { return Style_Outer; }
    COuterBevelEffect* Clone() const override { return new COuterBevelEffect(*this); }
};

// Slot 6.
class CEmbossEffect : public CBevelEffect
{
public:
    static constexpr int s_nSlot = 6;
    int GetSlot() const override { return s_nSlot; }
    Style GetStyle() const override { return Style_Emboss; }
    CEmbossEffect* Clone() const override { return new CEmbossEffect(*this); }
};

} // namespace Raster
