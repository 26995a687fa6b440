/*
 * Implements the colour classes: a base with a name and a tint, and derived kinds that supply the
 * untinted value. GetRGB shades that value by the tint and then applies the optional transform,
 * while GetKYMC prefers the transform's inks and otherwise works the tint into the colour's own.
 * Comparison starts in the base, which checks class and tint before it asks the derived class
 * about the value. A reference colour takes its value from another colour and puts its own tint on
 * top.
 */
#include <QuarnGDI/colour/CMYKColour.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourVisitor.h>
#include <QuarnGDI/colour/GDIColourTransform.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/colour/RefColour.h>
#include <QuarnGDI/colour/RegistrationColour.h>
#include "GDIInternal.h"
#include <algorithm>

namespace QuarnGDI {

using namespace Detail;

QGDI_IMPLEMENT_DYNAMIC(CColour, CObject)

CColour::CColour(LPCTSTR name, double tint) : m_name(name ? name : _T(""))
{
    SetTint(tint);
}

void CColour::SetTint(double tint)
{
    m_tint = ClampDbl(tint, -100, 100);
}

// Positive tints lighten and negative ones darken. Two of the same sign compound, so 50 with 50
// keeps 50 * 50 / 100 = 25 and gives 75, and -50 with -50 gives -75. Opposite signs simply add: 50
// with -20 gives 30.
double CColour::CombineTints(double a, double b)
{
    a = ClampDbl(a, -100, 100);
    b = ClampDbl(b, -100, 100);
    if ((a >= 0) == (b >= 0)) {
        // Lightening twice keeps (100 - a)(100 - b)/100 of the distance to white.
        const double keep = (100 - std::abs(a)) * (100 - std::abs(b)) / 100;
        const double t = 100 - keep;
        return a < 0 || b < 0 ? -t : t;
    }
    return ClampDbl(a + b, -100, 100);
}

bool CColour::operator==(const CColour &other) const
{
    return EqualColourValue(other) && m_name == other.m_name;
}

bool CColour::EqualColourValue(const CColour &other) const
{
    // The class test must come first, because each SameValue casts the other colour to its own
    // type without checking.
    return GetRuntimeClass() == other.GetRuntimeClass() && m_tint == other.m_tint && SameValue(other);
}

UINT CColour::GetHash() const
{
    // The name is left out, so colours that differ only in name share a hash and operator== has to
    // tell them apart.
    return CHash().Add(GetRuntimeClass()->m_lpszClassName).Add(m_tint).Add(static_cast<UINT>(GetUntintedRGB())).Get();
}

COLORREF CColour::GetRGB(const CGDIColourTransform *pTransform) const
{
    const COLORREF c = ShadeColour(GetUntintedRGB(), m_tint);
    return pTransform ? pTransform->TransformRGB(c) : c;
}

COLORREF CColour::GetBGR(const CGDIColourTransform *pTransform) const
{
    const COLORREF c = GetRGB(pTransform);
    // A COLORREF keeps red in the low byte; here red moves to bits 16 to 23, so RGB(1, 2, 3),
    // which is 0x030201, becomes 0x010203.
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

DWORD CColour::GetUntintedKYMC() const
{
    // Plain under-colour removal: black is what all three inks share.
    const COLORREF c = GetUntintedRGB();
    const int C = 255 - GetRValue(c), M = 255 - GetGValue(c), Y = 255 - GetBValue(c);
    const int K = std::min({ C, M, Y });
    // Pure black is answered here because the division below would otherwise be by 255 - K = 0.
    if (K == 255) return 0xFF000000u;
    // What is left of each ink is stretched over the range black leaves free. RGB(200, 100, 50)
    // has C 55, M 155, Y 205, so K is 55 and the inks become 0, 127 and 191.
    const auto ink = [K](int v) { return static_cast<DWORD>((v - K) * 255 / (255 - K)); };
    return ink(C) | (ink(M) << 8) | (ink(Y) << 16) | (static_cast<DWORD>(K) << 24);
}

DWORD CColour::GetKYMC(const CGDIColourTransform *pTransform) const
{
    DWORD kymc = 0;
    // GetRGB is called without the transform, so the colour is converted only once; the tint is
    // already in it and must not be applied to the resulting inks again.
    if (pTransform && pTransform->TransformToKYMC(GetRGB(), kymc)) return kymc;
    const DWORD u = GetUntintedKYMC();
    if (m_tint == 0) return u;
    // A tint lightens by taking ink away, darkens by adding black.
    auto scale = [](DWORD v, double f) { return static_cast<DWORD>(ClampDbl(std::floor(v * f + 0.5), 0, 255)); };
    DWORD c = u & 0xFF, m = (u >> 8) & 0xFF, y = (u >> 16) & 0xFF, k = u >> 24;
    if (m_tint > 0) {
        const double f = (100 - m_tint) / 100;
        c = scale(c, f); m = scale(m, f); y = scale(y, f); k = scale(k, f);
    } else {
        // The light that black lets through is scaled, not black itself: at tint -50 a K of 55
        // passes 200, which halves to 100, so K becomes 155. At -100 it reaches 255.
        k = 255 - scale(255 - k, (100 + m_tint) / 100);
    }
    return c | (m << 8) | (y << 16) | (k << 24);
}

void CColour::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar << m_name << m_tint;
    } else {
        double tint = 0;
        ar >> m_name >> tint;
        // Going through SetTint brings a stored tint back into -100 to 100.
        SetTint(tint);
    }
}

CArchive &AFXAPI operator>>(CArchive &ar, CColour *&pColour)
{
    pColour = static_cast<CColour *>(ar.ReadObject(RUNTIME_CLASS(CColour)));
    return ar;
}

