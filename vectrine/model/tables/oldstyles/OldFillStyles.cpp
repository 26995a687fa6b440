/*
 * Copies, archives, compares and blends the older fills. Serialize runs from the most derived
 * class down to the base; each level above the base handles its version byte before calling the
 * next and its own values afterwards, so the call order is the archive layout. Graded fills keep
 * an array of stops that must be in rising order of position before a colour is looked up in it.
 * Blend picks a rule by the kinds of both fills and, where the other fill has the rule, passes the
 * work to it with the step counted from the other end.
 */
#include "model/tables/oldstyles/OldFillStyles.h"

#include "model/base/LtBasic.h"
#include "model/colour/ColourArithmetic.h"
#include "model/tables/oldstyles/StyleVersion.h"

#include <algorithm>
#include <cmath>
#include <memory>

IMPLEMENT_SERIAL(CFsBase, CObjectWa, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CFsNone, CFsBase, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CFsSolid, CFsBase, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CFsGraduated, CFsBase, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CFsLinear, CFsGraduated, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CFsRadial, CFsGraduated, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
// The version byte each level writes.
constexpr int kBaseVersion = 12;
constexpr int kNoneVersion = 10;
constexpr int kSolidVersion = 13;
constexpr int kGraduatedVersion = 13;
constexpr int kLinearVersion = 11;
constexpr int kRadialVersion = 11;
// Colour, shade and position.
constexpr ULONGLONG kStopBytes = 8;

int CompareStops(const void* a, const void* b)
{
    return static_cast<const CGradInk*>(a)->position - static_cast<const CGradInk*>(b)->position;
}

// The layout is a 32-bit count, then for each stop a 32-bit colour and two 16-bit numbers, shade
// and position.
void SerializeStops(CArchive& ar, CKArray<CGradInk>& stops)
{
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(stops.GetSize());
        for (int i = 0; i < stops.GetSize(); ++i) {
            CGradInk& stop = stops[i];
            ar << static_cast<DWORD>(stop.colour) << static_cast<short>(stop.shade) << static_cast<short>(stop.position);
        }
        return;
    }
    LONG count = 0;
    ar >> count;
    // The older array form puts its element version first, as a negative
    // number; the stops carry no version of their own to compare it with.
    if (count < 0)
        ar >> count;
    // Checked before the array is sized, so a damaged count cannot ask for a huge allocation: with
    // a bound of 80 bytes, at most 10 stops pass.
    if (count < 0 || ULONGLONG(count) > ar.GetAvailableBound() / kStopBytes)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // Read into a local array, so an exception halfway leaves the fill's own stops as they were.
    CKArray<CGradInk> read;
    read.SetSize(count);
    for (int i = 0; i < count; ++i) {
        DWORD colour = 0;
        short shade = 0, position = 0;
        ar >> colour >> shade >> position;
        read[i] = CGradInk { colour, shade, position };
    }
    stops.Copy(read);
}

} // namespace

// --- CFsBase -------------------------------------------------------------------------------

CObjectWa* CFsBase::CopyFrom(const CObjectWa* other)
{
    if (const auto* fill = dynamic_cast<const CFsBase*>(other)) {
        m_name = fill->m_name;
        m_intensity = fill->m_intensity;
    }
    return this;
}

// A clear fill archives nothing here but the version byte. The virtual IsNone decides this, so
// storing and loading agree for the same class.
void CFsBase::Serialize(CArchive& ar)
{
    const int version = SerializeStyleVersion(ar, kBaseVersion);
    if (IsNone()) {
        if (ar.IsLoading())
            m_intensity = 100;
        return;
    }
    // Before version 12 the name and intensity were not kept at this level. Reading them here
    // would consume bytes that belong to the derived class.
    if (ar.IsLoading() && version < 12)
        return;
    SerializeString(ar, m_name);
    SerializeShortAsInt(ar, m_intensity);
}

CFsBase* CFsBase::Blend(const CFsBase&, int, int) const
{
    return nullptr;
}

// --- CFsNone -------------------------------------------------------------------------------

CFsNone::CFsNone()
{
    // The base does not archive a clear fill's name, so a loaded one keeps the name set here.
    m_name = L"[Clear]";
}

