// The engine's own vector drawing context: shapes, curves, lines and text
// under a stack of world transforms, filled with the top brush through 8-bit
// coverage masks into an engine bitmap (anti-aliased), outlined with the top
// pen (its line style's outline, filled with the pen's fill). The brush and
// pen stacks hold the caller's objects without owning them; the context owns
// only the default brush and pen it pushed itself.
#pragma once

#include "engine/bitmaps/BitmapAllocator.h"

#include <QuarnGDI/bitmaps/PolygonFill.h>

#include <Kernel/BaseBitmap.h>
#include <Kernel/Ptr.h>

#include <Q2DArrayPoint.h>
#include <Q2DLtPlanar.h>
#include <Q2DLtScale.h>

#include <afxcoll.h>
#include <afxtempl.h>
#include <atltypes.h>
#include <wingdi.h>

#include <optional>
#include <vector>

class Q2DPolyCurve;
class Q2DPolyPolyCurve;
class Q2DPolyPolygon;

namespace QuarnGDI {
struct FontMetrics;
}

namespace QuarnAV {

class CBrush;
class CPen;

class CGDIContext
{
public:
    // With no allocator the context makes its own over the global memory.
    explicit CGDIContext(CBitmapAllocator* allocator = nullptr);
    // Shares the device bitmap, the stacks' brushes and pens and the
    // allocators; what the other made stays the other's.
    CGDIContext(const CGDIContext& other);
    CGDIContext& operator=(const CGDIContext& other);
    virtual ~CGDIContext();

    // The clip becomes the bitmap's whole area, within clip when given.
    void SetDevice(Kernel::CBaseBitmap* bitmap, const CRect* clip = nullptr);
    Kernel::CBaseBitmap* GetDevice() const { return m_device.Get(); }
    const CRect& GetClipRect() const { return m_clip; }
    const CBitmapAllocator& GetBitmapAllocator() const { return *m_allocator; }

    // t first, then the current transform.
    void PushWorldTransform(const Q2DLtBase& t);
    void PopWorldTransform();
    const Q2DLtPlanar& GetWorldTransform() const { return m_transforms.back(); }

    void PushBrush(const CBrush* brush) { m_brushes.push_back(brush); }
    // The popped brush (not deleted); null when none was left.
    const CBrush* PopBrush();
    void PushPen(const CPen* pen) { m_pens.push_back(pen); }
    const CPen* PopPen();
    // The tops; null on an empty stack.
    const CBrush* GetBrush() const { return m_brushes.empty() ? nullptr : m_brushes.back(); }
    const CPen* GetPen() const { return m_pens.empty() ? nullptr : m_pens.back(); }

    void PushFont(const LOGFONTW& font) { m_fonts.push_back(font); }
    void PopFont() { PopIfAny(m_fonts); }
    void PushDrawQuality(QuarnGDI::TagDrawQuality quality) { m_qualities.push_back(quality); }
    void PopDrawQuality() { PopIfAny(m_qualities); }
    void PushCurveAccuracy(double accuracy) { m_accuracies.push_back(accuracy); }
    void PopCurveAccuracy() { PopIfAny(m_accuracies); }
    void PushFillMode(QuarnGDI::TagPolyFillMode mode) { m_fillModes.push_back(mode); }
    void PopFillMode() { PopIfAny(m_fillModes); }
    // The tops, or the initial values on an empty stack.
    LOGFONTW GetFont() const;
    QuarnGDI::TagDrawQuality GetDrawQuality() const;
    double GetCurveAccuracy() const;
    QuarnGDI::TagPolyFillMode GetFillMode() const;
    size_t GetFontDepth() const { return m_fonts.size(); }

    // World coordinates throughout.
    void MoveTo(const CPoint& point) { m_position = point; }
    void LineTo(const CPoint& point);
    void Line(const CPoint& a, const CPoint& b);
    void PolyLine(const Q2DArrayPoint& points);
    void PolyPolyLine(const Q2DArrayPoint& points, const CArray<int>& counts);
    void Polygon(const Q2DArrayPoint& points);
    void PolyPolygon(const Q2DArrayPoint& points, const CArray<int>& counts);
    void PolyPolygon(const Q2DPolyPolygon& polygons);
    void Rectangle(const CRect& rect);
    void PolyCurve(const Q2DPolyCurve& curve);
    void PolyPolyCurve(const Q2DPolyPolyCurve& curves);
    // The characters' outlines with the baseline's start at origin, each next
    // one advances[i] further; underline and strike-out of the top font run
    // across the line rectangle.
    void TextOutW(const CPoint& origin, const CString& text, const CDWordArray& advances, const CRect* lineRect,
                  int unused = 0);
    // The whole device in squares of size pixels, white first, then 0xC0C0C0.
    void ClearChequerboard(int size);

    virtual bool RectVisible(const CRect& rect) const;

    // Metrics of the top font. Fonts are never realised above 1024 units: a
    // taller one is measured at that height and its metrics scaled back.
    bool GetOutlineTextMetrics(QuarnGDI::FontMetrics& metrics) const;

protected:
    void UpdateTransforms();
    double GetDeviceCurveFlatness() const;
    // Coverage of the polygons through the transform into the 8-bit mask.
    void Intensity(Kernel::CBaseBitmap& mask, const Q2DArrayPoint& points, const CArray<int>& counts,
                   const Q2DLtBase& transform);
    // The top brush laid into the device through the mask lying at rect.
    void BlendNormal(const Kernel::CBaseBitmap& mask, const CRect& rect);

    // Points and counts in world coordinates; rect their device rectangle.
    virtual void DrawPolyPolygon(const Q2DArrayPoint& points, const CArray<int>& counts, const CRect& rect);
    // The device rectangle shrunk to what may be drawn; false when nothing is left.
    virtual bool ApplyClipping(CRect& rect);

private:
    friend class CLineDrawer;

    template <class T>
    static void PopIfAny(std::vector<T>& stack)
    {
        if (!stack.empty())
            stack.pop_back();
    }
    void StrokeOutline(const Q2DArrayPoint& points, const CArray<int>* counts, bool closed);

    Q2DLtScale m_inverseScale;
    Q2DLtPlanar m_inverse;
    bool m_hasInverse { true };
    std::vector<Q2DLtPlanar> m_transforms;
    std::vector<const CBrush*> m_brushes;
    std::vector<const CPen*> m_pens;
    std::vector<LOGFONTW> m_fonts;
    std::vector<QuarnGDI::TagDrawQuality> m_qualities;
    std::vector<double> m_accuracies;
    std::vector<QuarnGDI::TagPolyFillMode> m_fillModes;
    CPoint m_position { 0, 0 };
    CBitmapAllocator* m_allocator { nullptr };
    // What this context made; a copy shares but never frees them.
    CBitmapAllocator* m_ownAllocator { nullptr };
    const CBrush* m_ownBrush { nullptr };
    const CPen* m_ownPen { nullptr };
    Kernel::CPtr<Kernel::CBaseBitmap> m_device;
    CRect m_clip { 0, 0, 0, 0 };
    // Set while a pen's outline is made, so that its pieces draw no outline of their own.
    bool m_drawingLine { false };
};

} // namespace QuarnAV
