// Tweens: a fill, transparency or line style part of the way between two
// others, for blends and for the engine's interpolated settings.
//
// Fills of one kind blend into that kind: control points move in a straight
// line, colours mix channel by channel (shades and tints taken into the
// colours, since a mixed colour has no name or tint of its own), and two
// stop lists become one list holding both lists' positions, so that every
// position of the result is the mix of both fills' colours there. A solid
// colour blends with a graded kind as that kind with every stop its colour.
// Anything else (and a blend whose frame would collapse half way, such as a
// gradient turning round) becomes a CFillTween that mixes the two pixel by
// pixel.
#include <Common/Interpolater.h>
#include <QuarnGDI/colour/ColourVisitor.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillGradient.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillPainter.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/fills/FillThreeColour.h>
#include <QuarnGDI/fills/FillTween.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <QuarnGDI/transparency/TransparencyTween.h>
#include "GDIInternal.h"
#include <algorithm>
#include <array>

namespace QuarnGDI {

using namespace Detail;

double Detail::FractionOf(const QCInterpolater *p)
{
    return p ? ClampDbl(p->GetFraction(), 0, 1) : 0.5;
}

namespace {

// A colour as three channels, shade and tint applied.
struct CRGBf {
    double r = 0, g = 0, b = 0;
};

CRGBf ChannelsOf(const CColour *c, int shade)
{
    const COLORREF v = c ? ShadeColour(c->GetRGB(), shade) : 0;
    return { double(GetRValue(v)), double(GetGValue(v)), double(GetBValue(v)) };
}

CRGBf Mix(const CRGBf &a, const CRGBf &b, double t)
{
    return { Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t) };
}

BYTE ToByte(double v)
{
    return static_cast<BYTE>(ClampDbl(std::floor(v + 0.5), 0, 255));
}

bool SameChannels(const CRGBf &a, const CRGBf &b)
{
    return ToByte(a.r) == ToByte(b.r) && ToByte(a.g) == ToByte(b.g) && ToByte(a.b) == ToByte(b.b);
}

// Opacity levels stay mono colours; colours become RGB colours.
CColour *MakeColour(const CRGBf &c, bool level)
{
    if (level) return new CMonoColour((ToByte(c.r) * 77 + ToByte(c.g) * 150 + ToByte(c.b) * 29 + 128) >> 8);
    return new CRGBColour(RGB(ToByte(c.r), ToByte(c.g), ToByte(c.b)));
}

// ---- stops ----------------------------------------------------------------------

// A stop list read as a function of the position, with both one-sided
// values at a hard step.
class CStopReader {
public:
    CStopReader(const ColourIntPairs &stops, int shade) : m_stops(stops)
    {
        for (INT_PTR i = 0; i < stops.GetSize(); ++i) m_colours.push_back(ChannelsOf(stops[i].GetColour(), shade));
    }
    // The colour reached at p coming from below (left) or leaving it (right).
    CRGBf At(int p, bool right) const
    {
        const INT_PTR n = m_stops.GetSize();
        if (n == 0) return {};
        // The last stop before p (at or before p for the right-hand value).
        INT_PTR i = -1;
        for (INT_PTR k = 0; k < n; ++k) {
            const int q = m_stops[k].GetPosition();
            if (q < p || (right && q == p)) i = k;
        }
        if (i < 0) return m_colours.front();
        if (i == n - 1) return m_colours.back();
        const int p0 = m_stops[i].GetPosition(), p1 = m_stops[i + 1].GetPosition();
        const double u = p1 > p0 ? double(p - p0) / (p1 - p0) : 1;
        return Mix(m_colours[size_t(i)], m_colours[size_t(i + 1)], m_stops[i].Ease(u));
    }
    // Positions where the list's colour bends: its stops, and inside each
    // eased stretch enough points that straight pieces follow the curve.
    void AddBreaks(std::vector<int> &out) const
    {
        for (INT_PTR k = 0; k < m_stops.GetSize(); ++k) {
            const int p0 = m_stops[k].GetPosition();
            out.push_back(p0);
            if (k + 1 < m_stops.GetSize() && !m_stops[k].IsStraight()) {
                const int p1 = m_stops[k + 1].GetPosition();
                for (int j = 1; j < kEaseSamples; ++j) out.push_back(p0 + (p1 - p0) * j / kEaseSamples);
            }
        }
    }

private:
    static constexpr int kEaseSamples = 32;
    const ColourIntPairs &m_stops;
    std::vector<CRGBf> m_colours;
};

// Whether two lists place their stops alike, so that stop i of one meets stop i of the other.
bool SameLayout(const ColourIntPairs &a, const ColourIntPairs &b)
{
    if (a.GetSize() != b.GetSize()) return false;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) {
        if (a[i].GetPosition() != b[i].GetPosition() || !a[i].HasSameProfile(b[i])) return false;
    }
    return true;
}

