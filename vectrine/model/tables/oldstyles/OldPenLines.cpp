/*
 * Works out the geometry of the two pen styles, the pieces of a dashed line and the half vector of
 * a flat nib, and copies, stores, compares and blends them. Both scale by the width held in the
 * base class, so a new width also changes the dash lengths. Dashes asks CutsDashes first and cuts
 * only when each element of the pattern moves along the line. A blend leaves width and colour to
 * the base class's helpers, and a kind it does not know is asked to blend back, with the step
 * counted from its own end.
 */
#include "model/tables/oldstyles/OldPenLines.h"

#include "model/base/Angles.h"
#include "model/base/KAssertException.h"
#include "model/selection/SelectionQueries.h"
#include "model/tables/oldstyles/StyleVersion.h"

#include <algorithm>
#include <cstdint>

IMPLEMENT_SERIAL(CLsDotted, CLsBase, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CLsCallig, CLsBase, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kPenVersion = 11;

// Each row starts with its count of values, followed by dash and gap in turn. Row 1 is a dash of
// 120, a gap of 120, a dash of 240 and a gap of 120.
constexpr int kPresets[CLsDotted::kPresetCount][7] = {
    { 2, 120, 120 },
    { 4, 120, 120, 240, 120 },
    { 4, 240, 240, 480, 240 },
    { 6, 120, 120, 120, 120, 480, 120 },
    { 2, 240, 240 },
};

// value x multiplier / divisor, rounded half away from zero.
int MulDiv64(int64_t value, int64_t multiplier, int64_t divisor)
{
    // Wide enough for coordinate differences across the whole 32-bit range.
    const __int128 product = static_cast<__int128>(value) * multiplier;
    // Division cuts toward zero, so the half is added away from zero on both sides: 5 x 1 / 2
    // gives 3 and -5 x 1 / 2 gives -3. The divisor must be positive.
    const __int128 half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

// Leaves out a point equal to the last one kept, so a repeated vertex, or a split that falls on a
// vertex, adds no segment of zero length.
void AddPoint(CArrayPoint& piece, const CPoint& point)
{
    if (piece.GetSize() == 0 || piece[piece.GetSize() - 1] != point)
        piece.Add(point);
}

int Distance(const CPoint& a, const CPoint& b)
{
    return ApproxDistance(a.x, a.y, b.x, b.y);
}

} // namespace

CLsDotted::CLsDotted(int preset)
{
    m_width = 20;
    SetPreset(preset);
}

void CLsDotted::SetPreset(int preset)
{
    if (preset < 0 || preset >= kPresetCount)
        KAssertFailed(".\\Lsdotted", 48);
    const int* values = kPresets[preset];
    m_pattern.SetSize(values[0]);
    for (int i = 0; i < values[0]; ++i)
        m_pattern[i] = values[i + 1];
}

CObjectWa* CLsDotted::CopyFrom(const CObjectWa* other)
{
    CLsBase::CopyFrom(other);
    // A source of another kind leaves the pattern as it was.
    if (const auto* dotted = dynamic_cast<const CLsDotted*>(other); dotted != nullptr && dotted != this)
        m_pattern = dotted->m_pattern;
    return this;
}

void CLsDotted::Serialize(CArchive& ar)
{
    SerializeStyleVersion(ar, kPenVersion);
    CLsBase::Serialize(ar);
    m_pattern.Serialize(ar);
}

bool CLsDotted::IsEqual(const CLsBase& other, int mask) const
{
    if (!CLsBase::IsEqual(other, mask))
        return false;
    // The pattern counts as part of the kind, so without MaskKind two lines with different dashes
    // can be equal.
    if ((mask & MaskKind) == 0)
        return true;
    const auto* dotted = dynamic_cast<const CLsDotted*>(&other);
    if (dotted == nullptr || dotted->m_pattern.GetSize() != m_pattern.GetSize())
        return false;
    for (int i = 0; i < m_pattern.GetSize(); ++i)
        if (m_pattern[i] != dotted->m_pattern[i])
            return false;
    return true;
}

bool CLsDotted::CutsDashes() const
{
    // An empty pattern has to fail here, since Dashes takes its index modulo the pattern's size.
    // At width 20 a value of 5 gives one unit and passes; 4 gives 80 / 100, which is 0, and fails
    // the whole pattern.
    if (m_pattern.GetSize() == 0)
        return false;
    // A value of 0 would never end its dash, and one shorter than a unit at
    // this width would never move along the line.
    for (int i = 0; i < m_pattern.GetSize(); ++i)
        if (m_pattern[i] <= 0 || int64_t(m_pattern[i]) * m_width / 100 < 1)
            return false;
    return true;
}

// Walks the line element by element, starting with a dash. With pattern 120, 120 and width 20 each
// element is 24 units, so a line from 0 to 100 gives the dashes 0-24, 48-72 and 96-100, the last
// one cut short by the line's end.
std::vector<CArrayPoint> CLsDotted::Dashes(const CPoint* points, int count) const
{
    std::vector<CArrayPoint> dashes;
    if (points == nullptr || count < 2)
        return dashes;
    if (!CutsDashes()) {
        CArrayPoint whole;
        for (int i = 0; i < count; ++i)
            AddPoint(whole, points[i]);
        dashes.push_back(whole);
        return dashes;
    }
    CArrayPoint piece;
    CPoint current = points[0];
    int index = 0;
    int64_t accumulated = 0;
    bool on = true;
    for (int i = 1; i < count;) {
        const CPoint vertex = points[i];
        AddPoint(piece, current);
        const int d = Distance(current, vertex);
        accumulated += d;
        const int64_t length = int64_t(m_pattern[index]) * m_width;
        const int64_t overshoot = accumulated - length / 100;
        // The element reaches past this vertex. The vertex joins the piece as the next round's
        // current point, or after the loop if it is the last, so a dash bends round corners.
        if (overshoot < 0) {
            current = vertex;
            ++i;
            continue;
        }
        // An overshoot under a tenth of the element ends it on the vertex, leaving no sliver
        // behind. For 24 units the limit is 2400 / 1000 = 2, so 0 or 1 unit over is dropped.
        if (overshoot < length / 1000) {
            AddPoint(piece, vertex);
            current = vertex;
            ++i;
        } else {
            // Measured back from the vertex by the overshoot. The distance d is not 0 here: a step
            // of no length leaves the overshoot below 0 and was handled above.
            const CPoint split(vertex.x + MulDiv64(int64_t(current.x) - vertex.x, overshoot, d),
                               vertex.y + MulDiv64(int64_t(current.y) - vertex.y, overshoot, d));
            // Rounding that brings the split no nearer the vertex ends the
            // element there, so that every step moves on.
            if (Distance(split, vertex) >= d) {
                AddPoint(piece, vertex);
                current = vertex;
                ++i;
            } else {
                AddPoint(piece, split);
                current = split;
            }
        }
        // Gaps are gathered in the same way as dashes, but their points are thrown away.
        if (on)
            dashes.push_back(piece);
        on = !on;
        piece.RemoveAll();
        accumulated = 0;
        index = (index + 1) % m_pattern.GetSize();
    }
    if (on && piece.GetSize() > 0) {
        AddPoint(piece, points[count - 1]);
        dashes.push_back(piece);
    }
    return dashes;
}

CObjectWa* CLsCallig::CopyFrom(const CObjectWa* other)
{
    CLsBase::CopyFrom(other);
    if (const auto* callig = dynamic_cast<const CLsCallig*>(other))
        m_angle = callig->m_angle;
    return this;
}

void CLsCallig::Serialize(CArchive& ar)
{
    SerializeStyleVersion(ar, kPenVersion);
    CLsBase::Serialize(ar);
    // Angles above 32767 go through the signed short and come back unchanged: 35000 is stored as
    // -30536 and read as 35000.
    short angle = static_cast<short>(m_angle);
    SerializeShort(ar, angle);
    m_angle = static_cast<unsigned short>(angle);
}

bool CLsCallig::IsEqual(const CLsBase& other, int mask) const
{
    if (!CLsBase::IsEqual(other, mask))
        return false;
    if ((mask & MaskKind) == 0)
        return true;
    const auto* callig = dynamic_cast<const CLsCallig*>(&other);
    return callig != nullptr && callig->m_angle == m_angle;
}

CPoint CLsCallig::NibVector() const
{
    const int angle = NormaliseAngle(m_angle);
    return CPoint(MulCos(angle, m_width) / 2, MulSin(angle, m_width) / 2);
}

CLsBase* CLsDotted::Blend(const CLsBase& other, int i, int n) const
{
    if (other.IsNone()) {
        // The dashes shrink with the line; the gaps stay.
        auto* result = static_cast<CLsDotted*>(Clone());
        // Even positions are the dashes, because Dashes starts with one. At step 1 of 4 a dash of
        // 120 becomes 90.
        for (int k = 0; k < result->m_pattern.GetSize(); k += 2)
            result->m_pattern[k] -= ::MulDiv(result->m_pattern[k], i, n);
        return FadeAttributes(result, i, n);
    }
    if (other.IsSolid())
        return BlendAttributes(new CLsSolid, other, i, n);
    // The target's pattern holds from the first step on; patterns are not mixed.
    if (dynamic_cast<const CLsDotted*>(&other) != nullptr)
        return BlendAttributes(static_cast<CLsBase*>(other.Clone()), other, i, n);
    // A calligraphic target lands here: step 1 of 4 becomes its step 3 of 4 back to this style,
    // which answers with a clone of this dotted line.
    return other.Blend(*this, n - i, n);
}

CLsBase* CLsCallig::Blend(const CLsBase& other, int i, int n) const
{
    if (other.IsNone())
        return FadeAttributes(static_cast<CLsBase*>(Clone()), i, n);
    if (other.IsSolid())
        return BlendAttributes(new CLsSolid, other, i, n);
    if (dynamic_cast<const CLsDotted*>(&other) != nullptr)
        return BlendAttributes(static_cast<CLsBase*>(other.Clone()), other, i, n);
    if (const auto* nib = dynamic_cast<const CLsCallig*>(&other)) {
        // Turned toward the other's angle the increasing way round.
        auto* result = new CLsCallig;
        // The double remainder keeps the turn within 0 to 35999. From 35000 to 1000 it is 2000, so
        // the halfway angle is 36000, stored as 0; from 1000 to 35000 it is the long way, 34000.
        const int turn = ((nib->m_angle - m_angle) % 36000 + 36000) % 36000;
        result->SetNibAngle((m_angle + ::MulDiv(turn, i, n)) % 36000);
        return BlendAttributes(result, other, i, n);
    }
    return other.Blend(*this, n - i, n);
}
