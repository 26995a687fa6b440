// The settings, layouts and archive forms of the graded, corner-colour,
// plasma and bitmap kinds and their transparencies (painting is in
// FillPainters.cpp).
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillConical.h>
#include <QuarnGDI/fills/FillEllipse.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSquare.h>
#include <QuarnGDI/fills/FillThreeColour.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/transparency/TransparencyBitmap.h>
#include <QuarnGDI/transparency/TransparencyConical.h>
#include <QuarnGDI/transparency/TransparencyEllipse.h>
#include <QuarnGDI/transparency/TransparencyFourPoint.h>
#include <QuarnGDI/transparency/TransparencyFractal.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnGDI/transparency/TransparencyRadial.h>
#include <QuarnGDI/transparency/TransparencySquare.h>
#include <QuarnGDI/transparency/TransparencyThreePoint.h>
#include "GDIInternal.h"
#include <crtrand.h>

namespace QuarnGDI {

using namespace Detail;

namespace {

Q2DDblPoint Centre(const CRect &r)
{
    // Dividing by 2.0 keeps half units: edges 0 and 1001 give 500.5.
    return Q2DDblPoint((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
}

// Centre, middle of the right edge, middle of the top edge.
void SetFrameControls(CFill &fill, const CRect &r)
{
    const Q2DDblPoint c = Centre(r);
    // The default rectangle of 0 to 1000 gives (500,500), (1000,500) and (500,0), two axes at
    // right angles from the centre.
    fill.SetControls(c, Q2DDblPoint(r.right, c.y), Q2DDblPoint(c.x, r.top));
}

}  // namespace

// ---- the graded kinds ---------------------------------------------------------

#define QGDI_GRADED_KIND(Kind) \
    QGDI_IMPLEMENT_SERIAL(CFill##Kind, CFillGradient) \
    CFill##Kind::CFill##Kind() { SetDefaultControls(GetDefaultControlRect()); } \
    void CFill##Kind::Serialize(CArchive &ar) \
    { \
        SerializeSchema(ar, 1); \
        CFillGradient::Serialize(ar); \
    }

// Each of these lines supplies the archive registration, the constructor and Serialize. The
// constructor calls the kind's own SetDefaultControls, defined below, so a new kind needs both.
QGDI_GRADED_KIND(Linear)
QGDI_GRADED_KIND(Radial)
QGDI_GRADED_KIND(Ellipse)
QGDI_GRADED_KIND(Conical)
QGDI_GRADED_KIND(Square)
#undef QGDI_GRADED_KIND

void CFillLinear::SetDefaultControls(const CRect &r)
{
    const Q2DDblPoint c = Centre(r);
    // The axis runs level through the middle, from (0,500) to (1000,500) in the default rectangle.
    SetControls(Q2DDblPoint(r.left, c.y), Q2DDblPoint(r.right, c.y));
}

void CFillRadial::SetDefaultControls(const CRect &r)
{
    const Q2DDblPoint c = Centre(r);
    // The second control lies half the width from the centre, 500 units in the default rectangle;
    // the height plays no part.
    SetControls(c, Q2DDblPoint(r.right, c.y));
}

void CFillConical::SetDefaultControls(const CRect &r)
{
    const Q2DDblPoint c = Centre(r);
    SetControls(c, Q2DDblPoint(r.right, c.y));
}

void CFillEllipse::SetDefaultControls(const CRect &r)
{
    SetFrameControls(*this, r);
}

void CFillSquare::SetDefaultControls(const CRect &r)
{
    SetFrameControls(*this, r);
}

// ---- corner colours ---------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CFillThreeColour, CFillGradient)

CFillThreeColour::CFillThreeColour()
{
    SetCornerStops(CRGBColour(RGB(255, 0, 255)), CRGBColour(RGB(255, 255, 0)), CRGBColour(RGB(0, 255, 255)));
    SetDefaultControls(GetDefaultControlRect());
}

// Clear comes first because the gradient constructor has already put in two default stops, which
// would otherwise remain among the corners. The rising positions keep the colours in argument
// order when stops are sorted.
void CFillThreeColour::SetCornerStops(const CColour &a, const CColour &b, const CColour &c)
{
    Clear();
    Add(CColourIntPair(a, 0));
    Add(CColourIntPair(b, 5000));
    Add(CColourIntPair(c, 10000));
}

void CFillThreeColour::SetDefaultControls(const CRect &r)
{
    // The first point is the corner shared by the two edges that lead to the others, so the frame
    // test in CFill::Transform sees a right angle.
    SetControls(Q2DDblPoint(r.left, r.bottom), Q2DDblPoint(r.right, r.bottom), Q2DDblPoint(r.left, r.top));
}

bool CFillThreeColour::operator==(const CFill &other) const
{
    // m_tiled is read only after the base comparison has confirmed that other is of the same
    // class.
    return CFillGradient::operator==(other) && m_tiled == static_cast<const CFillThreeColour &>(other).m_tiled;
}

UINT CFillThreeColour::GetHash() const
{
    return CHash().Add(CFillGradient::GetHash()).Add(int(m_tiled)).Get();
}

void CFillThreeColour::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFillGradient::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(m_tiled);
    } else {
        BYTE tiled = 0;
        ar >> tiled;
        // Any non-zero byte loads as tiled.
        m_tiled = tiled != 0;
    }
}

QGDI_IMPLEMENT_SERIAL(CFillFourColour, CFillGradient)

CFillFourColour::CFillFourColour()
{
    SetCornerStops(CRGBColour(RGB(255, 0, 0)), CRGBColour(RGB(0, 255, 0)), CRGBColour(RGB(0, 0, 255)),
                   CRGBColour(RGB(255, 255, 0)));
    SetDefaultControls(GetDefaultControlRect());
}

// Four stops divide the range into near thirds, 0, 3300, 6700 and 10000, again replacing the
// default ones.
void CFillFourColour::SetCornerStops(const CColour &a, const CColour &b, const CColour &c, const CColour &d)
{
    Clear();
    Add(CColourIntPair(a, 0));
    Add(CColourIntPair(b, 3300));
    Add(CColourIntPair(c, 6700));
    Add(CColourIntPair(d, 10000));
}

void CFillFourColour::SetDefaultControls(const CRect &r)
{
    // The first three corners match the three-colour layout; the top right one is added as the
    // fourth.
    SetControls(Q2DDblPoint(r.left, r.bottom), Q2DDblPoint(r.right, r.bottom), Q2DDblPoint(r.left, r.top),
                Q2DDblPoint(r.right, r.top));
}

bool CFillFourColour::operator==(const CFill &other) const
{
    return CFillGradient::operator==(other) && m_tiled == static_cast<const CFillFourColour &>(other).m_tiled;
}

UINT CFillFourColour::GetHash() const
{
    return CHash().Add(CFillGradient::GetHash()).Add(int(m_tiled)).Get();
}

void CFillFourColour::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFillGradient::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(m_tiled);
    } else {
        BYTE tiled = 0;
        ar >> tiled;
        m_tiled = tiled != 0;
    }
}

