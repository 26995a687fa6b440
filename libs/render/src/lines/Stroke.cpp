// Brush strokes: the pressure profile and settings, the stroke a style
// holds, the style itself (a band along the path whose width follows the
// pressure) and the helper that gives the band's shapes to hit tests.
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/PressureProfile.h>
#include <QuarnGDI/lines/Stroke.h>
#include <QuarnGDI/lines/StrokeHelper.h>
#include <QuarnGDI/lines/Stroke_Pressure.h>
#include <Kernel/ProcessorFeatures.h>
#include <Q2DLtGeneral.h>
#include "BrushLayout.h"
#include "GDIInternal.h"
#include <algorithm>

namespace QuarnGDI {

using namespace Detail;

namespace {

// The curve builders and Serialize below replace points that fail this test, because one NaN would
// upset the comparisons in GetValueAt.
bool Finite(const Q2DDblPoint &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// One coordinate of a cubic at parameter t. GetValueAt solves it over the x values to find t, then
// evaluates it over the y values.
double Bezier(double a, double b, double c, double d, double t)
{
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

}  // namespace

// ---- CPressureProfile -------------------------------------------------------------

void CPressureProfile::StartCurve(const Q2DDblPoint &pt)
{
    // Discards any earlier curve. The list now holds one node, and each segment adds three points,
    // so its size is 1 plus three times the segments.
    m_points.assign(1, Finite(pt) ? pt : Q2DDblPoint());
}

void CPressureProfile::AddLine(const Q2DDblPoint &pt)
{
    // With no curve yet the point becomes the start node and adds no segment, so three points
    // given to an empty profile make two segments.
    if (m_points.empty()) return StartCurve(pt);
    const Q2DDblPoint from = m_points.back(), to = Finite(pt) ? pt : from;
    // The line is stored as a cubic whose control points sit on its ends, so GetValueAt has a
    // single kind of segment to solve.
    m_points.insert(m_points.end(), { from, to, to });
}

void CPressureProfile::AddCubic(const Q2DDblPoint &c1, const Q2DDblPoint &c2, const Q2DDblPoint &end)
{
    // Without a start node the curve begins at its own first control point.
    if (m_points.empty()) StartCurve(c1);
    const Q2DDblPoint from = m_points.back();
    const Q2DDblPoint to = Finite(end) ? end : from;
    // A control point that is not finite falls back to the end it belongs to, and a bad end to the
    // start.
    m_points.insert(m_points.end(), { Finite(c1) ? c1 : from, Finite(c2) ? c2 : to, to });
}

void CPressureProfile::AddPolyline(const std::vector<Q2DDblPoint> &points)
{
    for (const Q2DDblPoint &p : points) AddLine(p);
}

double CPressureProfile::GetValueAt(double x) const
{
    // No curve means full pressure.
    if (m_points.empty()) return 1;
    double y = m_points.front().y;
    // Negated so that a NaN x also takes the first node's value.
    if (!(x > m_points.front().x)) {
        y = m_points.front().y;
    } else if (x >= m_points.back().x) {
        y = m_points.back().y;
    } else {
        // The segment whose ends hold x; along it, the parameter whose x is x.
        for (size_t i = 0; i + 3 < m_points.size(); i += 3) {
            const Q2DDblPoint &p0 = m_points[i], &p1 = m_points[i + 1], &p2 = m_points[i + 2], &p3 = m_points[i + 3];
            // Only the end nodes decide whether a segment holds x. Where the curve doubles back
            // and several do, the first one wins.
            if (x > std::max(p0.x, p3.x) || x < std::min(p0.x, p3.x)) continue;
            double lo = 0, hi = 1;
            const bool rising = p3.x >= p0.x;
            // Each pass halves the interval, so 40 passes leave about 1e-12 of the parameter
            // range, and the loop ends whatever the curve's shape.
            for (int k = 0; k < 40; ++k) {
                const double mid = (lo + hi) / 2;
                const bool below = Bezier(p0.x, p1.x, p2.x, p3.x, mid) < x;
                // On a segment that runs backwards in x the test flips: a point below x then lies
                // too far along.
                if (below == rising) lo = mid;
                else hi = mid;
            }
            y = Bezier(p0.y, p1.y, p2.y, p3.y, (lo + hi) / 2);
            break;
        }
    }
    // Nodes and control points are stored with whatever y they were given, so the range is
    // enforced here.
    return ClampDbl(y, 0, 1);
}

double CPressureProfile::GetValueAtFraction(double fraction) const
{
    if (m_points.empty()) return 1;
    const double x0 = m_points.front().x, x1 = m_points.back().x;
    // The fraction is spread over the curve's own x range: with nodes from x = 2 to x = 6, a
    // fraction of 0.25 reads the value at x = 3.
    return GetValueAt(x0 + (x1 - x0) * ClampDbl(fraction, 0, 1));
}

UINT CPressureProfile::GetHash() const
{
    CHash h;
    for (const Q2DDblPoint &p : m_points) h.Add(p.x).Add(p.y);
    return h.Get();
}

void CPressureProfile::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_points.size());
        for (const Q2DDblPoint &p : m_points) ar << p.x << p.y;
        return;
    }
    // The limit is one start node and 65536 segments. All n points are read even if some are
    // dropped later, which keeps the archive in step: 9 points are read, then cut to 7.
    const UINT n = ReadBoundedCount(ar, 3 * 65536 + 1);
    std::vector<Q2DDblPoint> points(n);
    for (Q2DDblPoint &p : points) {
        ar >> p.x >> p.y;
        if (!Finite(p)) p = Q2DDblPoint();
    }
    // A node and whole segments only.
    if (n % 3 != 1) points.resize(n ? (n - 1) / 3 * 3 + 1 : 0);
    // Swapped in last, so a read that throws part way leaves the old curve in place.
    m_points.swap(points);
}