ColourIntPairs TweenStops(const ColourIntPairs &a, int shadeA, const ColourIntPairs &b, int shadeB, double t,
                          bool levels)
{
    ColourIntPairs out;
    if (SameLayout(a, b)) {
        for (INT_PTR i = 0; i < a.GetSize(); ++i) {
            std::unique_ptr<CColour> c(
                MakeColour(Mix(ChannelsOf(a[i].GetColour(), shadeA), ChannelsOf(b[i].GetColour(), shadeB), t), levels));
            CColourIntPair stop(*c, a[i].GetPosition());
            stop.SetProfileOf(a[i]);
            out.Add(stop);
        }
        return out;
    }
    const CStopReader ra(a, shadeA), rb(b, shadeB);
    std::vector<int> at;
    ra.AddBreaks(at);
    rb.AddBreaks(at);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    for (int p : at) {
        const CRGBf la = ra.At(p, false), lb = rb.At(p, false), ha = ra.At(p, true), hb = rb.At(p, true);
        const CRGBf low = Mix(la, lb, t), high = Mix(ha, hb, t);
        std::unique_ptr<CColour> c(MakeColour(low, levels));
        out.Add(CColourIntPair(*c, p));
        // A hard step in either list stays a hard step.
        if (!SameChannels(la, ha) || !SameChannels(lb, hb)) {
            c.reset(MakeColour(high, levels));
            out.Add(CColourIntPair(*c, p));
        }
    }
    return out;
}

// ---- whole fills --------------------------------------------------------------

// Whether points leave a fill of n control points a usable frame (as CFill
// demands of a transform).
bool FrameUsable(const CDblPoints &p)
{
    if (p.size() == 2) return p[0] != p[1];
    if (p.size() < 3) return true;
    const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, bx = p[2].x - p[0].x, by = p[2].y - p[0].y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    return la > 0 && lb > 0 && std::abs(ax * by - ay * bx) > 1e-9 * la * lb;
}

bool IsCorners(const CFill &f)
{
    return f.IsKindOf(RUNTIME_CLASS(CFillThreeColour)) || f.IsKindOf(RUNTIME_CLASS(CFillFourColour));
}

// Whether the stops colour what the fill draws (a picture fill draws its
// picture unless it is recoloured through them).
bool StopsColour(const CFillGradient &f)
{
    if (auto *bitmap = DYNAMIC_DOWNCAST(CFillBitmap, const_cast<CFillGradient *>(&f)))
        return bitmap->GetGradientRecolour();
    return true;
}

// The settings other than geometry, stops and shade agree, so that one fill
// of the kind can stand between them.
bool SameKindSettings(const CFillGradient &a, const CFillGradient &b)
{
    if (a.GetRuntimeClass() != b.GetRuntimeClass()) return false;
    if (auto *fa = DYNAMIC_DOWNCAST(CFillFractal, const_cast<CFillGradient *>(&a))) {
        const auto &fb = static_cast<const CFillFractal &>(b);
        return fa->GetSeed() == fb.GetSeed() && fa->GetResolution() == fb.GetResolution() &&
               fa->IsTileInverted() == fb.IsTileInverted();
    }
    if (auto *ta = DYNAMIC_DOWNCAST(CFillThreeColour, const_cast<CFillGradient *>(&a)))
        return ta->IsTiled() == static_cast<const CFillThreeColour &>(b).IsTiled();
    if (auto *qa = DYNAMIC_DOWNCAST(CFillFourColour, const_cast<CFillGradient *>(&a)))
        return qa->IsTiled() == static_cast<const CFillFourColour &>(b).IsTiled();
    if (auto *ba = DYNAMIC_DOWNCAST(CFillBitmap, const_cast<CFillGradient *>(&a))) {
        const auto &bb = static_cast<const CFillBitmap &>(b);
        if (ba->GetGradientRecolour() != bb.GetGradientRecolour() ||
            ba->WantInvertedTiling() != bb.WantInvertedTiling())
            return false;
        if (ba->GetBitmap() == bb.GetBitmap()) return true;
        return ba->GetBitmap() && bb.GetBitmap() && *ba->GetBitmap() == *bb.GetBitmap();
    }
    return true;
}

