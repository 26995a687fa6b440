#include "engine/time/TimeScale.h"
#include "engine/time/Double128.h"
#include "engine/base/EngineMath.h"
#include "engine/time/Rounding.h"
#include "engine/time/TPos.h"

#include <cmath>
#include <iterator>

namespace QuarnAV {

namespace {

constexpr double kSecondsPerTick = 1.0 / 8820000000.0;

// The television rates are held as their exact values 24000/1001 and 30000/1001,
// the rates the tick counts of their rows describe.
constexpr StandardRate kStandardRates[] = {
    { 24000.0 / 1001.0, 24000, 8828820000000LL },
    { 25.0, 1, 352800000LL },
    { 30000.0 / 1001.0, 30000, 8828820000000LL },
    { 1000.0, 1, 8820000LL },
    { 8000.0, 1, 1102500LL },
    { 11025.0, 1, 800000LL },
    { 22050.0, 1, 400000LL },
    { 44100.0, 1, 200000LL },
    { 48000.0, 1, 183750LL },
    { 96000.0, 1, 91875LL },
    { 10000000.0, 1, 882LL },
};

// The frame value chosen by each type, in half frames, for a position that is
// num / den frames. Exact: a position on a frame boundary stays on it.
bool QuantizeHalfFrames(__int128 num, __int128 den, QuantizeType type, __int128& halves)
{
    using Detail::FloorDiv;
    auto floorOf = [](__int128 n, __int128 d) { return FloorDiv(n, d); };
    auto ceilOf = [](__int128 n, __int128 d) { return -FloorDiv(-n, d); };
    switch (type) {
    case Quantize_NextCentre: halves = 2 * ceilOf(2 * num + den, 2 * den) - 1; return true;
    case Quantize_PreviousCentre: halves = 2 * floorOf(2 * num - den, 2 * den) + 1; return true;
    case Quantize_NearestCentre: halves = 2 * floorOf(num, den) + 1; return true;
    case Quantize_Floor: halves = 2 * floorOf(num, den); return true;
    case Quantize_Ceiling: halves = 2 * ceilOf(num, den); return true;
    case Quantize_Nearest: halves = 2 * floorOf(2 * num + den, 2 * den); return true;
    case Quantize_CeilingLessHalf: halves = 2 * ceilOf(2 * num - den, 2 * den); return true;
    case Quantize_FloorLessHalf: halves = 2 * floorOf(2 * num - den, 2 * den); return true;
    }
    return false;
}

// The same choice on the frame value as an extended number, for rates without a row.
bool QuantizeExtended(const CDouble128& h, QuantizeType type, CDouble128& f)
{
    const CDouble128 half(0.5);
    switch (type) {
    case Quantize_NextCentre: f = CDouble128((h + half).Round(Round_Up)) - half; return true;
    case Quantize_PreviousCentre: f = CDouble128((h - half).Round(Round_Down)) + half; return true;
    case Quantize_NearestCentre: f = CDouble128((h + half).Round(Round_NearestTiesUp)) - half; return true;
    case Quantize_Floor: f = CDouble128(h.Round(Round_Down)); return true;
    case Quantize_Ceiling: f = CDouble128(h.Round(Round_Up)); return true;
    case Quantize_Nearest: f = CDouble128(h.Round(Round_NearestTiesUp)); return true;
    case Quantize_CeilingLessHalf: f = CDouble128((h - half).Round(Round_Up)); return true;
    case Quantize_FloorLessHalf: f = CDouble128((h - half).Round(Round_Down)); return true;
    }
    return false;
}

} // namespace

const StandardRate* FindStandardRate(double rate)
{
    for (const StandardRate& row : kStandardRates) {
        if (std::fabs(row.rate - rate) <= 0.001)
            return &row;
        if (row.rate > rate)
            break;
    }
    return nullptr;
}

double GetScaleToStandard(double rate)
{
    if (const StandardRate* row = FindStandardRate(rate))
        return double(row->ticks / row->count);
    if (std::fabs(rate) <= 1e-6)
        return 1.0;
    return double(CDouble128(CTBase::TicksPerSecond) / CDouble128(rate));
}

double GetScaleFromStandard(double rate)
{
    if (const StandardRate* row = FindStandardRate(rate))
        rate = row->rate;
    if (std::fabs(rate) <= 1e-6)
        return 1.0;
    return double(CDouble128(kSecondsPerTick) * CDouble128(rate));
}

void QuantizeToFrames(CTPos& pos, double rate, QuantizeType type)
{
    if (const StandardRate* row = FindStandardRate(rate)) {
        // Frames = pos * count / ticks. Whole-number arithmetic, because the scales
        // as doubles put a position exactly on a boundary a hair to either side of it.
        __int128 halves = 0;
        if (!QuantizeHalfFrames(__int128(pos.Ticks()) * row->count, row->ticks, type, halves))
            return;
        // ticks = halves * ticks / (2 * count), the remainder rounded with ties upward.
        __int128 twiceCount = 2 * __int128(row->count);
        pos = CTPos(Detail::Wrap128(Detail::FloorDiv(halves * row->ticks + row->count, twiceCount)));
        return;
    }
    CDouble128 h = CDouble128::Multiply(GetScaleFromStandard(rate), pos.Ticks());
    CDouble128 f;
    if (!QuantizeExtended(h, type, f))
        return;
    CDouble128 ticks = double(f) * CDouble128(GetScaleToStandard(rate));
    pos = CTPos(Detail::WrapAdd(ticks.GetInteger(), RoundTiesUp(ticks.GetFraction())));
}

} // namespace QuarnAV