// ---- CStroke_Pressure -----------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CStroke_Pressure, CObject)

CStroke_Pressure::CStroke_Pressure() = default;

// CObject cannot be copied, so the base is built afresh and the assignment below carries over the
// settings.
CStroke_Pressure::CStroke_Pressure(const CStroke_Pressure &other) : CObject()
{
    *this = other;
}

CStroke_Pressure &CStroke_Pressure::operator=(const CStroke_Pressure &other)
{
    if (this == &other) return *this;
    // A deep copy: each object owns its profile, and the new one is made before the old one is
    // released.
    m_profile.reset(other.m_profile ? new CPressureProfile(*other.m_profile) : nullptr);
    m_upper = other.m_upper;
    m_lower = other.m_lower;
    m_widthScale = other.m_widthScale;
    m_opacityScale = other.m_opacityScale;
    return *this;
}

CStroke_Pressure::~CStroke_Pressure() = default;

void CStroke_Pressure::SetPressure(const CPressureProfile *pProfile)
{
    // Null and empty both clear the profile, so a profile that is held has at least one node. The
    // caller keeps ownership of its own object.
    m_profile.reset(pProfile && !pProfile->IsEmpty() ? new CPressureProfile(*pProfile) : nullptr);
}

// A null pointer leaves that end as it is. The ends are not put in order: with lower 0.8 and upper
// 0.2, pressure falls as the profile rises.
void CStroke_Pressure::SetPressureRange(const double *pUpper, const double *pLower)
{
    if (pUpper) m_upper = ClampDbl(*pUpper, 0, 1);
    if (pLower) m_lower = ClampDbl(*pLower, 0, 1);
}

double CStroke_Pressure::GetPressureAt(double fraction) const
{
    // Without a profile the result is the upper end. With lower 0.2, upper 0.8 and a profile value
    // of 0.25, it is 0.2 + 0.25 * 0.6 = 0.35.
    const double y = m_profile ? m_profile->GetValueAtFraction(fraction) : 1;
    return ClampDbl(m_lower + y * (m_upper - m_lower), 0, 1);
}

