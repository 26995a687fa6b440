// CStrokeVectorDesc: what a vector brush lays along a stroke: items in
// drawing order, each a set of curves in unit coordinates (x 0..1 along the
// brush, y 0..1 across it, upward) filled with the item's fill and
// transparency. A brush stroke stretches the unit square over its length and
// width as it does a texture.
#pragma once
#include <Q2DDblPoint.h>
#include <afx.h>
#include <memory>
#include <vector>
#include <QuarnGDI/QuarnGDIForward.h>

class Q2DCurve;
class Q2DLtBase;

namespace QuarnGDI {

class CStrokeVectorItem {
public:
    // One sub-curve: its first point, then three points (two controls and
    // the end) for each cubic segment; a straight segment is a cubic with
    // its controls on the chord.
    struct Curve {
        std::vector<Q2DDblPoint> points;
        bool closed { true };
        bool operator==(const Curve &o) const;
    };

    CStrokeVectorItem();
    // Copies of the fill and transparency (null transparency: opaque).
    CStrokeVectorItem(std::vector<Curve> curves, const CFill &fill, const CFill *pTransparency);
    CStrokeVectorItem(const CStrokeVectorItem &other);
    CStrokeVectorItem &operator=(const CStrokeVectorItem &other);
    CStrokeVectorItem(CStrokeVectorItem &&) noexcept;
    CStrokeVectorItem &operator=(CStrokeVectorItem &&) noexcept;
    ~CStrokeVectorItem();

    // A curve of the geometry library mapped through t (nothing kept of
    // an empty one: the answer has no points).
    static Curve MakeCurve(const Q2DCurve &curve, const Q2DLtBase &t);
    // The curve as a polyline within tolerance (its own units), as x y pairs.
    static void Flatten(const Curve &curve, double tolerance, std::vector<double> &xy);

    const std::vector<Curve> &GetCurves() const { return m_curves; }
    const CFill &GetFill() const;
    const CFill *GetTransparency() const { return m_transparency.get(); }

    bool operator==(const CStrokeVectorItem &other) const;
    bool operator!=(const CStrokeVectorItem &other) const { return !(*this == other); }
    UINT GetHash() const;
    // Own schema, the curves, the fill and the transparency (archive objects).
    void Serialize(CArchive &ar);

private:
    std::vector<Curve> m_curves;
    std::unique_ptr<CFill> m_fill;
    std::unique_ptr<CFill> m_transparency;
};

class CStrokeVectorDesc {
public:
    bool IsEmpty() const { return m_items.empty(); }
    int GetCount() const { return int(m_items.size()); }
    const CStrokeVectorItem &GetItem(int i) const { return m_items[size_t(i)]; }
    const std::vector<CStrokeVectorItem> &GetItems() const { return m_items; }
    void Add(CStrokeVectorItem item) { m_items.push_back(std::move(item)); }

    bool operator==(const CStrokeVectorDesc &other) const { return m_items == other.m_items; }
    bool operator!=(const CStrokeVectorDesc &other) const { return !(*this == other); }
    UINT GetHash() const;
    // Own schema, the count and each item.
    void Serialize(CArchive &ar);

private:
    std::vector<CStrokeVectorItem> m_items;
};

}  // namespace QuarnGDI
