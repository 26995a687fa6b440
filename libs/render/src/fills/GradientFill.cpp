/*
 * Turns lists of colour stops into gradients that can be read at any position from 0 to 1. Stops
 * become keys, with extra ones sampled inside eased stretches, so a lookup only has to find two
 * neighbouring keys and mix them linearly. That search relies on the keys being in position order.
 * The variant with transparency keeps the stop lists as its source and derives two key lists from
 * them, one for colour and one for alpha; its setters and its loading rebuild the keys from those
 * lists.
 */
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/fills/GradientColPos.h>
#include <QuarnGDI/fills/GradientFill.h>
#include <QuarnGDI/fills/GradientFillWithTransparency.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include "GDIInternal.h"
#include <algorithm>

namespace QuarnGDI {

using namespace Detail;

namespace {

// Limits both the keys added one at a time and the count accepted from an archive.
constexpr size_t kMaxKeys = 65536;

// The weights sum to 256, so a colour with three equal channels returns exactly that value; alpha
// levels stored as greys survive unchanged.
BYTE LevelOfColour(COLORREF c)
{
    return BYTE((GetRValue(c) * 77 + GetGValue(c) * 150 + GetBValue(c) * 29) >> 8);
}

// Keeps the list sorted. A key at an occupied position goes after those already there, so two keys
// at one place form a hard step in the order they were added. Once the list is full, further keys
// are dropped silently.
void InsertKey(std::vector<CGradientColPos> &keys, const CGradientColPos &key)
{
    if (keys.size() >= kMaxKeys) return;
    const auto at = std::upper_bound(keys.begin(), keys.end(), key.GetPosition(),
                                     [](double p, const CGradientColPos &k) { return p < k.GetPosition(); });
    keys.insert(at, key);
}

// The stops as keys: each stop, and inside eased stretches points enough to follow the ease.
std::vector<CGradientColPos> GradientKeysOf(const ColourIntPairs &pairs, int shade)
{
    std::vector<CGradientColPos> keys;
    constexpr int kEaseSamples = 32;
    for (INT_PTR i = 0; i < pairs.GetSize(); ++i) {
        const int p0 = pairs[i].GetPosition();
        // Stop positions run from 0 to 10000. The keys are appended in list order without sorting,
        // so the stops must already be in position order for ValueAt to work.
        keys.emplace_back(ShadeColour(pairs[i].GetColour()->GetRGB(), shade), p0 / 10000.0);
        if (i + 1 < pairs.GetSize() && !pairs[i].IsStraight()) {
            const int p1 = pairs[i + 1].GetPosition();
            // Starts at 1 and ends at 31 because the stops supply the two ends themselves. Between
            // stops at 0 and 10000, k = 8 adds a key at 0.25 with the colour the ease gives there.
            // Stops at the same position get no samples.
            for (int k = 1; k < kEaseSamples && p1 > p0; ++k) {
                const double p = p0 + double(p1 - p0) * k / kEaseSamples;
                const double u = pairs[i].Ease(double(k) / kEaseSamples);
                const COLORREF a = ShadeColour(pairs[i].GetColour()->GetRGB(), shade);
                const COLORREF b = ShadeColour(pairs[i + 1].GetColour()->GetRGB(), shade);
                const auto mix = [u](int x, int y) { return int(std::lround(x + (y - x) * u)); };
                keys.emplace_back(RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                                      mix(GetBValue(a), GetBValue(b))),
                                  p / 10000.0);
            }
        }
    }
    return keys;
}

void SerializeGradientKeys(CArchive &ar, std::vector<CGradientColPos> &keys)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(keys.size());
        for (const CGradientColPos &k : keys) ar << k.GetColour() << k.GetPosition();
        return;
    }
    // Keys are read into a separate list and swapped in at the end, so an archive exception
    // halfway leaves the present keys untouched. InsertKey restores the order whatever order was
    // stored.
    const UINT n = ReadBoundedCount(ar, UINT(kMaxKeys));
    std::vector<CGradientColPos> read;
    read.reserve(n);
    for (UINT i = 0; i < n; ++i) {
        COLORREF c = 0;
        double p = 0;
        ar >> c >> p;
        InsertKey(read, CGradientColPos(c & 0xFFFFFF, p));
    }
    keys.swap(read);
}

}  // namespace

// Every key passes through here, so positions outside 0..1 are moved to the nearest end and the
// top byte of the colour is cleared.
CGradientColPos::CGradientColPos(COLORREF colour, double position)
    : m_colour(colour & 0xFFFFFF), m_position(ClampDbl(position, 0, 1))
{
}

// ---- CGradientFill ----------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CGradientFill, CObject)

CGradientFill::CGradientFill(const ColourIntPairs &pairs, int shade) : m_keys(GradientKeysOf(pairs, ClampInt(shade, -100, 100)))
{
}

CGradientFill::~CGradientFill() = default;

void CGradientFill::Add(const CGradientColPos &key)
{
    InsertKey(m_keys, key);
}