double CStroke_Pressure::GetWidthFactorAt(double fraction) const
{
    // The scale says how much of the pressure loss reaches the width: scale 0.5 at pressure 0.4
    // gives 1 - 0.5 * 0.6 = 0.7, and scale 0 keeps the full width.
    return 1 - ClampDbl(m_widthScale, 0, 1) * (1 - GetPressureAt(fraction));
}

double CStroke_Pressure::GetOpacityFactorAt(double fraction) const
{
    return 1 - ClampDbl(m_opacityScale, 0, 1) * (1 - GetPressureAt(fraction));
}

// Uniform does not mean full width: with no profile, upper 0.5 and width scale 1, the line is half
// as wide throughout. Callers still have to apply the factor, which they may take at any fraction.
bool CStroke_Pressure::IsUniformWidth() const
{
    return !m_profile || !(m_widthScale > 0) || m_upper == m_lower;
}

bool CStroke_Pressure::operator==(const CStroke_Pressure &o) const
{
    // Both sides must agree on having a profile before the last line may dereference the two
    // pointers.
    if (m_upper != o.m_upper || m_lower != o.m_lower || m_widthScale != o.m_widthScale ||
        m_opacityScale != o.m_opacityScale || bool(m_profile) != bool(o.m_profile))
        return false;
    return !m_profile || *m_profile == *o.m_profile;
}

UINT CStroke_Pressure::GetHash() const
{
    return CHash()
        .Add(m_upper)
        .Add(m_lower)
        .Add(m_widthScale)
        .Add(m_opacityScale)
        .Add(m_profile ? m_profile->GetHash() : 0u)
        .Get();
}

void CStroke_Pressure::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        // The flag byte tells the reader whether a profile follows. The order here must match the
        // reads below.
        ar << m_upper << m_lower << m_widthScale << m_opacityScale << static_cast<BYTE>(m_profile ? 1 : 0);
        if (m_profile) m_profile->Serialize(ar);
        return;
    }
    double upper = 1, lower = 0, width = 1, opacity = 0;
    BYTE hasProfile = 0;
    ar >> upper >> lower >> width >> opacity >> hasProfile;
    // Loaded values go through the same clamps as values that are set, so an archive cannot bring
    // in a range outside 0 to 1.
    SetPressureRange(&upper, &lower);
    m_widthScale = ClampDbl(width, 0, 1);
    m_opacityScale = ClampDbl(opacity, 0, 1);
    if (hasProfile) {
        auto profile = std::make_unique<CPressureProfile>();
        profile->Serialize(ar);
        // A stored profile without points becomes null, as in SetPressure.
        m_profile = profile->IsEmpty() ? nullptr : std::move(profile);
    } else {
        m_profile.reset();
    }
}

// ---- CStroke ---------------------------------------------------------------------------

CStroke::CStroke() = default;
CStroke::CStroke(const CStroke &other) = default;
// The pressure is copied in depth, while the counted brush reference leaves both strokes with the
// same brush.
CStroke &CStroke::operator=(const CStroke &other) = default;
CStroke::~CStroke() = default;

bool CStroke::operator==(const CStroke &o) const
{
    if (m_pressure != o.m_pressure || bool(m_brush) != bool(o.m_brush)) return false;
    // Brushes match by ID, not by content or address. GetHash uses the same ID, so strokes that
    // are equal here do not differ in hash through their brushes.
    return !m_brush || m_brush->GetID() == o.m_brush->GetID();
}

UINT CStroke::GetHash() const
{
    CHash h;
    h.Add(m_pressure.GetHash());
    if (m_brush) h.Add(&m_brush->GetID().GetGUID(), sizeof(GUID));
    return h.Get();
}