void CFsNone::Serialize(CArchive& ar)
{
    SerializeStyleVersion(ar, kNoneVersion);
    CFsBase::Serialize(ar);
}

CFsBase* CFsNone::Blend(const CFsBase& other, int i, int n) const
{
    if (other.IsNone())
        return new CFsNone;
    // Step i of n from this fill to the other is step n - i from the other to this one: step 3 of
    // 10 becomes step 7 of 10. The other fill handles a clear partner itself, so the call does not
    // come back.
    return other.Blend(*this, n - i, n);
}

// --- CFsSolid ------------------------------------------------------------------------------

CObjectWa* CFsSolid::CopyFrom(const CObjectWa* other)
{
    if (const auto* solid = dynamic_cast<const CFsSolid*>(other)) {
        CFsBase::CopyFrom(other);
        m_colour = solid->m_colour;
    } else if (const auto* fill = dynamic_cast<const CFsBase*>(other)) {
        CFsBase::CopyFrom(other);
        m_colour = fill->GetColour();
        // GetColour has already applied the intensity. Keeping the one just copied by the base
        // would tint the colour twice.
        m_intensity = 100;
    }
    return this;
}

void CFsSolid::Serialize(CArchive& ar)
{
    const int version = SerializeStyleVersion(ar, kSolidVersion);
    CFsBase::Serialize(ar);
    long colour = static_cast<long>(m_colour);
    SerializeLong(ar, colour);
    m_colour = static_cast<COLORREF>(colour);
    // Earlier versions kept the intensity after the colour too; that one counts.
    if (ar.IsLoading() && version <= 12)
        SerializeShortAsInt(ar, m_intensity);
}

COLORREF CFsSolid::GetColour() const
{
    return TintColour(m_colour, m_intensity, 100);
}

COLORREF CFsSolid::GetTintedColour() const
{
    return TintColour(m_colour, m_intensity, 100);
}

void CFsSolid::SetInkColour(int index, COLORREF colour)
{
    if (index == 0)
        m_colour = colour;
}

// Compares the untinted colours, so the same colour at intensities 100 and 50 is the same fill but
// not an identical one.
bool CFsSolid::IsSameFill(const CFsBase& other) const
{
    const auto* solid = dynamic_cast<const CFsSolid*>(&other);
    return solid != nullptr && solid->m_colour == m_colour;
}

// The name plays no part here, unlike in the linear and radial versions.
bool CFsSolid::IsIdentical(const CFsBase& other) const
{
    return IsSameFill(other) && other.GetIntensity() == m_intensity;
}

CFsBase* CFsSolid::Blend(const CFsBase& other, int i, int n) const
{
    // Both solid cases mix tinted colours, so the new fill can stay at its default intensity of
    // 100. A clear partner counts as white.
    if (other.IsNone())
        return new CFsSolid(MixColours(GetColour(), kWhite, i, n));
    if (other.IsSolid())
        return new CFsSolid(MixColours(GetColour(), other.GetColour(), i, n));
    return other.Blend(*this, n - i, n);
}

// --- CFsGraduated --------------------------------------------------------------------------

CFsGraduated::CFsGraduated()
{
    Reset(0);
}

CObjectWa* CFsGraduated::CopyFrom(const CObjectWa* other)
{
    const auto* fill = dynamic_cast<const CFsBase*>(other);
    if (fill == nullptr)
        return this;
    CFsBase::CopyFrom(other);
    if (const auto* graded = dynamic_cast<const CFsGraduated*>(other)) {
        m_stops.Copy(graded->m_stops);
        m_bands = graded->m_bands;
    } else {
        // Takes the untinted ink, because the base has just copied the intensity and
        // EvaluatedColour will apply it. This is the reverse of what CFsSolid::CopyFrom does. A
        // fill without inks gives 0, which is black, and the band count stays as it was.
        Reset(fill->GetInkCount() > 0 ? fill->GetInkColour(0) : 0);
    }
    return this;
}