// ---- plasma -----------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CFillFractal, CFillGradient)

CFillFractal::CFillFractal()
{
    SetDefaultControls(GetDefaultControlRect());
}

// The settings are listed by hand here, and again in operator==, GetHash and Serialize. A new one
// has to be added in all four places.
CFillFractal::CFillFractal(const CFillFractal &other)
    : CFillGradient(other), m_seed(other.m_seed), m_grain(other.m_grain), m_resolution(other.m_resolution),
      m_tileInverted(other.m_tileInverted)
{
}

void CFillFractal::SetGrain(int grain)
{
    m_grain = ClampInt(grain, 0, 1000);
}

void CFillFractal::SetResolution(int resolution)
{
    // Two is the smallest size with separate first and last cells, and 1024 limits the pattern to
    // 1048576 bytes.
    m_resolution = ClampInt(resolution, 2, 1024);
}

void CFillFractal::SetDefaultControls(const CRect &r)
{
    SetFrameControls(*this, r);
}

bool CFillFractal::operator==(const CFill &other) const
{
    // The reference is formed before the class is known, but its members are touched only after
    // the base comparison succeeds.
    const auto &o = static_cast<const CFillFractal &>(other);
    return CFillGradient::operator==(other) && m_seed == o.m_seed && m_grain == o.m_grain &&
           m_resolution == o.m_resolution && m_tileInverted == o.m_tileInverted;
}

UINT CFillFractal::GetHash() const
{
    return CHash()
        .Add(CFillGradient::GetHash())
        .Add(m_seed)
        .Add(m_grain)
        .Add(m_resolution)
        .Add(int(m_tileInverted))
        .Get();
}