void CStroke::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    m_pressure.Serialize(ar);
    if (ar.IsStoring()) {
        // MFC stores a null pointer as such, so a stroke without a brush needs no flag of its own.
        ar << static_cast<const CObject *>(m_brush.Get());
    } else {
        // Shared by reference count: a brush the archive names again is the same brush.
        m_brush = static_cast<CStroke_Brush *>(ar.ReadObject(RUNTIME_CLASS(CStroke_Brush)));
    }
}

// ---- CLineStyleStroke -----------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CLineStyleStroke, CLineStyle)

CLineStyleStroke::CLineStyleStroke(double width) : CLineStyle(width) {}

// Takes the common line settings from a style of another kind; the stroke itself starts at its
// defaults.
CLineStyleStroke::CLineStyleStroke(const CLineStyle &settings) : CLineStyle(settings) {}

CLineStyleStroke::CLineStyleStroke(const CLineStyleStroke &other) : CLineStyle(other), m_stroke(other.m_stroke) {}

CLineStyleStroke::~CLineStyleStroke() = default;

UINT CLineStyleStroke::GetHash() const
{
    return CHash().Add(CLineStyle::GetHash()).Add(m_stroke.GetHash()).Get();
}

bool CLineStyleStroke::SameKindSettings(const CLineStyle &other) const
{
    // The cast is unchecked: the caller must already know that the other style is of this class.
    return m_stroke == static_cast<const CLineStyleStroke &>(other).m_stroke;
}

// Fills half with one half width per point, in the order of xy, so the two must be indexed
// together.
void CLineStyleStroke::GetHalfWidths(const double *xy, int n, bool closed, std::vector<double> &half) const
{
    half.assign(size_t(std::max(n, 0)), GetEffectiveWidth() / 2);
    const CStroke_Pressure &pressure = m_stroke.GetPressure();
    if (n < 2 || pressure.IsUniformWidth()) {
        if (n > 0) std::fill(half.begin(), half.end(), GetEffectiveWidth() / 2 * pressure.GetWidthFactorAt(0));
        return;
    }
    // Arc length at each point, the profile spread over the whole length.
    std::vector<double> at(size_t(n), 0);
    for (int i = 1; i < n; ++i)
        at[size_t(i)] = at[size_t(i - 1)] + std::hypot(xy[2 * i] - xy[2 * i - 2], xy[2 * i + 1] - xy[2 * i - 1]);
    double length = at.back();
    // The closing edge counts too, so the last point stays short of the profile's end: the corners
    // of a square get 0, 0.25, 0.5 and 0.75.
    if (closed) length += std::hypot(xy[0] - xy[2 * n - 2], xy[1] - xy[2 * n - 1]);
    // Where all points coincide the length is zero, and each takes the profile's start instead of
    // dividing by it.
    for (int i = 0; i < n; ++i)
        half[size_t(i)] = GetEffectiveWidth() / 2 * pressure.GetWidthFactorAt(length > 0 ? at[size_t(i)] / length : 0);
}

namespace {

// Emits rings (document units) mapped to the output, all wound one way so
// that the winding rule unites them.
class CBandWriter {
public:
    // Keeps references to the transform and the sink, so both must outlive the writer. The
    // tolerance is in document units, as are the radii it is compared with.
    CBandWriter(const Q2DLtGeneral &toOutput, CStrokeSink &sink, double docTolerance)
        : m_t(toOutput), m_sink(sink), m_tolerance(docTolerance)
    {
    }