void CFsGraduated::Serialize(CArchive& ar)
{
    const int version = SerializeStyleVersion(ar, kGraduatedVersion);
    CFsBase::Serialize(ar);
    SerializeStops(ar, m_stops);
    SerializeShortAsInt(ar, m_bands);
    if (ar.IsLoading() && version <= 12) {
        // Older data has these values after the bands: version 11 the intensity, version 12 the
        // intensity and then the name, earlier ones neither. They replace whatever the base level
        // read.
        if (version >= 11)
            SerializeShortAsInt(ar, m_intensity);
        else
            m_intensity = 100;
        if (version == 12)
            SerializeString(ar, m_name);
        else
            m_name.Empty();
    }
}

// Leaves two stops, the given colour at 0 and white at 100. AddStop puts them in the array back to
// front, so the sort is needed.
void CFsGraduated::Reset(COLORREF colour)
{
    m_stops.RemoveAll();
    AddStop(colour, 100, 0);
    AddStop(kWhite, 100, 100);
    SortStops();
}

// Inserts at the front whatever the position, so a caller must run SortStops once its stops are
// added.
void CFsGraduated::AddStop(COLORREF colour, int shade, int position)
{
    const CGradInk stop { colour, shade, position };
    m_stops.InsertAt(0, stop);
}

void CFsGraduated::SortStops()
{
    m_stops.Sort(&CompareStops);
}

COLORREF CFsGraduated::GetInkColour(int index) const
{
    return index >= 0 && index < m_stops.GetSize() ? m_stops[index].colour : 0;
}

void CFsGraduated::SetInkColour(int index, COLORREF colour)
{
    if (index >= 0 && index < m_stops.GetSize())
        m_stops[index].colour = colour;
}

// Shade and intensity multiply: 50 and 50 leave 25 percent of the colour. The index is not checked
// here, so callers must pass a valid one.
COLORREF CFsGraduated::EvaluatedColour(int index) const
{
    const CGradInk& stop = m_stops[index];
    return TintColour(stop.colour, ::MulDiv(stop.shade, m_intensity, 100), 100);
}

COLORREF CFsGraduated::GetColour() const
{
    return m_stops.GetSize() > 0 ? EvaluatedColour(0) : 0;
}

// Finds the first stop at or beyond a and mixes it with the one before. With stops at 0 and 100
// percent, n = 200 and a = 50, the neighbours lie at 0 and 200, so the mix is 50 of 200.
COLORREF CFsGraduated::ColourAt(int a, int n) const
{
    const int count = m_stops.GetSize();
    if (count == 0)
        return 0;
    int i = 0;
    while (i < count && ::MulDiv(n, m_stops[i].position, 100) < a)
        ++i;
    // Past the last stop its colour simply continues.
    if (i == count)
        return EvaluatedColour(count - 1);
    if (i > 0) {
        // The loop stopped here because lo < a <= hi, so hi - lo is above zero and can divide.
        const int lo = ::MulDiv(n, m_stops[i - 1].position, 100);
        const int hi = ::MulDiv(n, m_stops[i].position, 100);
        return MixColours(EvaluatedColour(i - 1), EvaluatedColour(i), a - lo, hi - lo);
    }
    // Here a is not beyond the first stop. If that stop lies further in, its colour also covers
    // the stretch before it.
    if (m_stops[0].position != 0)
        return EvaluatedColour(0);
    // The last of a leading run of stops at position 0.
    int j = 1;
    while (j < count && m_stops[j].position == 0)
        ++j;
    return EvaluatedColour(j - 1);
}

// Stops must match one by one and in the same order, by their stored values. Name and intensity
// are left out; the derived IsIdentical methods add them.
bool CFsGraduated::IsSameFill(const CFsBase& other) const
{
    const auto* graded = dynamic_cast<const CFsGraduated*>(&other);
    if (graded == nullptr || graded->m_stops.GetSize() != m_stops.GetSize() || graded->m_bands != m_bands)
        return false;
    for (int i = 0; i < m_stops.GetSize(); ++i)
        if (!(graded->m_stops[i] == m_stops[i]))
            return false;
    return true;
}