COLORREF CGradientFill::ValueAt(const std::vector<CGradientColPos> &keys, double position)
{
    // Without keys the result is black.
    if (keys.empty()) return 0;
    const double p = ClampDbl(position, 0, 1);
    // The last key at or before p.
    const auto after = std::upper_bound(keys.begin(), keys.end(), p,
                                        [](double q, const CGradientColPos &k) { return q < k.GetPosition(); });
    // Positions before the first key or from the last key onwards take that key's colour, with no
    // extrapolation.
    if (after == keys.begin()) return keys.front().GetColour();
    if (after == keys.end()) return keys.back().GetColour();
    // The search guarantees that a lies at or before p and b strictly after it, so the divisor is
    // above zero even where keys share a position. With keys at 0.2 and 0.6, p = 0.3 gives u =
    // 0.25, and a channel going from 0 to 200 yields 50.
    const CGradientColPos &a = *(after - 1), &b = *after;
    const double u = (p - a.GetPosition()) / (b.GetPosition() - a.GetPosition());
    const auto mix = [u](int x, int y) { return int(std::lround(x + (y - x) * u)); };
    const COLORREF ca = a.GetColour(), cb = b.GetColour();
    return RGB(mix(GetRValue(ca), GetRValue(cb)), mix(GetGValue(ca), GetGValue(cb)), mix(GetBValue(ca), GetBValue(cb)));
}

COLORREF CGradientFill::GetRGBValue(double position) const
{
    return ValueAt(m_keys, position);
}

BYTE CGradientFill::GetAlphaValue(double position) const
{
    // With no separate levels, the brightness of the colour itself serves as alpha.
    return LevelOfColour(GetRGBValue(position));
}

bool CGradientFill::operator==(const CGradientFill &other) const
{
    // The exact classes must match, not just the keys; the derived comparison relies on this for
    // its cast.
    return GetRuntimeClass() == other.GetRuntimeClass() && m_keys == other.m_keys;
}

void CGradientFill::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    SerializeGradientKeys(ar, m_keys);
}

// ---- CGradientFillWithTransparency ----------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CGradientFillWithTransparency, CGradientFill)

CGradientFillWithTransparency::CGradientFillWithTransparency()
{
    // The default runs from black to white and is opaque throughout.
    ColourIntPairs colours, levels;
    colours.Add(CColourIntPair(CRGBColour(0), 0));
    colours.Add(CColourIntPair(CRGBColour(0xFFFFFF), 10000));
    levels.Add(CColourIntPair(CMonoColour(255), 0));
    levels.Add(CColourIntPair(CMonoColour(255), 10000));
    SetColourPairs(colours);
    SetTransparencyPairs(levels);
}

CGradientFillWithTransparency::CGradientFillWithTransparency(const ColourIntPairs &colours,
                                                             const ColourIntPairs &transparency)
{
    SetColourPairs(colours);
    SetTransparencyPairs(transparency);
}

CGradientFillWithTransparency::CGradientFillWithTransparency(const CGradientFillWithTransparency &other)
    : CGradientFill(other), m_colours(other.m_colours), m_transparency(other.m_transparency), m_levels(other.m_levels)
{
}

CGradientFillWithTransparency::~CGradientFillWithTransparency() = default;

// The stop list is the source and the base class keys are derived from it. Keys put in through Add
// alone do not enter the list, and are lost when the object is stored and loaded again.
void CGradientFillWithTransparency::SetColourPairs(const ColourIntPairs &pairs)
{
    m_colours = pairs;
    // Sorting has to come before the keys are made, because an eased stretch is sampled between
    // neighbours in the list.
    m_colours.Sort();
    RemoveAll();
    for (const CGradientColPos &k : GradientKeysOf(m_colours, 0)) Add(k);
}

void CGradientFillWithTransparency::SetTransparencyPairs(const ColourIntPairs &pairs)
{
    m_transparency = pairs;
    m_transparency.Sort();
    m_levels = GradientKeysOf(m_transparency, 0);
}

BYTE CGradientFillWithTransparency::GetAlphaValue(double position) const
{
    // No levels: fully opaque.
    return m_levels.empty() ? 255 : LevelOfColour(ValueAt(m_levels, position));
}

bool CGradientFillWithTransparency::operator==(const CGradientFill &other) const
{
    if (!CGradientFill::operator==(other)) return false;
    // The base comparison has already established that both objects are of the same class, so the
    // cast is valid.
    const auto &o = static_cast<const CGradientFillWithTransparency &>(other);
    return m_colours == o.m_colours && m_transparency == o.m_transparency;
}

void CGradientFillWithTransparency::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    // The base keys are read even though they are replaced below, because the archive has to
    // advance past them to reach the two lists.
    CGradientFill::Serialize(ar);
    if (ar.IsStoring()) {
        m_colours.Serialize(ar);
        m_transparency.Serialize(ar);
        return;
    }
    ColourIntPairs colours, levels;
    colours.Serialize(ar);
    levels.Serialize(ar);
    // The keys follow the lists, whatever the base part held.
    SetColourPairs(colours);
    SetTransparencyPairs(levels);
}

}  // namespace QuarnGDI