// ---- CRGBColour -------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CRGBColour, CColour)

CRGBColour::CRGBColour(COLORREF colour, LPCTSTR name, double tint) : CColour(name, tint), m_colour(colour & 0xFFFFFF) {}

bool CRGBColour::SameValue(const CColour &other) const
{
    return m_colour == static_cast<const CRGBColour &>(other).m_colour;
}

UINT CRGBColour::GetHash() const
{
    return CColour::GetHash();
}

void CRGBColour::Accept(CColourVisitor &visitor)
{
    visitor.VisitRGBColour(this);
}

void CRGBColour::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    // The base's fields come between this class's schema and its own value; loading relies on the
    // same order.
    CColour::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_colour);
    } else {
        DWORD c = 0;
        ar >> c;
        SetColour(c);
    }
}

// ---- CCMYKColour ------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CCMYKColour, CColour)

CCMYKColour::CCMYKColour(BYTE cyan, BYTE magenta, BYTE yellow, BYTE black, LPCTSTR name, double tint)
    : CColour(name, tint),
      m_kymc(cyan | (static_cast<DWORD>(magenta) << 8) | (static_cast<DWORD>(yellow) << 16) | (static_cast<DWORD>(black) << 24))
{
}

COLORREF CCMYKColour::GetUntintedRGB() const
{
    // Each ink takes its share of the light; black takes from all three.
    const int k = static_cast<int>(m_kymc >> 24);
    // The mask lets callers pass the shifted word with higher inks still in it. An ink of 128
    // under a black of 64 gives 127 * 191 / 255 = 95.
    const auto channel = [k](DWORD ink) { return static_cast<BYTE>((255 - static_cast<int>(ink & 0xFF)) * (255 - k) / 255); };
    return RGB(channel(m_kymc), channel(m_kymc >> 8), channel(m_kymc >> 16));
}

bool CCMYKColour::SameValue(const CColour &other) const
{
    return m_kymc == static_cast<const CCMYKColour &>(other).m_kymc;
}

UINT CCMYKColour::GetHash() const
{
    // Different inks can show the same RGB, as full black alone and full cyan, magenta and yellow
    // do, so the inks are hashed as well.
    return CHash().Add(CColour::GetHash()).Add(static_cast<UINT>(m_kymc)).Get();
}

void CCMYKColour::Accept(CColourVisitor &visitor)
{
    visitor.VisitCMYKColour(this);
}

void CCMYKColour::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CColour::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_kymc;
    } else {
        ar >> m_kymc;
    }
}

// ---- CMonoColour ------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CMonoColour, CColour)

CMonoColour::CMonoColour(int level, double tint) : CColour(nullptr, tint)
{
    SetLevel(level);
}

void CMonoColour::SetLevel(int level)
{
    m_level = ClampInt(level, 0, 255);
}

DWORD CMonoColour::GetUntintedKYMC() const
{
    // Grey is printed with black only: level 200 gives K 55 and no other ink.
    return static_cast<DWORD>(255 - m_level) << 24;
}

bool CMonoColour::SameValue(const CColour &other) const
{
    return m_level == static_cast<const CMonoColour &>(other).m_level;
}

UINT CMonoColour::GetHash() const
{
    return CColour::GetHash();
}

void CMonoColour::Accept(CColourVisitor &visitor)
{
    visitor.VisitMonoColour(this);
}

void CMonoColour::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CColour::Serialize(ar);
    if (ar.IsStoring()) {
        // SetLevel keeps the level in 0 to 255, so one byte holds it without loss.
        ar << static_cast<BYTE>(m_level);
    } else {
        BYTE level = 0;
        ar >> level;
        m_level = level;
    }
}

// ---- CRegistrationColour ----------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CRegistrationColour, CColour)

CRegistrationColour::CRegistrationColour() : CColour(_T("Registration")) {}

void CRegistrationColour::Accept(CColourVisitor &visitor)
{
    visitor.VisitRegistrationColour(this);
}

void CRegistrationColour::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CColour::Serialize(ar);
}

// ---- CRefColour -------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CRefColour, CColour)

COLORREF CRefColour::GetUntintedRGB() const
{
    const CColour *base = GetBase();
    // The base's own tint is included here, and CColour::GetRGB then shades by the reference's
    // tint. No transform is passed, since the outer call applies it. Without a base the colour is
    // black.
    return base ? base->GetRGB() : 0;
}

COLORREF CRefColour::GetBaseRGB() const
{
    const CColour *base = GetBase();
    return base ? base->GetRGB() : 0;
}

DWORD CRefColour::GetUntintedKYMC() const
{
    const CColour *base = GetBase();
    // Without a base the fallback separates the black from GetUntintedRGB into K 255 alone.
    return base ? base->GetKYMC() : CColour::GetUntintedKYMC();
}

bool CRefColour::IsCMYKPreferred() const
{
    const CColour *base = GetBase();
    return base && base->IsCMYKPreferred();
}

bool CRefColour::SameValue(const CColour &other) const
{
    const CColour *a = GetBase();
    const CColour *b = static_cast<const CRefColour &>(other).GetBase();
    if (!a || !b) return a == b;  // two references without a base are alike
    // This is the full comparison, so the bases must agree in name and tint too.
    return *a == *b;
}

UINT CRefColour::GetHash() const
{
    const CColour *base = GetBase();
    return base ? base->GetHash() : 0;
}

void CRefColour::Accept(CColourVisitor &visitor)
{
    visitor.VisitRefColour(this);
}

void CRefColour::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CColour::Serialize(ar);
}

}  // namespace QuarnGDI