    void Quad(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
    {
        m_ring.clear();
        for (double v : { ax, ay, bx, by, cx, cy, dx, dy }) m_ring.push_back(v);
        Emit();
    }

    void Disc(double cx, double cy, double r)
    {
        // Negated so that a NaN radius is dropped along with zero and negative ones.
        if (!(r > 0)) return;
        // Enough sides to stay within the tolerance of the circle.
        const double c = 1 - std::min(m_tolerance / r, 1.0);
        // A side of an n-sided polygon strays from the circle by r * (1 - cos(pi / n)), and this
        // solves that for n. Radius 10 with tolerance 0.1 gives acos(0.99) = 0.1415, so 22.2
        // rounds up to 23 sides.
        const int sides = std::clamp(int(std::ceil(Q2D_PI / std::acos(std::max(c, -1.0)))), 8, 256);
        m_ring.clear();
        for (int k = 0; k < sides; ++k) {
            const double a = 2 * Q2D_PI * k / sides;
            m_ring.push_back(cx + r * std::cos(a));
            m_ring.push_back(cy + r * std::sin(a));
        }
        Emit();
    }

private:
    void Emit()
    {
        const int n = int(m_ring.size() / 2);
        // Twice the signed area; only its sign and whether it is zero matter.
        double area = 0;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            area += m_ring[size_t(2 * i)] * m_ring[size_t(2 * j + 1)] - m_ring[size_t(2 * j)] * m_ring[size_t(2 * i + 1)];
        }
        if (area == 0) return;
        // Direction is settled before mapping. A mirroring transform then flips every ring alike,
        // and they still agree with one another.
        if (area < 0) {
            for (int i = 0, j = n - 1; i < j; ++i, --j) {
                std::swap(m_ring[size_t(2 * i)], m_ring[size_t(2 * j)]);
                std::swap(m_ring[size_t(2 * i + 1)], m_ring[size_t(2 * j + 1)]);
            }
        }
        m_out.resize(m_ring.size());
        const double a = m_t.GetM11(), b = m_t.GetM12(), c = m_t.GetM13(), d = m_t.GetM21(), e = m_t.GetM22(),
                     f = m_t.GetM23();
        for (int i = 0; i < n; ++i) {
            const double x = m_ring[size_t(2 * i)], y = m_ring[size_t(2 * i + 1)];
            m_out[size_t(2 * i)] = a * x + b * y + c;
            m_out[size_t(2 * i + 1)] = d * x + e * y + f;
        }
        // The buffer is overwritten by the next ring, so a sink must copy what it wants to keep.
        m_sink.AddRing(m_out.data(), n);
    }

    const Q2DLtGeneral &m_t;
    CStrokeSink &m_sink;
    double m_tolerance;
    std::vector<double> m_ring, m_out;
};

}  // namespace

