// Helpers shared by the library's sources: the serial-class macros that give
// each class its literal archive name, the schema rule, hashing and small
// colour arithmetic.
#pragma once
#include <afx.h>
#include <cmath>
#include <cstdint>
#include <cstring>

// Our serial classes are stored under their namespace-qualified names
// ("QuarnGDI::CFillLinear"), so that they never meet another class of the
// same short name (the older colour library has its own CRefColour) in the
// process-wide class table. The class schema is 1 and never changes; each
// class writes its own schema first inside Serialize.
#define QGDI_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew) \
    const CRuntimeClass class_name::class##class_name = { \
        "QuarnGDI::" #class_name, static_cast<int>(sizeof(class class_name)), static_cast<UINT>(wSchema), pfnNew, \
        RUNTIME_CLASS(base_class_name) }; \
    CRuntimeClass *PASCAL class_name::GetThisClass() { return RUNTIME_CLASS(class_name); } \
    CRuntimeClass *class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); } \
    static const AFX_CLASSINIT _afx_init_##class_name(RUNTIME_CLASS(class_name));

#define QGDI_IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    QGDI_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define QGDI_IMPLEMENT_SERIAL(class_name, base_class_name) \
    CObject *PASCAL class_name::CreateObject() { return new class_name; } \
    QGDI_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 1, class_name::CreateObject) \
    CArchive &AFXAPI operator>>(CArchive &ar, class_name *&pOb) \
    { \
        pOb = static_cast<class_name *>(ar.ReadObject(RUNTIME_CLASS(class_name))); \
        return ar; \
    }

class QCInterpolater;

namespace QuarnGDI::Detail {

// Writes the current schema, or reads one and refuses 0 and anything newer
// than current with CArchiveException::badSchema.
UINT SerializeSchema(CArchive &ar, UINT current);

// Reads a 32-bit count that must lie in [0, max]; otherwise the archive is
// damaged (badIndex). Never allocates from an unchecked count.
UINT ReadBoundedCount(CArchive &ar, UINT max);

// FNV-1a over the values a class compares in operator==, so that equal
// objects hash equal.
class CHash {
public:
    CHash &Add(const void *p, size_t n) noexcept
    {
        auto *b = static_cast<const unsigned char *>(p);
        for (size_t i = 0; i < n; ++i) m_h = (m_h ^ b[i]) * 16777619u;
        return *this;
    }
    CHash &Add(int v) noexcept { return Add(&v, sizeof v); }
    CHash &Add(UINT v) noexcept { return Add(&v, sizeof v); }
    CHash &Add(double v) noexcept
    {
        if (v == 0) v = 0;  // -0 equals 0
        return Add(&v, sizeof v);
    }
    CHash &Add(const char *s) noexcept { return Add(s, std::strlen(s)); }
    UINT Get() const noexcept { return m_h; }

private:
    UINT m_h { 2166136261u };
};

// An object read from an archive for an owner: itself the first time, a copy
// when the archive hands out the same object again.
template <class T> T *AdoptLoaded(T *p)
{
    if (!p) return nullptr;
    return p->AdoptFromArchive() ? p : static_cast<T *>(p->Clone());
}

inline int ClampInt(int v, int lo, int hi) noexcept { return v < lo ? lo : v > hi ? hi : v; }
inline double Lerp(double a, double b, double t) noexcept
{
    return a + (b - a) * t;
}

// A tween's fraction, held to 0..1; half way without an interpolater.
double FractionOf(const QCInterpolater *p);

inline double ClampDbl(double v, double lo, double hi) noexcept
{
    // NaN becomes lo.
    return v >= lo ? (v <= hi ? v : hi) : lo;
}

// x * a / 255 rounded, for bytes.
inline unsigned Mul255(unsigned x, unsigned a) noexcept
{
    const unsigned t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Lighten (s > 0, towards white) or darken (s < 0, towards black) one
// channel by s percent; the rule of the program's shade and tint.
inline BYTE ShadeChannel(BYTE c, double s) noexcept
{
    double v;
    if (s > 0)
        v = 255 - (255 - c) * (100 - s) / 100;
    else if (s < 0)
        v = c * (100 + s) / 100;
    else
        return c;
    return static_cast<BYTE>(ClampDbl(std::floor(v + 0.5), 0, 255));
}
inline COLORREF ShadeColour(COLORREF c, double s) noexcept
{
    if (s == 0) return c & 0xFFFFFF;
    return RGB(ShadeChannel(GetRValue(c), s), ShadeChannel(GetGValue(c), s), ShadeChannel(GetBValue(c), s));
}

// A Windows colour value as an opaque premultiplied 0xAARRGGBB pixel.
inline DWORD ToPixel(COLORREF c) noexcept
{
    return 0xFF000000u | (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) |
           GetBValue(c);
}

}  // namespace QuarnGDI::Detail