// A copy of the gradient with every stop the solid's colour (and the
// solid's shade), for blending a solid colour with it.
std::unique_ptr<CFillGradient> AsGradient(const CFillSolid &solid, const CFillGradient &like)
{
    std::unique_ptr<CFillGradient> g(static_cast<CFillGradient *>(like.Clone()));
    ColourIntPairs stops = like.GetColourIntPairs();
    for (INT_PTR i = 0; i < stops.GetSize(); ++i) stops[i].SetColour(solid.GetColour());
    g->SetColourIntPairs(stops);
    g->SetShade(solid.GetShade());
    return g;
}

// Two fills of one graded kind with agreeing settings; null when the frame
// would collapse on the way.
CFill *TweenGradients(const CFillGradient &a, const CFillGradient &b, double t)
{
    CDblPoints pa, pb;
    a.GetControls(pa);
    b.GetControls(pb);
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i)
        pa[i] = Q2DDblPoint(Lerp(pa[i].x, pb[i].x, t), Lerp(pa[i].y, pb[i].y, t));
    if (!FrameUsable(pa)) return nullptr;
    std::unique_ptr<CFillGradient> out(static_cast<CFillGradient *>(a.Clone()));
    out->SetControls(pa);
    const bool levels = a.IsTransparency();
    if (!StopsColour(a)) {
        // The picture shows as it is: only its shade can move.
        out->SetShade(int(std::lround(Lerp(a.GetShade(), b.GetShade(), t))));
    } else if (IsCorners(a)) {
        // Stop i colours corner i wherever it lies.
        const ColourIntPairs &sa = a.GetColourIntPairs(), &sb = b.GetColourIntPairs();
        ColourIntPairs stops;
        const INT_PTR n = std::max(sa.GetSize(), sb.GetSize());
        for (INT_PTR i = 0; i < n; ++i) {
            const CColour *ca = i < sa.GetSize() ? sa[i].GetColour() : nullptr;
            const CColour *cb = i < sb.GetSize() ? sb[i].GetColour() : nullptr;
            std::unique_ptr<CColour> c(
                MakeColour(Mix(ChannelsOf(ca, a.GetShade()), ChannelsOf(cb, b.GetShade()), t), levels));
            stops.Add(CColourIntPair(*c, i < sa.GetSize() ? sa[i].GetPosition() : sb[i].GetPosition()));
        }
        // Set in place, not re-sorted: the order is the corners'.
        out->Clear();
        for (INT_PTR i = 0; i < stops.GetSize(); ++i) out->GetColourIntPairs().Add(stops[i]);
        out->SetShade(0);
    } else {
        out->SetColourIntPairs(
            TweenStops(a.GetColourIntPairs(), a.GetShade(), b.GetColourIntPairs(), b.GetShade(), t, levels));
        out->SetShade(0);
    }
    if (auto *fa = DYNAMIC_DOWNCAST(CFillFractal, out.get()))
        fa->SetGrain(int(std::lround(Lerp(static_cast<const CFillFractal &>(a).GetGrain(),
                                          static_cast<const CFillFractal &>(b).GetGrain(), t))));
    return out.release();
}

CFill *MakeMixed(const CFill &a, const CFill &b, double t)
{
    if (a.IsTransparency()) return new CTransparencyTween(&a, &b, t);
    return new CFillTween(&a, &b, t);
}

