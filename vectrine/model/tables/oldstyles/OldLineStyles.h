// The line styles of the older object model: a width in 1/1440 inch, a
// colour reference, a line end at each end and a flag that draws the ends
// inside the line's length. CLsSolid is the plain line, CLsNone no line.
// Documents of older versions hold them; the converters turn them into the
// rendering library's line styles and line fills.
#pragma once

#include "model/base/ArrayPoint.h"
#include "model/colour/RefColour.h"
#include "model/objects/ObjectWa.h"
#include "model/tables/oldstyles/OldLineEnds.h"

#include <memory>
#include <vector>

class CDrawContext;
class CLtBase;

class CLsBase : public CObjectWa
{
    DECLARE_SERIAL(CLsBase)
public:
    // Attribute masks of ApplyAttributes and IsEqual.
    enum { MaskWidth = 2, MaskColour = 4, MaskKind = 8, MaskStartEnd = 0x10, MaskFinishEnd = 0x20, MaskInternal = 0x40 };

    CLsBase();
    ~CLsBase() override;

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    // A width of 0 is never stored: it is written, and read, as 20.
    void Serialize(CArchive& ar) override;
    virtual bool IsSolid() const { return false; }
    virtual bool IsNone() const { return false; }
    virtual bool IsEqual(const CLsBase& other, int mask) const;
    void ApplyAttributes(const CLsBase& other, int mask);
    // A new style for step i of n of a blend from this style to other (the
    // caller's); null when the kinds do not blend.
    virtual CLsBase* Blend(const CLsBase& other, int i, int n) const;

    // The outline of the polyline at this width: one closed polygon (butt
    // ends, mitred joins where the sides cross, bevels elsewhere); with a
    // nib, the nib's half vector stands in for each segment's normal.
    // Empty when the points are all equal.
    CArrayPoint Outline(const CPoint* points, int count, const CPoint* pNib = nullptr) const;
    // The bounds of the polyline as this style strokes it, mapped by the
    // transform when one is given; empty for a style that draws nothing.
    virtual CRect GetBounds(const CPoint* points, int count, const CLtBase* pTransform) const;
    // Strokes the polyline with the fill already set up (DrawPolyline).
    virtual void StrokePolyline(CDrawContext& dc, const CPoint* points, int count);
    // Strokes one polyline in the style's colour: through GDI when the
    // context asks for it (render flag 2) or has no style target, else
    // through the context's style renderer.
    void DrawPolyline(CDrawContext& dc, const CPoint* points, int count);
    // Every polyline of the set; nothing below width 1.
    void DrawPolylines(CDrawContext& dc, const CArrayPolyPoint& polylines);
    // A path of sub-paths (a polyline each, closed when it ends where it
    // begins): lines, and the ends of the open ones, drawn inside the line's
    // length when the style says so.
    void DrawRegion(CDrawContext& dc, const CArrayPolyPoint& subpaths, bool clearFirst);
    // The ends of every polyline of at least two points.
    void DrawEnds(CDrawContext& dc, const CArrayPolyPoint& polylines);
    // Moves the first point toward the second by the start end's length
    // and the last toward the one before by the end end's, where the line
    // is long enough; for a two-point line the end's room is what the start
    // left.
    void ShortenForEnds(CPoint& first, const CPoint& second, CPoint& last, const CPoint& secondToLast,
                        bool twoPoints) const;
    CRect GetPolylinesBounds(const CArrayPolyPoint& polylines, const CLtBase* pTransform) const;
    // As the polylines, with the ends of the open sub-paths added.
    CRect GetRegionBounds(const CArrayPolyPoint& subpaths, const CLtBase* pTransform) const;
    // The polylines and end polygons kept from the last drawing.
    const std::vector<CArrayPoint>& GetStrokedPolylines() const { return m_stroked; }
    const std::vector<CArrayPoint>& GetEndPolygons() const { return m_endPolygons; }
    void ClearCache();

    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    const CRefColour& GetColour() const { return m_colour; }
    void SetColour(const CRefColour& colour) { m_colour = colour; }
    bool IsInternalEnds() const { return m_internalEnds != 0; }
    void SetInternalEnds(bool on) { m_internalEnds = on ? 1 : 0; }
    BYTE GetStyleByte17() const { return m_style17; }
    BYTE GetStyleByte18() const { return m_style18; }
    const CLeBase& GetStartEnd() const { return *m_pStart; }
    const CLeBase& GetFinishEnd() const { return *m_pFinish; }
    // Takes the end.
    void SetStartEnd(CLeBase* pEnd);
    void SetFinishEnd(CLeBase* pEnd);

protected:
    // The result takes the colour and width part way to other's, and clones
    // of this style's ends; answers it.
    CLsBase* BlendAttributes(CLsBase* pResult, const CLsBase& other, int i, int n) const;
    // The result takes the width and colour part way to no line; answers it.
    CLsBase* FadeAttributes(CLsBase* pResult, int i, int n) const;
    // Paints the polyline's outline with the fill set up by DrawPolyline.
    void StrokeAndFill(CDrawContext& dc, const CPoint* points, int count, const CPoint* pNib);
    // The outline's bounds, mapped when a transform is given.
    CRect OutlineBounds(const CPoint* points, int count, const CPoint* pNib, const CLtBase* pTransform) const;

    int m_width { 0 };
    std::vector<CArrayPoint> m_stroked;

private:
    CRefColour m_colour;
    BOOL m_internalEnds { 0 };
    BYTE m_style17 { 0 };
    BYTE m_style18 { 0 };
    std::unique_ptr<CLeBase> m_pStart;
    std::unique_ptr<CLeBase> m_pFinish;
    std::vector<CArrayPoint> m_endPolygons;
};

class CLsSolid : public CLsBase
{
    DECLARE_SERIAL(CLsSolid)
public:
    CLsSolid() { m_width = 20; }
    bool IsSolid() const override { return true; }
    CLsBase* Blend(const CLsBase& other, int i, int n) const override;
    CRect GetBounds(const CPoint* points, int count, const CLtBase* pTransform) const override;
    void StrokePolyline(CDrawContext& dc, const CPoint* points, int count) override;
};

class CLsNone : public CLsBase
{
    DECLARE_SERIAL(CLsNone)
public:
    CLsNone() = default;
    bool IsNone() const override { return true; }
    CLsBase* Blend(const CLsBase& other, int i, int n) const override;
    // The points themselves.
    CRect GetBounds(const CPoint* points, int count, const CLtBase* pTransform) const override;
};
