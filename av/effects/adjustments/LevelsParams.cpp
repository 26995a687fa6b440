/*
 * Stretches an input range over an output range with a gamma bend, once with a channel's own
 * record and once with the master record. Values travel between the two as fractions and become
 * bytes only at the end, so rounding happens once. The setters keep each range in order, while
 * tweening and loading write the record fields directly and so do not reorder them.
 */
#include "effects/adjustments/LevelsParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <algorithm>
#include <cmath>

namespace QuarnAV::Effects {

double CLevelsParams::Record::Level(double x) const
{
    // Testing this end first makes a range of zero width a step: with both ends at 0.5, x = 0.5
    // gives outputMin and anything higher gives outputMax.
    if (x <= inputMin)
        return outputMin;
    if (x > inputMax)
        return outputMax;
    // Here inputMin < x <= inputMax, so the range is never of zero width.
    double f = (x - inputMin) / (inputMax - inputMin);
    // Avoids dividing by a gamma of about zero. As gamma shrinks, f to the power 1 / gamma tends
    // to 0 for any f below 1 and stays 1 at f = 1, which is the step made here.
    if (std::fabs(gamma) <= 1e-6) {
        if (f < 1.0)
            f = 0.0;
    } else if (std::fabs(gamma - 1.0) > 1e-6) {
        // A gamma above 1 lifts the middle tones and leaves the ends alone: with gamma 2, f = 0.25
        // becomes 0.5.
        f = std::pow(f, 1.0 / gamma);
    }
    return outputMin + f * (outputMax - outputMin);
}

// With a range of 0 to 0.6, a new minimum of 0.7 also pushes the maximum to 0.7. A caller setting
// both ends of an ordered range gets both values, whichever end is set first.
void CLevelsParams::SetInputMin(double value, Channel channel)
{
    Record& r = m_records[channel];
    r.inputMin = value;
    r.inputMax = std::max(value, r.inputMax);
}

void CLevelsParams::SetInputMax(double value, Channel channel)
{
    Record& r = m_records[channel];
    r.inputMax = value;
    r.inputMin = std::min(value, r.inputMin);
}

void CLevelsParams::SetOutputMin(double value, Channel channel)
{
    Record& r = m_records[channel];
    r.outputMin = value;
    r.outputMax = std::max(value, r.outputMax);
}

// Through these two setters the output range cannot run downwards, so they cannot make an
// inverting record.
void CLevelsParams::SetOutputMax(double value, Channel channel)
{
    Record& r = m_records[channel];
    r.outputMax = value;
    r.outputMin = std::min(value, r.outputMin);
}

void CLevelsParams::MakeColourTable(BYTE* table, BYTE channel) const
{
    constexpr double step = 1.0 / 255.0;
    // A channel above 2 uses record 0, which keeps the master record from being applied twice.
    const Record& own = m_records[channel < 3 ? channel : 0];
    const Record& master = m_records[Channel_Master];
    // With the channel's inputMax at 0.5 and the rest at defaults, entry 51 is 0.2, becomes 0.4 in
    // its own record, passes the master unchanged and ends as 102.
    for (LONG i = 0; i < 256; ++i)
        table[i] = LimitToByte(RoundHalfUp(master.Level(own.Level(i * step)) * 255.0));
}

CEffectParams* CLevelsParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CLevelsParams*>(other);
    if (!to)
        return CColourTableParams::TweenParams(t, other);
    auto* result = new CLevelsParams;
    for (int c = 0; c < 4; ++c) {
        const Record& a = m_records[c];
        const Record& b = to->m_records[c];
        Record& r = result->m_records[c];
        // The tweened ranges are taken as they come, not reordered.
        r.inputMin = TweenReal(a.inputMin, b.inputMin, t, 0.0, 1.0);
        r.inputMax = TweenReal(a.inputMax, b.inputMax, t, 0.0, 1.0);
        r.outputMin = TweenReal(a.outputMin, b.outputMin, t, 0.0, 1.0);
        r.outputMax = TweenReal(a.outputMax, b.outputMax, t, 0.0, 1.0);
        // The lower limit given for gamma, 0.001, lies well above the 1e-6 at which Level turns
        // into a step.
        r.gamma = TweenReal(a.gamma, b.gamma, t, 0.001, 1000.0);
    }
    return result;
}

bool CLevelsParams::IsLinear() const
{
    // The ranges are not looked at, and the master record's gamma counts like the others.
    return std::all_of(std::begin(m_records), std::end(m_records),
                       [](const Record& r) { return NearlyEqual(r.gamma, 1.0); });
}

bool CLevelsParams::operator==(const CLevelsParams& other) const
{
    for (int c = 0; c < 4; ++c) {
        const Record& a = m_records[c];
        const Record& b = other.m_records[c];
        if (!NearlyEqual(a.inputMin, b.inputMin) || !NearlyEqual(a.inputMax, b.inputMax) ||
            !NearlyEqual(a.outputMin, b.outputMin) || !NearlyEqual(a.outputMax, b.outputMax) ||
            !NearlyEqual(a.gamma, b.gamma))
            return false;
    }
    return true;
}

bool CLevelsParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CLevelsParams*>(&other);
    return same && *this == *same;
}

void CLevelsParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    // Archives hold the records in array order with five values each, so neither the loop nor the
    // field order may change without a new schema.
    for (Record& r : m_records) {
        SerializeDouble(ar, r.inputMin);
        SerializeDouble(ar, r.inputMax);
        SerializeDouble(ar, r.outputMin);
        SerializeDouble(ar, r.outputMax);
        SerializeDouble(ar, r.gamma);
    }
}

} // namespace QuarnAV::Effects
