// The fill evaluators of the older object model: small serialisable objects
// that describe one fill (kind, colours, stops, geometry, shade) and paint
// it into a 32-bit bitmap. The class identifies the kind; archives carry
// the objects through the framework's object writing.
#pragma once

#include <afx.h>
// The window layer names LoadBitmap as a macro; seen here first, the fills'
// LoadBitmap is the same name in every file whatever it includes later.
#include <afxwin.h>
#include <atltypes.h>

#include <functional>
#include <utility>

class CLtBase;
class CRefBitmap;
class CRefColour;
namespace Kernel {
class CBaseBitmap;
}

enum WinDEFillKind : LONG {
    FillKind_None = 0,
    FillKind_Solid = 1,
    FillKind_Linear = 2,
    FillKind_Radial = 3,
    FillKind_Ellipse = 4,
    FillKind_Conical = 5,
    FillKind_Bitmap = 6,
    FillKind_Fractal = 7,
    FillKind_Square = 8,
    FillKind_FourColour = 9,
    FillKind_ThreeColour = 10,
    FillKind_Mesh = 11,
    FillKind_Blend = 12,
    FillKind_ColourCurveLinear = 13,
    FillKind_ColourCurveRadial = 14,
    FillKind_ColourCurveEllipse = 15,
    FillKind_ColourCurveConical = 16,
    FillKind_ColourCurveBitmap = 17,
    FillKind_ColourCurveSquare = 18,
};

class WinDEFill : public CObject
{
    DECLARE_SERIAL(WinDEFill)
public:
    static constexpr int CurrentVersion = 11;
    // Returns false to stop the walk.
    using ColourVisitor = std::function<bool(CRefColour&)>;

    WinDEFill() = default;
    ~WinDEFill() override = default;
    WinDEFill(const WinDEFill&) = delete;
    WinDEFill& operator=(const WinDEFill&) = delete;

    // The version (written 11) and the shade.
    void Serialize(CArchive& ar) override;

    virtual int GetShade() const { return m_shade; }
    virtual bool IsGradient() const { return false; }
    // Whether a colour of the fill is, or was taken from, the named colour.
    virtual bool UsesColour(LPCTSTR name);
    virtual bool UsesBitmap(const CRefBitmap&) const { return false; }
    virtual bool IsBitmapFill() const { return false; }
    virtual bool IsMeshFill() const { return false; }
    virtual void ReplaceColourName(LPCTSTR name, LPCTSTR replacement);
    virtual void SetFromRect(const CRect&) {}
    // Geometry to per-mille of the rectangle and back.
    virtual void ToRelative(const CRect&) {}
    virtual void FromRelative(const CRect&) {}
    virtual bool RemapMeshRect(const CRect&) { return false; }
    virtual void Transform(const CLtBase&) {}
    virtual bool LoadBitmap() { return true; }
    virtual void UnloadBitmap() {}
    virtual void GetPoints(CPoint& p1, CPoint& p2, CPoint& p3) const;
    virtual void SetPoints(const CPoint&, const CPoint&, const CPoint&) {}
    virtual void UnlinkColours();
    virtual void UnlinkColour(const CRefColour& colour);
    virtual bool IsRenderable() { return true; }
    virtual void SetShade(int percent) { m_shade = percent; }
    // Paints the whole bitmap: as a horizontal strip of the stops, through
    // the fill's own points (pixel coordinates) or a swatch of the bitmap's size.
    virtual void Render(Kernel::CBaseBitmap*, bool asStrip, bool useGeometry, bool reuseCache);
    virtual WinDEFill* BlendWith(const WinDEFill& other, int amount) const;
    // Kind and shade, then the rest when other is of the same class.
    virtual void CopyFrom(const WinDEFill& other);
    virtual bool IsEqual(const WinDEFill& other) const { return m_shade == other.m_shade; }
    virtual bool ForEachColour(const ColourVisitor&) { return true; }

    LONG GetKind() const { return m_kind; }
    int GetVersion() const { return m_version; }
    // The shade applied to each colour, in place.
    void ShadeColours(COLORREF* colours, int count) const;
    // The solid colour resolved and shaded; black for other kinds.
    COLORREF GetShadedSolidColour() const;
    // A new fill of the same class with this one's data.
    WinDEFill* Clone() const;
    // True the first time an owner takes it from an archive; a damaged
    // archive naming one fill twice gets a clone the second time.
    bool AdoptFromArchive() { return !std::exchange(m_adopted, true); }

protected:
    explicit WinDEFill(LONG kind) : m_kind(kind) {}

    LONG m_kind { FillKind_None };
    LONG m_shade { 0 };
    int m_version { CurrentVersion };

private:
    bool m_adopted { false };
};

// Reads an object that must be a fill (the archive's bad-class error otherwise).
WinDEFill* ReadFillObject(CArchive& ar);