CFsBase* CFsGraduated::Blend(const CFsBase& other, int i, int n) const
{
    // Graded fills of other kinds blend by their own rules or not at all.
    if (!other.IsNone() && !other.IsSolid())
        return nullptr;
    // Clear blends as white.
    const COLORREF target = other.IsNone() ? kWhite : other.GetColour();
    // The caller owns the clone, and this fill stays unchanged.
    auto* result = static_cast<CFsGraduated*>(Clone());
    for (int k = 0; k < result->m_stops.GetSize(); ++k) {
        CGradInk& stop = result->m_stops[k];
        stop.colour = MixColours(TintColour(stop.colour, stop.shade, 100), target, i, n);
        // The shade is now part of the colour, so it must go to 100 or it would be applied again.
        stop.shade = 100;
    }
    // The intensity was left out of the mix above and moves to 100 by itself: from 60, step 5 of
    // 10 gives 80. At the last step the target colour therefore shows untinted.
    result->m_intensity = m_intensity + ::MulDiv(100 - m_intensity, i, n);
    return result;
}

// Gives the result a stop at each position either fill uses, then colours each from both
// gradients. Stops at 0, 30, 100 and at 0, 60, 100 give 0, 30, 60, 100. The result must be a fill
// other than these two, since they are still read while it is written; callers pass a new one,
// whose default stops supply 0 and 100.
void CFsGraduated::MergeStops(const CFsGraduated& other, int i, int n, CFsGraduated& result) const
{
    for (int k = 0; k < m_stops.GetSize(); ++k)
        result.AddStop(kWhite, 100, m_stops[k].position);
    for (int k = 0; k < other.m_stops.GetSize(); ++k)
        result.AddStop(kWhite, 100, other.m_stops[k].position);
    result.SortStops();
    // Sorting has put equal positions side by side. Going backwards, a removal shifts only entries
    // already visited.
    for (int k = result.m_stops.GetSize() - 1; k > 0; --k)
        if (result.m_stops[k].position == result.m_stops[k - 1].position)
            result.m_stops.RemoveAt(k);
    for (int k = 0; k < result.m_stops.GetSize(); ++k) {
        CGradInk& stop = result.m_stops[k];
        // ColourAt includes shade and intensity, so the result keeps both at 100.
        stop.colour = MixColours(ColourAt(stop.position, 100), other.ColourAt(stop.position, 100), i, n);
    }
}

// --- CFsLinear -----------------------------------------------------------------------------

CObjectWa* CFsLinear::CopyFrom(const CObjectWa* other)
{
    CFsGraduated::CopyFrom(other);
    if (const auto* linear = dynamic_cast<const CFsLinear*>(other))
        m_angle = linear->m_angle;
    return this;
}

void CFsLinear::Serialize(CArchive& ar)
{
    SerializeStyleVersion(ar, kLinearVersion);
    CFsGraduated::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_angle);
    } else {
        WORD angle = 0;
        ar >> angle;
        m_angle = angle;
    }
}

bool CFsLinear::IsSameFill(const CFsBase& other) const
{
    const auto* linear = dynamic_cast<const CFsLinear*>(&other);
    return linear != nullptr && CFsGraduated::IsSameFill(other) && linear->m_angle == m_angle;
}

bool CFsLinear::IsIdentical(const CFsBase& other) const
{
    return other.GetName() == m_name && IsSameFill(other) && other.GetIntensity() == m_intensity;
}

void CFsLinear::Rotate(int angle)
{
    // The remainder of a negative number is negative in C++, hence the added turn: 1000 rotated by
    // -9000 gives -8000 and then 28000. 36000 is a full turn.
    m_angle = static_cast<unsigned short>(((int(m_angle) + angle) % 36000 + 36000) % 36000);
}

CFsBase* CFsLinear::Blend(const CFsBase& other, int i, int n) const
{
    const auto* linear = dynamic_cast<const CFsLinear*>(&other);
    if (linear == nullptr) {
        // The radial class holds the rule for a mixed pair, so both directions end up there.
        if (dynamic_cast<const CFsRadial*>(&other) != nullptr)
            return other.Blend(*this, n - i, n);
        return CFsGraduated::Blend(other, i, n);
    }
    // Held by a smart pointer until the end, so an exception while merging frees it.
    auto result = std::make_unique<CFsLinear>();
    MergeStops(*linear, i, n, *result);
    result->m_bands = m_bands + ::MulDiv(linear->m_bands - m_bands, i, n);
    // The turn is measured upwards only. From 35000 to 1000 it is 2000, and halfway the angle is
    // 36000, which wraps to 0; from 9000 to 0 it is 27000.
    const int turn = ((int(linear->m_angle) - int(m_angle)) % 36000 + 36000) % 36000;
    result->m_angle = static_cast<unsigned short>((m_angle + ::MulDiv(turn, i, n)) % 36000);
    return result.release();
}

