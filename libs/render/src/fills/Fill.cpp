/*
 * Holds what all fills share, their control points and shade, and builds the empty, solid,
 * flat-transparency and gradient kinds on it. Equality, hashing and archiving are layered: a
 * derived class runs its base's version first and then adds its own data. The archive is read back
 * in the order it was written, so both branches of a Serialize must change together. Control
 * points place the fill and move through SetControls or Transform.
 */
#include <QuarnGDI/colour/ColourVisitor.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillGradient.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillPainter.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <utility>
#include <Q2DLtGeneral.h>
#include "GDIInternal.h"

namespace QuarnGDI {

using namespace Detail;

// ---- CFill ------------------------------------------------------------------

QGDI_IMPLEMENT_DYNAMIC(CFill, CObject)

CFill::CFill(const CFill &other)
    : CObject(), Kernel::CRefCount(), m_controls(other.m_controls), m_shade(other.m_shade)
{
}

CFill &CFill::operator=(const CFill &other)
{
    m_controls = other.m_controls;
    m_shade = other.m_shade;
    return *this;
}

// The runtime class is compared first, and derived operators rely on that: once this returns true,
// their static_cast of other is valid. Only the first GetControlCount() points count, so unused
// slots cannot make two fills differ.
bool CFill::operator==(const CFill &other) const
{
    if (GetRuntimeClass() != other.GetRuntimeClass() || m_shade != other.m_shade) return false;
    for (int i = 0; i < GetControlCount(); ++i)
        if (m_controls[i] != other.m_controls[i]) return false;
    return true;
}

// Feeds in the same parts that operator== compares, so that equal fills land on the same hash. A
// field added to one belongs in the other.
UINT CFill::GetHash() const
{
    CHash h;
    h.Add(GetRuntimeClass()->m_lpszClassName).Add(m_shade);
    for (int i = 0; i < GetControlCount(); ++i) h.Add(m_controls[i].x).Add(m_controls[i].y);
    return h.Get();
}

void CFill::SetShade(int shade)
{
    m_shade = ClampInt(shade, -100, 100);
}

void CFill::GetControls(CDblPoints &points) const
{
    points.clear();
    for (int i = 0; i < GetControlCount(); ++i) points.push_back(std::as_const(m_controls)[i]);
}

// Copies as many points as both sides have: a fill with two controls takes the first two of three,
// and a short list leaves the remaining controls as they were. Unlike Transform, it does not test
// the frame the points span.
void CFill::SetControls(const CDblPoints &points)
{
    const int n = std::min<int>(GetControlCount(), static_cast<int>(points.size()));
    for (int i = 0; i < n; ++i) m_controls[i] = points[static_cast<size_t>(i)];
}

void CFill::SetControls(const Q2DDblPoint &p0, const Q2DDblPoint &p1)
{
    SetControls(CDblPoints { p0, p1 });
}

void CFill::SetControls(const Q2DDblPoint &p0, const Q2DDblPoint &p1, const Q2DDblPoint &p2)
{
    SetControls(CDblPoints { p0, p1, p2 });
}

void CFill::SetControls(const Q2DDblPoint &p0, const Q2DDblPoint &p1, const Q2DDblPoint &p2, const Q2DDblPoint &p3)
{
    SetControls(CDblPoints { p0, p1, p2, p3 });
}

CRect CFill::GetDefaultControlRect()
{
    return CRect(0, 0, 1000, 1000);
}

void CFill::Transform(const Q2DLtBase &t)
{
    const Q2DLtGeneral g(t);
    // The mapped points are collected here and written back only once all have passed, so a
    // refused map leaves the fill entirely unchanged. The array relies on there being at most four
    // controls.
    Q2DDblPoint moved[4];
    const int n = GetControlCount();
    for (int i = 0; i < n; ++i) {
        moved[i] = std::as_const(m_controls)[i];
        g.ApplyTo(moved[i]);
        if (!std::isfinite(moved[i].x) || !std::isfinite(moved[i].y)) return;
    }
    // A map that collapses the fill's frame would lose it for good: keep the old one.
    if (!AcceptsControls(moved)) return;
    for (int i = 0; i < n; ++i) m_controls[i] = moved[i];
}

// Two controls must differ. With three or more, the first three must span an area: the cross
// product is measured against both side lengths, which makes the test one of angle and not of
// size. (0,0), (10,0), (0,5) gives 50 against 5e-8 and passes; (0,0), (10,0), (20,0) gives 0 and
// fails. A fourth point is not examined.
bool CFill::AcceptsControls(const Q2DDblPoint *p) const
{
    const int n = GetControlCount();
    if (n == 2) return p[0] != p[1];
    if (n < 3) return true;
    const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y;
    const double bx = p[2].x - p[0].x, by = p[2].y - p[0].y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    return la > 0 && lb > 0 && std::abs(ax * by - ay * bx) > 1e-9 * la * lb;
}

void CFill::Transform(const CRect &from, const CRect &to)
{
    // The constructor is given the target rectangle first, the reverse of this method's own
    // parameter order.
    Transform(Q2DLtGeneral(static_cast<const RECT &>(to), static_cast<const RECT &>(from)));
}

// One static instance serves every caller, so the reference stays valid after the call and must
// not be deleted.
const CFill &CFill::GetNull()
{
    static const CFillNone none;
    return none;
}

void CFill::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        const int n = GetControlCount();
        ar << m_shade << static_cast<DWORD>(n);
        for (int i = 0; i < n; ++i) ar << std::as_const(m_controls)[i].x << std::as_const(m_controls)[i].y;
    } else {
        int shade = 0;
        ar >> shade;
        // Going through the setter clamps an out-of-range shade from the archive.
        SetShade(shade);
        const UINT n = ReadBoundedCount(ar, 4);
        for (UINT i = 0; i < n; ++i) {
            Q2DDblPoint p;
            ar >> p.x >> p.y;
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) p = Q2DDblPoint();
            // Points beyond this fill's own count are still read above, which keeps the archive
            // positioned for the data that follows.
            if (static_cast<int>(i) < GetControlCount()) m_controls[i] = p;
        }
    }
}

