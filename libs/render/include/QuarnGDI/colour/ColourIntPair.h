// CColourIntPair: one stop of a graded fill: a colour, a position along the
// gradient in hundredths of a percent (0 start, 10000 end), and the easing of
// the stretch from this stop to the next.
//
// Without an easing the stretch is linear. SetBezier gives it the cubic
// Bezier curve from (0, 0) through p1 and p2 to (1, 1): at the fraction u of
// the stretch, the curve point whose x is u gives by its y how far the colour
// has gone from this stop's towards the next's. A curve whose two control
// points lie on the diagonal is linear. SetKnots gives it instead the smooth
// curve through any number of knots (Kernel::CSpline: between two knots it
// never rises above or falls below both); knots that all lie on the diagonal
// make it linear.
#pragma once
#include <Q2DDblPoint.h>
#include <Kernel/Spline.h>
#include <memory>
#include <vector>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CColourIntPair {
public:
    // Black at 0.
    CColourIntPair();
    // A copy of the colour (black for null); the position is clamped to 0..10000.
    CColourIntPair(const CColour *pColour, int position);
    CColourIntPair(const CColour &colour, int position) : CColourIntPair(&colour, position) {}
    CColourIntPair(const CColourIntPair &other);
    CColourIntPair &operator=(const CColourIntPair &other);
    CColourIntPair(CColourIntPair &&) noexcept = default;
    CColourIntPair &operator=(CColourIntPair &&) noexcept = default;
    ~CColourIntPair();

    const CColour *GetColour() const { return m_colour.get(); }
    CColour *GetColour() { return m_colour.get(); }
    // Keeps a copy (null: black).
    void SetColour(const CColour *pColour);
    int GetPosition() const { return m_position; }
    void SetPosition(int position);

    // Control points are clamped to 0..1 in x, so that the curve's x rises.
    void SetBezier(const Q2DDblPoint &p1, const Q2DDblPoint &p2);
    void SetStraight();
    bool IsStraight() const { return !m_eased; }
    void GetBezier(Q2DDblPoint &p1, Q2DDblPoint &p2) const;
    // Knots are put in x order, x kept within 0..1, and at most
    // Kernel::CSpline::s_nMaxPoints kept; a knot that is not a number is left out.
    void SetKnots(std::vector<Q2DDblPoint> knots);
    // The knots of a curve made by SetKnots; empty for a Bezier curve or a straight stretch.
    const std::vector<Q2DDblPoint> &GetKnots() const { return m_knots; }
    // The easing of another stop, whatever its kind.
    void SetProfileOf(const CColourIntPair &other);
    bool HasSameProfile(const CColourIntPair &other) const;
    // How far (0..1) the colour has gone at the fraction u (0..1) of the stretch.
    double Ease(double u) const;

    bool operator==(const CColourIntPair &other) const;
    bool operator!=(const CColourIntPair &other) const { return !(*this == other); }
    UINT GetHash() const;

    // Own schema, the colour as an archive object, position, easing; from
    // schema 2 (written only for a curve through knots) then the knot count
    // and each knot's x and y.
    void Serialize(CArchive &ar);

private:
    std::unique_ptr<CColour> m_colour;
    int m_position { 0 };
    bool m_eased { false };
    Q2DDblPoint m_p1 { 0.25, 0.25 };
    Q2DDblPoint m_p2 { 0.75, 0.75 };
    std::vector<Q2DDblPoint> m_knots;
    Kernel::CSpline m_spline;
};

}  // namespace QuarnGDI
