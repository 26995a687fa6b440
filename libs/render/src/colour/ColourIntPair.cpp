/*
 * Holds the stops of a colour gradient and computes the colours between them. Each stop owns a
 * colour, a position from 0 to 10000 and an easing profile that is straight, a Bezier curve or a
 * spline through knots; the profile shapes the stretch from that stop to the next. The list keeps
 * its stops in position order, which Bracket and BuildRamp depend on. A lookup finds the stops on
 * either side, passes the fraction between them through the left stop's Ease and mixes the two
 * colours.
 */
#include <QuarnGDI/colour/ColourIntPair.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include "GDIInternal.h"
#include <algorithm>

namespace QuarnGDI {

using namespace Detail;

namespace {

// The handles of a straight stop.
const Q2DDblPoint kStraightP1(0.25, 0.25);
const Q2DDblPoint kStraightP2(0.75, 0.75);

}  // namespace

CColourIntPair::CColourIntPair() : m_colour(new CRGBColour(0)) {}

// A null colour becomes black, here and in SetColour and loading, so m_colour always points to
// something and the other methods use it unchecked.
CColourIntPair::CColourIntPair(const CColour *pColour, int position)
    : m_colour(pColour ? pColour->Clone() : new CRGBColour(0))
{
    SetPosition(position);
}

// The colour is cloned because each stop owns its own; sharing the pointer would delete it twice.
CColourIntPair::CColourIntPair(const CColourIntPair &other)
    : m_colour(other.m_colour->Clone()), m_position(other.m_position), m_eased(other.m_eased), m_p1(other.m_p1),
      m_p2(other.m_p2), m_knots(other.m_knots), m_spline(other.m_spline)
{
}

CColourIntPair &CColourIntPair::operator=(const CColourIntPair &other)
{
    if (this != &other) {
        m_colour.reset(other.m_colour->Clone());
        m_position = other.m_position;
        m_eased = other.m_eased;
        m_p1 = other.m_p1;
        m_p2 = other.m_p2;
        m_knots = other.m_knots;
        m_spline = other.m_spline;
    }
    return *this;
}

CColourIntPair::~CColourIntPair() = default;

void CColourIntPair::SetColour(const CColour *pColour)
{
    m_colour.reset(pColour ? pColour->Clone() : new CRGBColour(0));
}

void CColourIntPair::SetPosition(int position)
{
    m_position = ClampInt(position, 0, 10000);
}

void CColourIntPair::SetBezier(const Q2DDblPoint &p1, const Q2DDblPoint &p2)
{
    // Holding x in 0 to 1 keeps the curve's x from turning back, which the search in Ease depends
    // on. A finite y may leave that range; Ease clamps the result instead.
    m_p1 = Q2DDblPoint(ClampDbl(p1.x, 0, 1), std::isfinite(p1.y) ? p1.y : 0);
    m_p2 = Q2DDblPoint(ClampDbl(p2.x, 0, 1), std::isfinite(p2.y) ? p2.y : 1);
    // With both handles on the diagonal, x and y are the same function and the curve returns its
    // input, so handles such as (0.3, 0.3) and (0.6, 0.6) count as straight.
    m_eased = !(m_p1.x == m_p1.y && m_p2.x == m_p2.y);
    // Ease prefers knots to handles, so old knots must go for the new curve to take effect.
    m_knots.clear();
    m_spline = Kernel::CSpline();
}

void CColourIntPair::SetKnots(std::vector<Q2DDblPoint> knots)
{
    // Values that are not finite go first, because a NaN in x would break the ordering the sort
    // needs.
    knots.erase(std::remove_if(knots.begin(), knots.end(),
                               [](const Q2DDblPoint &k) { return !std::isfinite(k.x) || !std::isfinite(k.y); }),
                knots.end());
    // The limit applies before sorting, so it is the first knots in the caller's order that stay.
    if (knots.size() > size_t(Kernel::CSpline::s_nMaxPoints)) knots.resize(size_t(Kernel::CSpline::s_nMaxPoints));
    for (Q2DDblPoint &k : knots) k.x = ClampDbl(k.x, 0, 1);
    // Knots with the same x keep the order they were given in.
    std::stable_sort(knots.begin(), knots.end(), [](const Q2DDblPoint &a, const Q2DDblPoint &b) { return a.x < b.x; });
    // This is also true of an empty list, so passing no knots makes the stop straight.
    const bool diagonal =
        std::all_of(knots.begin(), knots.end(), [](const Q2DDblPoint &k) { return k.x == k.y; });
    // The handles are reset even when knots follow, so that leftover handles cannot make two stops
    // with the same knots compare as different.
    SetStraight();
    if (diagonal) return;
    m_knots = std::move(knots);
    std::vector<double> xs, ys;
    for (const Q2DDblPoint &k : m_knots) {
        xs.push_back(k.x);
        ys.push_back(k.y);
    }
    // The spline is derived from m_knots and has to be rebuilt whenever they change; comparison,
    // hash and storage look at the knots only.
    m_spline.Set(xs.data(), ys.data(), LONG(xs.size()));
    m_eased = true;
}

void CColourIntPair::SetProfileOf(const CColourIntPair &other)
{
    m_eased = other.m_eased;
    m_p1 = other.m_p1;
    m_p2 = other.m_p2;
    m_knots = other.m_knots;
    m_spline = other.m_spline;
}

bool CColourIntPair::HasSameProfile(const CColourIntPair &other) const
{
    // Handles count only when the stop is eased, so two straight stops match whatever handles they
    // hold. GetHash skips the handles in the same case.
    return m_eased == other.m_eased && (!m_eased || (m_p1 == other.m_p1 && m_p2 == other.m_p2 && m_knots == other.m_knots));
}

void CColourIntPair::SetStraight()
{
    m_eased = false;
    m_knots.clear();
    m_spline = Kernel::CSpline();
    m_p1 = kStraightP1;
    m_p2 = kStraightP2;
}

void CColourIntPair::GetBezier(Q2DDblPoint &p1, Q2DDblPoint &p2) const
{
    p1 = m_p1;
    p2 = m_p2;
}

double CColourIntPair::Ease(double u) const
{
    u = ClampDbl(u, 0, 1);
    if (!m_eased) return u;
    if (!m_knots.empty()) return ClampDbl(m_spline.Evaluate(u), 0, 1);
    // x(s) rises from 0 to 1 (both control x lie in 0..1): Newton's method,
    // kept inside a shrinking bracket so that it cannot wander.
    const auto bez = [](double a, double b, double s) {
        // The curve's ends are fixed at 0 and 1, so the first term vanishes and the last is just s
        // cubed.
        const double r = 1 - s;
        return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
    };
    const auto dbez = [](double a, double b, double s) {
        const double r = 1 - s;
        return 3 * r * r * a + 6 * r * s * (b - a) + 3 * s * s * (1 - b);
    };
    double lo = 0, hi = 1, s = u;
    for (int i = 0; i < 40; ++i) {
        const double x = bez(m_p1.x, m_p2.x, s) - u;
        if (std::abs(x) < 1e-12) break;
        // As x(s) rises, a value below the target means the answer lies to the right, and one
        // above it means to the left.
        if (x < 0)
            lo = s;
        else
            hi = s;
        const double d = dbez(m_p1.x, m_p2.x, s);
        // A nearly flat slope would throw the step far off, so the bracket is halved instead, as
        // it is when a step lands outside. With handle x of 0.5 and 1 and u = 0.5, the first x(s)
        // is 0.6875 and the slope 1.125, so s moves from 0.5 to about 0.333.
        double next = d > 1e-9 ? s - x / d : (lo + hi) / 2;
        if (!(next > lo && next < hi)) next = (lo + hi) / 2;
        s = next;
    }
    return ClampDbl(bez(m_p1.y, m_p2.y, s), 0, 1);
}

bool CColourIntPair::operator==(const CColourIntPair &other) const
{
    return m_position == other.m_position && *m_colour == *other.m_colour && HasSameProfile(other);
}

UINT CColourIntPair::GetHash() const
{
    CHash h;
    h.Add(m_position).Add(m_colour->GetHash()).Add(static_cast<int>(m_eased));
    if (m_eased) h.Add(m_p1.x).Add(m_p1.y).Add(m_p2.x).Add(m_p2.y);
    for (const Q2DDblPoint &k : m_knots) h.Add(k.x).Add(k.y);
    return h.Get();
}

void CColourIntPair::Serialize(CArchive &ar)
{
    // A stop without knots keeps the first schema's bytes.
    const UINT schema = SerializeSchema(ar, ar.IsStoring() && m_knots.empty() ? 1 : 2);
    if (ar.IsStoring()) {
        // A straight stop reads back with the straight handles whatever its
        // own were (handles set on the diagonal leave it straight), so it
        // writes those: a stop written again writes the same bytes.
        const Q2DDblPoint &p1 = m_eased ? m_p1 : kStraightP1;
        const Q2DDblPoint &p2 = m_eased ? m_p2 : kStraightP2;
        ar << static_cast<const CObject *>(m_colour.get());
        ar << m_position << static_cast<BYTE>(m_eased ? 1 : 0) << p1.x << p1.y << p2.x << p2.y;
        if (schema >= 2) {
            ar << static_cast<DWORD>(m_knots.size());
            for (const Q2DDblPoint &k : m_knots) ar << k.x << k.y;
        }
    } else {
        CColour *colour = nullptr;
        ar >> colour;
        m_colour.reset(colour ? AdoptLoaded(colour) : new CRGBColour(0));
        int position = 0;
        BYTE eased = 0;
        Q2DDblPoint p1, p2;
        ar >> position >> eased >> p1.x >> p1.y >> p2.x >> p2.y;
        SetPosition(position);
        // A stop with knots was stored as eased with the straight handles. SetBezier makes that
        // straight for the moment, and SetKnots below turns easing back on.
        if (eased)
            SetBezier(p1, p2);
        else
            SetStraight();
        if (schema >= 2) {
            const UINT count = ReadBoundedCount(ar, UINT(Kernel::CSpline::s_nMaxPoints));
            std::vector<Q2DDblPoint> knots(count);
            for (Q2DDblPoint &k : knots) ar >> k.x >> k.y;
            // Calling SetKnots with an empty list would reset the stop to straight and lose the
            // curve just read.
            if (count > 0) SetKnots(std::move(knots));
        }
    }
}

// ---- ColourIntPairs ---------------------------------------------------------

INT_PTR ColourIntPairs::Add(const CColourIntPair &pair)
{
    // A new stop goes after those at the same position: adding 5000 to 0, 5000, 10000 returns
    // index 2.
    auto it = std::upper_bound(m_pairs.begin(), m_pairs.end(), pair.GetPosition(),
                               [](int p, const CColourIntPair &q) { return p < q.GetPosition(); });
    it = m_pairs.insert(it, pair);
    return it - m_pairs.begin();
}

void ColourIntPairs::RemoveAt(INT_PTR i)
{
    if (i >= 0 && i < GetSize()) m_pairs.erase(m_pairs.begin() + i);
}

void ColourIntPairs::Sort()
{
    std::stable_sort(m_pairs.begin(), m_pairs.end(),
                     [](const CColourIntPair &a, const CColourIntPair &b) { return a.GetPosition() < b.GetPosition(); });
}

INT_PTR ColourIntPairs::Find(int position, const CColour &colour) const
{
    for (size_t i = 0; i < m_pairs.size(); ++i)
        if (m_pairs[i].GetPosition() == position && *m_pairs[i].GetColour() == colour) return static_cast<INT_PTR>(i);
    return -1;
}

// Gives the last stop at or before the position, or -1 when the first one lies beyond it. Of
// several stops at one position it picks the last, which makes a hard colour change there.
INT_PTR ColourIntPairs::Bracket(int position) const
{
    INT_PTR found = -1;
    for (size_t i = 0; i < m_pairs.size() && m_pairs[i].GetPosition() <= position; ++i) found = static_cast<INT_PTR>(i);
    return found;
}

namespace {

// a towards b by f (0..1), each channel rounded.
COLORREF Mix(COLORREF a, COLORREF b, double f)
{
    // Weights are in 65536ths and 32768 rounds the result: halfway from 0 to 255 gives w = 32768
    // and a channel of 128.
    const int w = static_cast<int>(ClampDbl(f, 0, 1) * 65536 + 0.5);
    const auto ch = [w](int x, int y) { return static_cast<BYTE>((x * (65536 - w) + y * w + 32768) >> 16); };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

}  // namespace

COLORREF ColourIntPairs::GetRGBAt(int position, const CGDIColourTransform *pTransform) const
{
    if (m_pairs.empty()) return 0;
    const INT_PTR i = Bracket(position);
    if (i < 0) return m_pairs.front().GetColour()->GetRGB(pTransform);
    if (i + 1 >= GetSize()) return m_pairs.back().GetColour()->GetRGB(pTransform);
    const CColourIntPair &a = m_pairs[static_cast<size_t>(i)], &b = m_pairs[static_cast<size_t>(i + 1)];
    // Bracket took the last stop not beyond the position, so the next one lies strictly after it
    // and the divisor is above zero.
    const double u = double(position - a.GetPosition()) / double(b.GetPosition() - a.GetPosition());
    return Mix(a.GetColour()->GetRGB(pTransform), b.GetColour()->GetRGB(pTransform), a.Ease(u));
}

CColour *ColourIntPairs::MakeColourForValue(int position) const
{
    const INT_PTR i = Bracket(position);
    // Outside the stops both pointers land on the same end stop, so its type alone decides the
    // result. The caller owns the new colour.
    const CColourIntPair *a = m_pairs.empty() ? nullptr : &m_pairs[static_cast<size_t>(std::max<INT_PTR>(i, 0))];
    const CColourIntPair *b =
        m_pairs.empty() ? nullptr : &m_pairs[static_cast<size_t>(std::min<INT_PTR>(i + 1, GetSize() - 1))];
    const COLORREF c = GetRGBAt(position);
    if (a && b && a->GetColour()->IsKindOf(RUNTIME_CLASS(CMonoColour)) &&
        b->GetColour()->IsKindOf(RUNTIME_CLASS(CMonoColour)))
        return new CMonoColour(GetGValue(c));
    return new CRGBColour(c);
}

// The ramp needs room for n + 1 pixels, both ends included; an n below 1 counts as 1 and still
// writes two.
void ColourIntPairs::BuildRamp(DWORD *ramp, int n, double shade, const CGDIColourTransform *pTransform) const
{
    if (n < 1) n = 1;
    if (m_pairs.empty()) {
        std::fill(ramp, ramp + n + 1, 0xFF000000u);
        return;
    }
    // The stops' values once, then one walk along the ramp.
    std::vector<COLORREF> values(m_pairs.size());
    for (size_t i = 0; i < m_pairs.size(); ++i)
        values[i] = ShadeColour(m_pairs[i].GetColour()->GetRGB(pTransform), shade);
    size_t j = 0;  // the last stop at or before the position
    for (int k = 0; k <= n; ++k) {
        // Positions only grow along the ramp, so j never steps back. With n = 256, entry 128 falls
        // on position 5000.
        const double pos = 10000.0 * k / n;
        while (j + 1 < m_pairs.size() && m_pairs[j + 1].GetPosition() <= pos) ++j;
        COLORREF c;
        if (pos < m_pairs[0].GetPosition())
            c = values[0];
        else if (j + 1 >= m_pairs.size())
            c = values.back();
        else {
            const CColourIntPair &a = m_pairs[j], &b = m_pairs[j + 1];
            const double u = (pos - a.GetPosition()) / double(b.GetPosition() - a.GetPosition());
            c = Mix(values[j], values[j + 1], a.Ease(u));
        }
        ramp[k] = ToPixel(c);
    }
}

UINT ColourIntPairs::GetHash() const
{
    CHash h;
    for (const auto &p : m_pairs) h.Add(p.GetHash());
    return h.Get();
}

void ColourIntPairs::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_pairs.size());
        for (auto &p : m_pairs) p.Serialize(ar);
    } else {
        // A stop takes far more than 8 bytes, so the bytes left bound the count.
        const ULONGLONG bound = ar.GetAvailableBound();
        const UINT n = ReadBoundedCount(ar, static_cast<UINT>(std::min<ULONGLONG>(bound / 8, 1u << 20)));
        // The stops are read into a separate vector, so an exception during reading leaves the
        // present list as it was.
        std::vector<CColourIntPair> pairs(n);
        for (auto &p : pairs) p.Serialize(ar);
        m_pairs = std::move(pairs);
        // The stored order is not relied on, since the lookups need ascending positions.
        Sort();
    }
}

}  // namespace QuarnGDI