CArchive &AFXAPI operator>>(CArchive &ar, CFill *&pFill)
{
    // ReadObject checks the loaded object against CFill and throws on a mismatch, which is what
    // makes the cast valid.
    pFill = static_cast<CFill *>(ar.ReadObject(RUNTIME_CLASS(CFill)));
    return ar;
}

void CFillPainter::PaintLevels(int x, int y, int count, BYTE *out)
{
    // The grey of the colours: the green channel of un-premultiplied pixels
    // is near enough for greys, which is what transparencies hold.
    DWORD buf[256];
    while (count > 0) {
        // Long spans go through the fixed buffer in pieces: 600 pixels are painted as 256, 256 and
        // 88.
        const int n = std::min(count, 256);
        PaintSpan(x, y, n, buf);
        for (int i = 0; i < n; ++i) {
            const DWORD p = buf[i];
            const unsigned a = p >> 24;
            // The weights add up to 256, so after the shift white stays exactly 255.
            const unsigned g = (((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8;
            // Divides the premultiplied grey by alpha again: grey 64 at alpha 128 becomes 64 * 255
            // / 128 = 127. Alpha 0 is answered separately to avoid dividing by zero, and the
            // minimum holds the result within a byte when a colour exceeds its alpha.
            out[i] = static_cast<BYTE>(a == 0 ? 0 : a == 255 ? g : std::min(255u, g * 255 / a));
        }
        x += n;
        out += n;
        count -= n;
    }
}

// ---- CFillNone --------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CFillNone, CFill)

void CFillNone::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFill::Serialize(ar);
}

// ---- CTransparencyNone ------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CTransparencyNone, CFill)

void CTransparencyNone::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFill::Serialize(ar);
}

// ---- CFillSolid -------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CFillSolid, CFill)

CFillSolid::CFillSolid() : m_colour(new CRGBColour(0)) {}

CFillSolid::CFillSolid(COLORREF colour, LPCTSTR name) : m_colour(new CRGBColour(colour, name)) {}

CFillSolid::CFillSolid(const CColour &colour) : m_colour(colour.Clone()) {}

// The colour is cloned, so changing one copy's colour never reaches the other.
CFillSolid::CFillSolid(const CFillSolid &other) : CFill(other), m_colour(other.m_colour->Clone()) {}

CFillSolid::~CFillSolid() = default;

void CFillSolid::SetColour(const CColour *pColour)
{
    // Null stands for RGB 0. The other methods dereference m_colour without a test, so it must not
    // be left empty.
    m_colour.reset(pColour ? pColour->Clone() : new CRGBColour(0));
}

COLORREF CFillSolid::GetRGB(const CGDIColourTransform *pTransform) const
{
    // The shade is applied to the already transformed colour, not before the transform.
    return ShadeColour(m_colour->GetRGB(pTransform), GetShade());
}

bool CFillSolid::operator==(const CFill &other) const
{
    return CFill::operator==(other) && *m_colour == *static_cast<const CFillSolid &>(other).m_colour;
}

UINT CFillSolid::GetHash() const
{
    return CHash().Add(CFill::GetHash()).Add(m_colour->GetHash()).Get();
}

void CFillSolid::Accept(CColourVisitor &visitor)
{
    m_colour->Accept(visitor);
}

void CFillSolid::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFill::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<const CObject *>(m_colour.get());
    } else {
        CColour *colour = nullptr;
        ar >> colour;
        // A null colour in the archive becomes RGB 0, for the same reason as in SetColour.
        m_colour.reset(colour ? AdoptLoaded(colour) : new CRGBColour(0));
    }
}