void CLineStyleStroke::StrokePath(const double *xy, int n, bool closed, const Q2DLtGeneral &toOutput,
                                  CStrokeSink &sink, double tolerance) const
{
    if (n < 1) return;
    // The square root of the determinant is the mean scale: stretching by 4 one way and 1 the
    // other gives 2. It turns the output tolerance into document units, and a degenerate transform
    // counts as 1.
    const double scale = std::sqrt(std::abs(toOutput.GetDeterminant()));
    const double docScale = scale > 0 && std::isfinite(scale) ? scale : 1;
    const double docTolerance = tolerance / docScale;
    // Where the width varies, long segments get points between their ends,
    // so that the band follows the profile instead of a straight taper.
    std::vector<double> dense;
    if (n >= 2 && !m_stroke.GetPressure().IsUniformWidth()) {
        double length = 0;
        const int segs = closed ? n : n - 1;
        for (int i = 0; i < segs; ++i) {
            const int j = (i + 1) % n;
            length += std::hypot(xy[2 * j] - xy[2 * i], xy[2 * j + 1] - xy[2 * i + 1]);
        }
        // At most about 512 steps over the whole path, and none shorter than two output units. A
        // length of 5120 at scale 1 gives a step of 10, and a segment of 25 then becomes three
        // pieces.
        const double step = std::max(length / 512, 2 / docScale);
        for (int i = 0; i < n; ++i) {
            dense.push_back(xy[2 * i]);
            dense.push_back(xy[2 * i + 1]);
            // An open path stops at its last point; a closed one also gets points along the
            // closing segment, without repeating the first.
            if (i == n - 1 && !closed) break;
            const int j = (i + 1) % n;
            const double dx = xy[2 * j] - xy[2 * i], dy = xy[2 * j + 1] - xy[2 * i + 1];
            const int pieces = int(std::min(std::ceil(std::hypot(dx, dy) / step), 4096.0));
            for (int k = 1; k < pieces; ++k) {
                dense.push_back(xy[2 * i] + dx * k / pieces);
                dense.push_back(xy[2 * i + 1] + dy * k / pieces);
            }
        }
        // From here on xy points into dense, which must not grow again while it is in use.
        xy = dense.data();
        n = int(dense.size() / 2);
    }
    std::vector<double> half;
    // Has to follow the thickening above, so that there is a width for each added point as well.
    GetHalfWidths(xy, n, closed, half);
    // A vector brush is drawn instead of the band: its items bent along the path.
    if (const CStroke_Brush *brush = m_stroke.GetBrush(); brush && brush->HasVectorDesc()) {
        LayVectorBrush(*brush->GetVectorDesc(), brush->GetRepeatAreas(), xy, n, closed, half, toOutput, sink,
                       docTolerance);
        return;
    }
    // A textured brush lays its picture along the path, where the processor can.
    if (const CStroke_Brush *brush = m_stroke.GetBrush(); brush && brush->HasTexture() && n >= 2 &&
                                                          Kernel::IsSSEAvailable()) {
        // A single point, or a processor without SSE, falls through to the plain band below.
        LayTextureBrush(*brush->GetTexture(), brush->GetTextureClip(), brush->GetRepeatAreas(), xy, n, closed, half,
                        toOutput, sink, docTolerance);
        return;
    }
    CBandWriter band(toOutput, sink, docTolerance);
    const bool roundEnds = GetCap() == CapRound;
    if (n == 1) {
        // A lone point has no direction, so only a round cap leaves a mark.
        if (roundEnds) band.Disc(xy[0], xy[1], half[0]);
        return;
    }
    const int segments = closed ? n : n - 1;
    double prevX = 0, prevY = 0;
    bool havePrev = false;
    if (closed) {
        // On a closed path the segment before point 0 is the closing one; starting from its
        // direction gives point 0 a join like the others.
        prevX = xy[0] - xy[2 * n - 2];
        prevY = xy[1] - xy[2 * n - 1];
        const double len = std::hypot(prevX, prevY);
        if ((havePrev = len > 0)) {
            prevX /= len;
            prevY /= len;
        }
    }
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % n;
        const double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * j], y1 = xy[2 * j + 1];
        double dx = x1 - x0, dy = y1 - y0;
        const double len = std::hypot(dx, dy);
        // A repeated point is skipped without touching the previous direction, so the next join
        // still measures the turn from the last real segment.
        if (!(len > 0)) continue;
        dx /= len;
        dy /= len;
        const double w0 = half[size_t(i)], w1 = half[size_t(j)];
        // The corners lie a half width to either side of each end. From (0, 0) to (10, 0) with
        // half widths 2 and 1 they are (0, 2), (10, 1), (10, -1) and (0, -2).
        if (w0 > 0 || w1 > 0)
            band.Quad(x0 - dy * w0, y0 + dx * w0, x1 - dy * w1, y1 + dx * w1, x1 + dy * w1, y1 - dx * w1, x0 + dy * w0,
                      y0 - dx * w0);
        // A round join where the turn would open a gap worth seeing.
        if (havePrev) {
            const double turn = std::abs(std::atan2(prevX * dy - prevY * dx, prevX * dx + prevY * dy));
            // Half width times turn is the arc the gap spans on the outer side. At half width 5
            // and tolerance 0.25, a turn of 0.01 gives 0.05 and is left alone, while 0.1 gives 0.5
            // and gets a disc.
            if (w0 * turn > docTolerance / 2) band.Disc(x0, y0, w0);
        }
        prevX = dx;
        prevY = dy;
        havePrev = true;
    }
    if (!closed && roundEnds) {
        band.Disc(xy[0], xy[1], half.front());
        band.Disc(xy[2 * n - 2], xy[2 * n - 1], half.back());
    }
}