CFill *Tween(const CFill &a, const CFill &b, double t)
{
    if (t <= 0) return a.Clone();
    if (t >= 1) return b.Clone();
    // A fill and a transparency have nothing in between.
    if (a.IsTransparency() != b.IsTransparency()) return (t < 0.5 ? a : b).Clone();
    const bool levels = a.IsTransparency();
    if (levels && a.IsNone() && b.IsNone()) return a.Clone();
    if (!levels && (a.IsNone() || b.IsNone())) {
        if (a.IsNone() && b.IsNone()) return new CFillNone(int(std::lround(Lerp(a.GetShade(), b.GetShade(), t))));
        // Fades in from nothing (or out to nothing).
        return MakeMixed(a, b, t);
    }
    // A none transparency is the flat one at full opacity.
    const CTransparencyFlat opaque(255);
    const CFill &fa = levels && a.IsNone() ? opaque : a;
    const CFill &fb = levels && b.IsNone() ? opaque : b;

    auto *sa = DYNAMIC_DOWNCAST(CFillSolid, const_cast<CFill *>(&fa));
    auto *sb = DYNAMIC_DOWNCAST(CFillSolid, const_cast<CFill *>(&fb));
    auto *ga = DYNAMIC_DOWNCAST(CFillGradient, const_cast<CFill *>(&fa));
    auto *gb = DYNAMIC_DOWNCAST(CFillGradient, const_cast<CFill *>(&fb));
    if (sa && sb) {
        std::unique_ptr<CFillSolid> out(static_cast<CFillSolid *>(fa.Clone()));
        std::unique_ptr<CColour> c(MakeColour(
            Mix(ChannelsOf(sa->GetColour(), sa->GetShade()), ChannelsOf(sb->GetColour(), sb->GetShade()), t), levels));
        out->SetColour(*c);
        out->SetShade(0);
        return out.release();
    }
    CFill *blended = nullptr;
    if (sa && gb && StopsColour(*gb)) blended = TweenGradients(*AsGradient(*sa, *gb), *gb, t);
    else if (ga && sb && StopsColour(*ga)) blended = TweenGradients(*ga, *AsGradient(*sb, *ga), t);
    else if (ga && gb && SameKindSettings(*ga, *gb)) blended = TweenGradients(*ga, *gb, t);
    return blended ? blended : MakeMixed(fa, fb, t);
}

// ---- painting a mixed tween -------------------------------------------------------