// ---- CTransparencyFlat ------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CTransparencyFlat, CFillSolid)

CTransparencyFlat::CTransparencyFlat(int level) : CFillSolid(CMonoColour(level)) {}

// An untinted mono colour hands back its stored level directly. Any other colour is answered by
// the green channel of its RGB value.
int CTransparencyFlat::GetLevel() const
{
    if (auto *mono = DYNAMIC_DOWNCAST(CMonoColour, const_cast<CColour *>(GetColour())))
        if (mono->GetTint() == 0) return mono->GetLevel();
    return GetGValue(GetColour()->GetRGB());
}

void CTransparencyFlat::SetLevel(int level)
{
    SetColour(CMonoColour(level));
}

void CTransparencyFlat::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFillSolid::Serialize(ar);
}

// ---- CFillGradient ----------------------------------------------------------

QGDI_IMPLEMENT_DYNAMIC(CFillGradient, CFill)

CFillGradient::CFillGradient()
{
    SetDefaultStops();
}

CFillGradient::CFillGradient(const CFillGradient &other) : CFill(other), m_stops(other.m_stops) {}

CFillGradient::~CFillGradient() = default;

// Stop positions run from 0 to 10000, so 5000 is the middle. Called from the base constructor,
// this sees the object as a plain gradient, since virtual calls there do not reach derived
// classes; transparencies therefore call it again from their own constructors.
void CFillGradient::SetDefaultStops()
{
    m_stops.RemoveAll();
    if (IsTransparency()) {
        m_stops.Add(CColourIntPair(CMonoColour(255), 0));
        m_stops.Add(CColourIntPair(CMonoColour(0), 10000));
    } else {
        m_stops.Add(CColourIntPair(CRGBColour(0), 0));
        m_stops.Add(CColourIntPair(CRGBColour(0xFFFFFF), 10000));
    }
}

void CFillGradient::SetColourIntPairs(const ColourIntPairs &pairs)
{
    m_stops = pairs;
    // Callers may pass the pairs in any order; sorting the copy leaves theirs alone.
    m_stops.Sort();
}

bool CFillGradient::operator==(const CFill &other) const
{
    return CFill::operator==(other) && m_stops == static_cast<const CFillGradient &>(other).m_stops;
}

UINT CFillGradient::GetHash() const
{
    return CHash().Add(CFill::GetHash()).Add(m_stops.GetHash()).Get();
}

void CFillGradient::Accept(CColourVisitor &visitor)
{
    for (INT_PTR i = 0; i < m_stops.GetSize(); ++i) m_stops[i].GetColour()->Accept(visitor);
}

void CFillGradient::BuildRamp(DWORD *ramp, int n, const CPaintSetup &setup) const
{
    m_stops.BuildRamp(ramp, n, GetShade(), setup.pColourTransform);
}

void CFillGradient::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFill::Serialize(ar);
    m_stops.Serialize(ar);
}

}  // namespace QuarnGDI