void CLineStyleStroke::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CLineStyle::Serialize(ar);
    m_stroke.Serialize(ar);
}

// ---- CStrokeHelper -----------------------------------------------------------------------

namespace {

// Collects rings end to end in one flat array, with the point count of each beside it. The vectors
// belong to the caller.
class CShapeSink : public CStrokeSink {
public:
    CShapeSink(std::vector<double> &xy, std::vector<int> &counts) : m_xy(xy), m_counts(counts) {}
    void AddRing(const double *xy, int n) override
    {
        if (n < 3) return;
        m_xy.insert(m_xy.end(), xy, xy + 2 * n);
        m_counts.push_back(n);
    }

private:
    std::vector<double> &m_xy;
    std::vector<int> &m_counts;
};

}  // namespace

// A tolerance that is zero, negative or not finite is replaced by 1.
CStrokeHelper::CStrokeHelper(const CLineStyleStroke &style, const Q2DLtBase &transform, double tolerance)
    : m_style(style), m_transform(transform), m_tolerance(std::isfinite(tolerance) && tolerance > 0 ? tolerance : 1)
{
}

void CStrokeHelper::Generate(const POINT *pts, int count, bool closed)
{
    std::vector<double> xy;
    for (int i = 0; pts && i < count; ++i) {
        xy.push_back(pts[i].x);
        xy.push_back(pts[i].y);
    }
    // A closed ring given with its first point repeated at the end.
    int n = int(xy.size() / 2);
    // Left in, the repeat would make the closing segment zero long, and point 0 would lose its
    // join.
    if (closed && n > 2 && xy[0] == xy[size_t(2 * n - 2)] && xy[1] == xy[size_t(2 * n - 1)]) --n;
    Generate(xy.data(), n, closed);
}

void CStrokeHelper::Generate(const double *xy, int count, bool closed)
{
    // Cleared before the input is checked, so a rejected call leaves no shapes from an earlier
    // one.
    m_xy.clear();
    m_counts.clear();
    m_starts.clear();
    if (!xy || count < 1) return;
    CShapeSink sink(m_xy, m_counts);
    m_style.Stroke(xy, count, closed, m_transform, sink, m_tolerance);
    size_t at = 0;
    for (int c : m_counts) {
        // Offsets count doubles, not points: rings of 4, 4 and 23 points start at 0, 8 and 16.
        m_starts.push_back(at);
        at += size_t(2 * c);
    }
}

// The pointer leads into the helper's own storage and holds until the next Generate. An index out
// of range gives null and a count of 0.
const double *CStrokeHelper::GetShape(int i, int &count) const
{
    if (i < 0 || i >= GetShapeCount()) {
        count = 0;
        return nullptr;
    }
    count = m_counts[size_t(i)];
    return m_xy.data() + m_starts[size_t(i)];
}

// The point is in output coordinates, like the shapes. Each ring is tested by itself and one hit
// is enough; counting crossings over all rings together would let overlapping ones cancel out.
bool CStrokeHelper::IsInside(double x, double y) const
{
    for (int s = 0; s < GetShapeCount(); ++s) {
        int n = 0;
        const double *p = GetShape(s, n);
        bool inside = false;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            const double xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
            // On the edge itself.
            const double cross = (xj - xi) * (y - yi) - (yj - yi) * (x - xi);
            // The slack grows with the edge's extent, as the cross product does, and the box test
            // keeps points on the edge's extension from counting.
            if (std::abs(cross) <= 1e-9 * (std::abs(xj - xi) + std::abs(yj - yi) + 1) &&
                x >= std::min(xi, xj) && x <= std::max(xi, xj) && y >= std::min(yi, yj) && y <= std::max(yi, yj))
                return true;
            // Comparing strictly on both ends counts a shared corner once and skips level edges,
            // so the division never meets yi equal to yj.
            if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) inside = !inside;
        }
        if (inside) return true;
    }
    return false;
}

}  // namespace QuarnGDI