namespace {

// Midpoint displacement over a square that wraps (its first row and column
// stand for the last ones, so tiles meet without a seam). Every random number
// comes from the 15-bit generator in a fixed order.
class CPlasma {
public:
    // Only a reference to the vector is kept, so the result is written straight into the caller's
    // cells.
    CPlasma(std::vector<BYTE> &cells, int size, int roughness) : m_cells(cells), m_size(size), m_rough(roughness) {}

    void Run(unsigned seed)
    {
        // Zero marks a cell as not yet set. Corners, noise and averages all yield at least 1, so
        // Divide can tell which cells are still open, and the loop at the end finds those that the
        // halving missed.
        m_cells.assign(size_t(m_size) * m_size, 0);
        // Reseeding before the first draw makes the same seed, size and roughness repeat the same
        // pattern.
        vn_srand(seed);
        const int last = m_size - 1;
        // Maps seven random bits to 1 to 254: 64 gives (64 * 255 >> 7) + 1 = 128. The added 1
        // keeps a corner from looking unset.
        const auto corner = [] { return BYTE((((vn_rand() >> 8) & 0x7F) * 255 >> 7) + 1); };
        // The four corners consume draws in this order; swapping them would change the pattern
        // that a stored seed yields.
        At(0, 0) = corner();
        At(last, 0) = corner();
        At(last, last) = corner();
        At(0, last) = corner();
        Divide(0, 0, last, last);
        // Resolutions that the halving does not reach fully take the cells they stand for.
        for (int y = 0; y < m_size; ++y)
            for (int x = 0; x < m_size; ++x)
                if (At(x, y) == 0) At(x, y) = At(x ? x : last, y ? y : last) ? At(x ? x : last, y ? y : last) : 128;
    }

private:
    BYTE &At(int x, int y) { return m_cells[size_t(y) * m_size + x]; }

    // Averages two neighbours, rounding up, and adds a random offset scaled by level and
    // roughness. With amplitude 160, roughness 40 and r = 1024 the offset is 6553600 >> 18 = 25,
    // so neighbours 100 and 121 give 111 + 25 = 136. The lower bound is 1 because 0 would mark the
    // cell as unset.
    BYTE Noise(int a, int b) const
    {
        const int r = (vn_rand() & 0x7FFF) - 16383;
        const int v = ((m_amplitude * m_rough * r) >> 18) + ((a + b + 1) >> 1);
        return BYTE(v < 1 ? 1 : v > 255 ? 255 : v);
    }

    // Sets the midpoints of a square's edges, then its centre, and repeats this for the four
    // quarters. It ends when neither side has a cell left between its ends.
    void Divide(int x0, int y0, int x1, int y1)
    {
        if (x1 - x0 < 2 && y1 - y0 < 2) return;
        ++m_depth;
        // The offset halves with each level: 160, 80, 40 and so on. From the ninth level it is 0,
        // and new cells are plain averages.
        m_amplitude = 320 >> m_depth;
        const int last = m_size - 1;
        // Coordinate 0 is redirected to the last row or column, so squares on opposite sides of
        // the tile share the same edge cells. This is what makes the pattern wrap.
        const int l = x0 ? x0 : last, t = y0 ? y0 : last, r = x1 ? x1 : last, b = y1 ? y1 : last;
        const int mx = (x0 + x1) >> 1, my = (y0 + y1) >> 1;
        // A neighbouring square may have set this midpoint already. Leaving it alone keeps the
        // shared edge consistent and uses up no random number.
        if (At(mx, t) == 0) At(mx, t) = Noise(At(l, t), At(r, t));
        if (At(r, my) == 0) At(r, my) = Noise(At(r, t), At(r, b));
        if (At(mx, b) == 0) At(mx, b) = Noise(At(l, b), At(r, b));
        if (At(l, my) == 0) At(l, my) = Noise(At(l, t), At(l, b));
        // The centre gets no noise of its own, only the rounded mean: 10, 20, 30 and 41 give (101
        // + 2) >> 2 = 25.
        if (At(mx, my) == 0) At(mx, my) = BYTE((At(mx, t) + At(l, my) + At(r, my) + At(mx, b) + 2) >> 2);
        // The order of the quarters decides which cell receives which random number, so it is part
        // of the pattern.
        Divide(x0, y0, mx, my);
        Divide(mx, y0, x1, my);
        Divide(mx, my, x1, y1);
        Divide(x0, my, mx, y1);
        // Both values are put back for the caller, whose remaining quarters must run at their own
        // level.
        --m_depth;
        m_amplitude = 320 >> m_depth;
    }