// Each channel of a and b mixed by w / 256 of b.
inline DWORD MixPixel(DWORD a, DWORD b, unsigned w)
{
    const unsigned v = 256 - w;
    const DWORD rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    const DWORD ag = ((((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// The shade of premultiplied pixels: towards white (alpha) or black.
inline DWORD ShadePixel(DWORD p, int shade)
{
    const unsigned a = p >> 24;
    DWORD out = p & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned c = (p >> shift) & 0xFF;
        const unsigned v = shade > 0 ? a - (a - std::min(c, a)) * unsigned(100 - shade) / 100
                                     : c * unsigned(100 + shade) / 100;
        out |= DWORD(v) << shift;
    }
    return out;
}

class CTweenPainter : public CFillPainter {
public:
    CTweenPainter(std::unique_ptr<CFillPainter> a, std::unique_ptr<CFillPainter> b, double t, int shade)
        : m_a(std::move(a)), m_b(std::move(b)), m_w(unsigned(std::lround(ClampDbl(t, 0, 1) * 256))), m_shade(shade)
    {
    }

    void PaintSpan(int x, int y, int count, DWORD *out) override
    {
        while (count > 0) {
            const int n = std::min(count, kChunk);
            m_a->PaintSpan(x, y, n, out);
            m_b->PaintSpan(x, y, n, m_span.data());
            for (int i = 0; i < n; ++i) out[i] = MixPixel(out[i], m_span[size_t(i)], m_w);
            if (m_shade)
                for (int i = 0; i < n; ++i) out[i] = ShadePixel(out[i], m_shade);
            x += n;
            out += n;
            count -= n;
        }
    }
    void PaintLevels(int x, int y, int count, BYTE *out) override
    {
        while (count > 0) {
            const int n = std::min(count, kChunk);
            m_a->PaintLevels(x, y, n, out);
            m_b->PaintLevels(x, y, n, m_levels.data());
            for (int i = 0; i < n; ++i)
                out[i] = BYTE((out[i] * (256 - m_w) + m_levels[size_t(i)] * m_w + 128) >> 8);
            x += n;
            out += n;
            count -= n;
        }
    }
    bool IsOpaque() const override { return m_a->IsOpaque() && m_b->IsOpaque(); }
    bool GetUniform(DWORD &pixel) const override
    {
        DWORD a = 0, b = 0;
        if (!m_a->GetUniform(a) || !m_b->GetUniform(b)) return false;
        pixel = MixPixel(a, b, m_w);
        if (m_shade) pixel = ShadePixel(pixel, m_shade);
        return true;
    }

private:
    static constexpr int kChunk = 256;
    std::unique_ptr<CFillPainter> m_a, m_b;
    unsigned m_w;
    int m_shade;
    std::array<DWORD, kChunk> m_span {};
    std::array<BYTE, kChunk> m_levels {};
};

// How deep tweens of tweens may nest in an archive before it counts as damaged.
constexpr int kMaxTweenNesting = 32;
thread_local int t_loadNesting = 0;

}  // namespace

// ---- CFill::MakeTween -----------------------------------------------------------

CFill *CFill::MakeTween(const CFill *pOther, const QCInterpolater *pInterpolater) const
{
    if (!pOther) return Clone();
    return Tween(*this, *pOther, FractionOf(pInterpolater));
}

CFill *CFill::MakeTween(const CFill *pFirst, const CFill *pSecond, const QCInterpolater *pInterpolater)
{
    if (!pFirst) return pSecond ? pSecond->Clone() : nullptr;
    return pFirst->MakeTween(pSecond, pInterpolater);
}

// ---- CFillTween -----------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CFillTween, CFill)

CFillTween::CFillTween() : m_first(new CFillNone), m_second(new CFillNone) {}

CFillTween::CFillTween(const CFill *pFirst, const CFill *pSecond, double fraction)
    : m_first(pFirst ? pFirst->Clone() : new CFillNone), m_second(pSecond ? pSecond->Clone() : new CFillNone),
      m_fraction(ClampDbl(fraction, 0, 1))
{
}

CFillTween::CFillTween(const CFillTween &other)
    : CFill(other), m_first(other.m_first->Clone()), m_second(other.m_second->Clone()), m_fraction(other.m_fraction)
{
}

CFillTween::~CFillTween() = default;

CFill *CFillTween::MakeNonePart() const
{
    return new CFillNone;
}

bool CFillTween::operator==(const CFill &other) const
{
    if (!CFill::operator==(other)) return false;
    const auto &o = static_cast<const CFillTween &>(other);
    return m_fraction == o.m_fraction && *m_first == *o.m_first && *m_second == *o.m_second;
}

UINT CFillTween::GetHash() const
{
    return CHash().Add(CFill::GetHash()).Add(m_fraction).Add(m_first->GetHash()).Add(m_second->GetHash()).Get();
}

void CFillTween::SetDefaultControls(const CRect &rect)
{
    m_first->SetDefaultControls(rect);
    m_second->SetDefaultControls(rect);
}

void CFillTween::Transform(const Q2DLtBase &t)
{
    m_first->Transform(t);
    m_second->Transform(t);
}

void CFillTween::Accept(CColourVisitor &visitor)
{
    m_first->Accept(visitor);
    m_second->Accept(visitor);
}

std::unique_ptr<CFillPainter> CFillTween::CreatePainter(const CPaintSetup &setup) const
{
    return std::make_unique<CTweenPainter>(m_first->CreatePainter(setup), m_second->CreatePainter(setup), m_fraction,
                                           GetShade());
}

void CFillTween::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFill::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_fraction << static_cast<const CObject *>(m_first.get()) << static_cast<const CObject *>(m_second.get());
        return;
    }
    double fraction = 0.5;
    ar >> fraction;
    m_fraction = ClampDbl(fraction, 0, 1);
    // Each level of nesting reads a whole fill: a damaged file must not run the stack out.
    if (t_loadNesting >= kMaxTweenNesting) AfxThrowArchiveException(CArchiveException::badIndex);
    struct Nest {
        Nest() { ++t_loadNesting; }
        ~Nest() { --t_loadNesting; }
    } nest;
    for (std::unique_ptr<CFill> *part : { &m_first, &m_second }) {
        CFill *fill = nullptr;
        ar >> fill;
        part->reset(fill ? AdoptLoaded(fill) : MakeNonePart());
    }
}

// ---- CTransparencyTween -----------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CTransparencyTween, CFillTween)

namespace {

const CFill &OpaqueNone()
{
    static const CTransparencyNone none;
    return none;
}

}  // namespace

CTransparencyTween::CTransparencyTween() : CFillTween(&OpaqueNone(), &OpaqueNone(), 0.5) {}

CTransparencyTween::CTransparencyTween(const CFill *pFirst, const CFill *pSecond, double fraction)
    : CFillTween(pFirst ? pFirst : &OpaqueNone(), pSecond ? pSecond : &OpaqueNone(), fraction)
{
}

CFill *CTransparencyTween::MakeNonePart() const
{
    return new CTransparencyNone;
}

void CTransparencyTween::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFillTween::Serialize(ar);
}

}  // namespace QuarnGDI
