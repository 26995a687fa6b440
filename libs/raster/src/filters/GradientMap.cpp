/*
 * Recolours a bitmap by replacing each pixel with the gradient colour found at its luminance.
 * CGradientMapParams keeps stops sorted by position from 0 to 10000, and both callers and loading
 * go through SetGradient, which upholds that order. CreateFilter spreads the stops over a table of
 * 256 colours, which the filter copies and looks up pixel by pixel, so later changes to the stops
 * do not reach a filter already made.
 */
#include <Raster/GradientMapParams.h>

#include <Kernel/BaseBitmap.h>
#include <Kernel/Gradient.h>
#include <Raster/EffectFilter.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int Luminance(int red, int green, int blue)
{
    // The weights add up to 1000 and the 500 rounds, so byte inputs give 0 to 255, a valid table
    // index. Pure red gives (76245 + 500) / 1000 = 76.
    return (299 * red + 587 * green + 114 * blue + 500) / 1000;
}

class CGradientMapFilter : public CEffectFilter
{
public:
    explicit CGradientMapFilter(const COLORREF table[256]) { std::memcpy(m_table, table, sizeof m_table); }

    int Apply(Kernel::CBaseBitmap& bitmap) override
    {
        const LONG bpp = bitmap.GetBitsPerPixel();
        if (bpp != 8 && bpp != 24 && bpp != 32)
            return UnsupportedDepth;
        if (bitmap.GetBits() == nullptr)
            return NoPixels;
        BYTE greys[256];
        for (int v = 0; v < 256; ++v)
            greys[v] = static_cast<BYTE>(Luminance(GetRValue(m_table[v]), GetGValue(m_table[v]), GetBValue(m_table[v])));
        const int step = bpp / 8;
        const long rows = bitmap.Height();
        for (long y = 0; y < rows; ++y) {
            BYTE* p = bitmap.GetBits(CPoint(0, y));
            for (long x = 0; x < bitmap.Width(); ++x, p += step) {
                // One byte cannot hold a colour, so an 8-bit pixel gets the luminance of its
                // mapped colour, worked out once per table entry above. In 32-bit pixels the
                // fourth byte is left alone.
                if (step == 1) {
                    *p = greys[*p];
                    continue;
                }
                // Pixels hold blue, green, red.
                const COLORREF mapped = m_table[Luminance(p[2], p[1], p[0])];
                p[0] = GetBValue(mapped);
                p[1] = GetGValue(mapped);
                p[2] = GetRValue(mapped);
            }
            if (!RowDone(y, rows))
                return Cancelled;
        }
        return Success;
    }

private:
    COLORREF m_table[256];
};

int Mix(int from, int to, double t)
{
    return static_cast<int>(std::lround(from + (to - from) * t));
}

// Each byte on its own line from one colour to the other.
COLORREF MixColour(COLORREF from, COLORREF to, double t)
{
    COLORREF mixed = 0;
    for (int shift = 0; shift < 32; shift += 8)
        mixed |= static_cast<COLORREF>(Mix((from >> shift) & 0xFF, (to >> shift) & 0xFF, t)) << shift;
    return mixed;
}

}  // namespace

IMPLEMENT_SERIAL(CGradientMapParams, CFilterParams, 1)

CGradientMapParams::CGradientMapParams()
    : m_stops { { RGB(0, 0, 0), 0 }, { RGB(255, 255, 255), 10000 } }
{
}

void CGradientMapParams::SetGradient(std::vector<Stop> stops)
{
    // Trimming happens before sorting, so the stops dropped are the last ones given, not those
    // with the highest positions.
    if (stops.size() > MaxStops)
        stops.resize(MaxStops);
    for (Stop& stop : stops)
        stop.position = std::clamp(stop.position, 0, 10000);
    // The sort must be stable: two stops at one position form a hard step, and their given order
    // decides which colour lies on which side.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.position < b.position; });
    m_stops = std::move(stops);
}

void CGradientMapParams::SetGradientFrom(const Kernel::CGradient* gradient)
{
    std::vector<Stop> stops;
    if (const auto* solid = dynamic_cast<const Kernel::CGradientSolid*>(gradient)) {
        stops = { { solid->GetStart(), 0 }, { solid->GetEnd(), 10000 } };
    } else if (gradient != nullptr) {
        // Other kinds of gradient are sampled at 101 even places, so i = 25 reads 0.25 and is
        // stored at 2500. A null gradient leaves the list empty, which MakeTable turns into a
        // plain grey ramp.
        for (int i = 0; i <= 100; ++i)
            stops.push_back({ gradient->GetQuadValueDword(i / 100.0), i * 100 });
    }
    SetGradient(std::move(stops));
}

void CGradientMapParams::MakeTable(COLORREF table[256]) const
{
    size_t next = 0;
    for (int v = 0; v < 256; ++v) {
        if (m_stops.empty()) {
            table[v] = RGB(v, v, v);
            continue;
        }
        // The first stop beyond this place: at a hard step the later stop holds.
        const double position = v * 10000.0 / 255.0;
        // Positions grow with v and the stops are sorted, so next only moves forward and one pass
        // serves the whole table.
        while (next < m_stops.size() && m_stops[next].position <= position)
            ++next;
        if (next == 0 || next == m_stops.size()) {
            table[v] = m_stops[next == 0 ? 0 : next - 1].colour;
            continue;
        }
        const Stop& a = m_stops[next - 1];
        const Stop& b = m_stops[next];
        // Here a.position <= position < b.position, so the divisor is above zero and t stays below
        // 1. Between black at 0 and white at 10000, v = 128 lies at 5019.6, t is 0.502 and each
        // channel becomes 128.
        const double t = (position - a.position) / (b.position - a.position);
        table[v] = MixColour(a.colour, b.colour, t);
    }
}

CEffectFilter* CGradientMapParams::CreateFilter() const
{
    COLORREF table[256];
    MakeTable(table);
    return new CGradientMapFilter(table);
}

bool CGradientMapParams::IsEqual(const CFilterParams& other) const
{
    const auto* o = dynamic_cast<const CGradientMapParams*>(&other);
    // Stops are compared, not the tables they make: an empty list and the default black-to-white
    // pair both give a grey ramp yet are unequal.
    return o != nullptr && o->m_stops == m_stops;
}

void CGradientMapParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(1) << static_cast<int>(m_stops.size());
        for (const Stop& stop : m_stops)
            ar << static_cast<DWORD>(stop.colour) << stop.position;
        return;
    }
    int schema = 0, count = 0;
    ar >> schema >> count;
    if (schema != 1)
        AfxThrowArchiveException(CArchiveException::badSchema);
    if (count < 0 || count > MaxStops)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Stops are read into a local list, so an archive that ends early throws with the present
    // gradient unchanged.
    std::vector<Stop> stops;
    for (int i = 0; i < count; ++i) {
        DWORD colour = 0;
        int position = 0;
        ar >> colour >> position;
        stops.push_back({ static_cast<COLORREF>(colour & 0xFFFFFF), position });
    }
    SetGradient(std::move(stops));
}