    std::vector<BYTE> &m_cells;
    int m_size;
    int m_rough;
    int m_depth { 0 };
    int m_amplitude { 320 };
};

}  // namespace

// The pattern depends only on resolution, grain and seed, so the archive stores those and not the
// cells.
void CFillFractal::GeneratePattern(std::vector<BYTE> &cells) const
{
    CPlasma(cells, m_resolution, m_grain).Run(static_cast<unsigned>(m_seed));
}

void CFillFractal::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFillGradient::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_seed << m_grain << m_resolution << static_cast<BYTE>(m_tileInverted);
    } else {
        int seed = 0, grain = 40, resolution = 128;
        BYTE inverted = 0;
        ar >> seed >> grain >> resolution >> inverted;
        m_seed = seed;
        // The setters clamp whatever the archive held, so the size passed to CPlasma stays within
        // its limits.
        SetGrain(grain);
        SetResolution(resolution);
        m_tileInverted = inverted != 0;
    }
}

// ---- bitmap -----------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CFillBitmap, CFillGradient)

CFillBitmap::CFillBitmap()
{
    SetDefaultControls(GetDefaultControlRect());
}

// Only the bitmap pointer is copied, so both fills refer to one picture.
CFillBitmap::CFillBitmap(const CFillBitmap &other)
    : CFillGradient(other), m_bitmap(other.m_bitmap), m_recolour(other.m_recolour),
      m_invertedTiling(other.m_invertedTiling)
{
}

CFillBitmap::~CFillBitmap() = default;

// The controls stay as they are; a frame with the new picture's aspect needs a later call of
// SetDefaultControls.
void CFillBitmap::SetBitmapForFill(CLtBitmap *pBitmap)
{
    m_bitmap = pBitmap;
}

void CFillBitmap::SetDefaultControls(const CRect &rect)
{
    CRect r = rect;
    if (m_bitmap && m_bitmap->IsValid() && r.Width() > 0 && r.Height() > 0) {
        // The largest rectangle of the picture's aspect, centred.
        const double w = m_bitmap->Width(), h = m_bitmap->Height();
        // The smaller ratio makes the picture fit both ways. For 200 by 100 in a 1000 square it is
        // 5, which gives controls (500,500), (1000,500) and (500,250).
        const double scale = std::min(r.Width() / w, r.Height() / h);
        const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        SetControls(Q2DDblPoint(cx, cy), Q2DDblPoint(cx + w * scale / 2, cy), Q2DDblPoint(cx, cy - h * scale / 2));
        return;
    }
    SetFrameControls(*this, r);
}

bool CFillBitmap::operator==(const CFill &other) const
{
    const auto &o = static_cast<const CFillBitmap &>(other);
    if (!CFillGradient::operator==(other) || m_recolour != o.m_recolour || m_invertedTiling != o.m_invertedTiling)
        return false;
    // Sharing one picture, or both having none, settles the matter without comparing contents.
    // Past this point a single missing picture means unequal.
    if (m_bitmap.Get() == o.m_bitmap.Get()) return true;
    return m_bitmap && o.m_bitmap && *m_bitmap == *o.m_bitmap;
}

UINT CFillBitmap::GetHash() const
{
    return CHash()
        .Add(CFillGradient::GetHash())
        .Add(int(m_recolour))
        .Add(int(m_invertedTiling))
        .Add(m_bitmap ? m_bitmap->GetHash() : 0u)
        .Get();
}

void CFillBitmap::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFillGradient::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(m_recolour) << static_cast<BYTE>(m_invertedTiling);
        // Loading asks SerializesBitmap() as well, so a class must give the same answer both ways
        // or the rest of the archive is misread.
        if (SerializesBitmap()) ar << static_cast<const CObject *>(m_bitmap.Get());
    } else {
        BYTE recolour = 0, inverted = 0;
        ar >> recolour >> inverted;
        m_recolour = recolour != 0;
        m_invertedTiling = inverted != 0;
        if (SerializesBitmap()) {
            CLtBitmap *bitmap = nullptr;
            ar >> bitmap;
            // Held as read, not converted: a later reference in the same archive
            // may name the same object, so it must stay the one the archive knows.
            // (Transparencies paint the grey of any picture anyway.)
            m_bitmap = bitmap;
        }
    }
}

// ---- transparencies -----------------------------------------------------------