// --- CFsRadial -----------------------------------------------------------------------------

CObjectWa* CFsRadial::CopyFrom(const CObjectWa* other)
{
    CFsGraduated::CopyFrom(other);
    if (const auto* radial = dynamic_cast<const CFsRadial*>(other))
        m_centre = radial->m_centre;
    return this;
}

void CFsRadial::Serialize(CArchive& ar)
{
    SerializeStyleVersion(ar, kRadialVersion);
    CFsGraduated::Serialize(ar);
    SerializeLong(ar, m_centre.x);
    SerializeLong(ar, m_centre.y);
}

bool CFsRadial::IsSameFill(const CFsBase& other) const
{
    const auto* radial = dynamic_cast<const CFsRadial*>(&other);
    return radial != nullptr && CFsGraduated::IsSameFill(other) && radial->m_centre == m_centre;
}

bool CFsRadial::IsIdentical(const CFsBase& other) const
{
    return other.GetName() == m_name && IsSameFill(other) && other.GetIntensity() == m_intensity;
}

void CFsRadial::Rotate(int angle)
{
    // Brought into 0 to 35999 before narrowing to 16 bits, so -9000 becomes 27000.
    const CLtRotate turn(static_cast<unsigned short>(((angle % 36000) + 36000) % 36000));
    m_centre = turn.TransformPoint(m_centre.x, m_centre.y);
}

CFsBase* CFsRadial::Blend(const CFsBase& other, int i, int n) const
{
    if (const auto* radial = dynamic_cast<const CFsRadial*>(&other)) {
        auto result = std::make_unique<CFsRadial>();
        MergeStops(*radial, i, n, *result);
        result->m_bands = m_bands + ::MulDiv(radial->m_bands - m_bands, i, n);
        result->m_centre.x = m_centre.x + ::MulDiv(radial->m_centre.x - m_centre.x, i, n);
        result->m_centre.y = m_centre.y + ::MulDiv(radial->m_centre.y - m_centre.y, i, n);
        return result.release();
    }
    // A mixed pair gives a linear fill at every step. Only stops and bands are blended; the angle
    // is the linear fill's throughout.
    if (const auto* linear = dynamic_cast<const CFsLinear*>(&other)) {
        auto result = std::make_unique<CFsLinear>();
        MergeStops(*linear, i, n, *result);
        result->SetBandCount(m_bands + ::MulDiv(linear->GetBandCount() - m_bands, i, n));
        result->SetAngle(linear->GetAngle());
        return result.release();
    }
    return CFsGraduated::Blend(other, i, n);
}

void CFsRadial::GetGeometry(const CRect& rect, CPoint& centre, int& radius) const
{
    const int w = rect.Width(), h = rect.Height();
    // An offset of 100 puts the centre on the right edge: for a width of 400, 200 from the offset
    // plus 200 for the half.
    centre.x = rect.left + ::MulDiv(w, m_centre.x, 200) + w / 2;
    centre.y = rect.top + ::MulDiv(h, m_centre.y, 200) + h / 2;
    // The larger distance on each axis leads to the farthest corner, also when the centre lies
    // outside the rectangle.
    const double dx = std::max(std::abs(double(centre.x) - rect.left), std::abs(double(rect.right) - centre.x));
    const double dy = std::max(std::abs(double(centre.y) - rect.top), std::abs(double(rect.bottom) - centre.y));
    // Adding a half before rounding keeps the circle from falling short of the corner: a distance
    // of exactly 250 gives 251. The cap keeps the value within an int.
    radius = static_cast<int>(std::lround(std::min(std::sqrt(dx * dx + dy * dy) + 0.5, 2147483647.0)));
}