#define QGDI_TRANSPARENCY_KIND(Kind, Base) \
    QGDI_IMPLEMENT_SERIAL(CTransparency##Kind, CFill##Base) \
    void CTransparency##Kind::Serialize(CArchive &ar) \
    { \
        SerializeSchema(ar, 1); \
        CFill##Base::Serialize(ar); \
    }

// Each transparency reuses the settings and layout of the fill named second. This macro defines no
// constructor, so each kind has its own below.
QGDI_TRANSPARENCY_KIND(Linear, Linear)
QGDI_TRANSPARENCY_KIND(Radial, Radial)
QGDI_TRANSPARENCY_KIND(Ellipse, Ellipse)
QGDI_TRANSPARENCY_KIND(Conical, Conical)
QGDI_TRANSPARENCY_KIND(Square, Square)
QGDI_TRANSPARENCY_KIND(ThreePoint, ThreeColour)
QGDI_TRANSPARENCY_KIND(FourPoint, FourColour)
QGDI_TRANSPARENCY_KIND(Fractal, Fractal)
QGDI_TRANSPARENCY_KIND(Bitmap, Bitmap)
#undef QGDI_TRANSPARENCY_KIND

CTransparencyLinear::CTransparencyLinear()
{
    // The base constructor has filled in colour stops by now; only here does the object count as a
    // transparency and receive the grey ones.
    SetDefaultStops();
}

CTransparencyRadial::CTransparencyRadial()
{
    SetDefaultStops();
}

CTransparencyEllipse::CTransparencyEllipse()
{
    SetDefaultStops();
}

CTransparencyConical::CTransparencyConical()
{
    SetDefaultStops();
}

CTransparencySquare::CTransparencySquare()
{
    SetDefaultStops();
}

CTransparencyThreePoint::CTransparencyThreePoint()
{
    // Grey corners replace the RGB ones set by the base constructor; the third corner alone holds
    // 255.
    SetCornerStops(CMonoColour(0), CMonoColour(0), CMonoColour(255));
    SetTiled(true);
}

CTransparencyFourPoint::CTransparencyFourPoint()
{
    // The levels fall in equal steps of 85.
    SetCornerStops(CMonoColour(255), CMonoColour(170), CMonoColour(85), CMonoColour(0));
    SetTiled(true);
}

CTransparencyFractal::CTransparencyFractal()
{
    SetDefaultStops();
    SetSeed(1);
}

CTransparencyBitmap::CTransparencyBitmap()
{
    SetDefaultStops();
}

// Leaves the source untouched and returns a new bitmap with a reference already taken for the
// caller, who has to release it. Null gives null.
CLtBitmap *CTransparencyBitmap::ConvertToGreyScale(const CLtBitmap *pBitmap)
{
    if (!pBitmap) return nullptr;
    auto *grey = new CLtBitmap(*pBitmap);
    // Alpha and the transparent setting are removed before the depth changes, so the levels come
    // from the colours alone.
    grey->SetBitmapAlpha(nullptr);
    grey->SetTransparent(false);
    // Through 24 bits, so that a coloured table's indices become grey levels.
    grey->AdjustBitmapDepth(24);
    grey->AdjustBitmapDepth(8);
    grey->AddRef();
    return grey;
}

void CTransparencyBitmap::SetBitmapForFill(CLtBitmap *pBitmap)
{
    if (pBitmap && pBitmap->IsValid() && pBitmap->GetBitsPerPixel() == 8 && !pBitmap->HasAlpha()) {
        // Already grey levels: keep as given (shared).
        bool grey = true;
        const DWORD *table = pBitmap->GetPalette();
        // Entry i must be grey level i itself, such as 0x808080 for 128, because then an index can
        // serve as a level. A grey table in another order is converted. Without a table the loop
        // is skipped and the bitmap is kept.
        for (DWORD i = 0; table && i < 256 && grey; ++i) grey = table[i] == ((i << 16) | (i << 8) | i);
        if (grey) {
            CFillBitmap::SetBitmapForFill(pBitmap);
            return;
        }
    }
    Kernel::CPtr<CLtBitmap> grey;
    // Attach takes over the reference added by ConvertToGreyScale, so no further one is counted. A
    // null bitmap passes through and clears the fill's picture.
    grey.Attach(ConvertToGreyScale(pBitmap));
    CFillBitmap::SetBitmapForFill(grey);
}

}  // namespace QuarnGDI
