/*
 * Translates between unit codes and unit indexes by searching one table in either direction.
 */
#include "core/units/UnitIndex.h"

#include <iterator>

namespace {

struct Pair {
    int code;
    int index;
};

// Each code and each index occurs once, so a listed pair converts back exactly: code 4 gives index
// 11, and index 11 gives code 4.
constexpr Pair kPairs[] = {
    { 0, 0 },   { 1, 1 },   { 2, 2 },   { 3, 3 },   { 4, 11 },  { 5, 13 },  { 6, 14 },  { 7, 4 },
    { 14, 10 }, { 15, 15 }, { 16, 16 }, { 17, 18 }, { 18, 19 }, { 19, 17 }, { 20, 5 },  { -10, 8 },
};
// The answer for unlisted values both ways: code 8 gives index 12, and index 12 gives code 12.
constexpr int kOther = 12;

} // namespace

int UnitCodeToUnitIndex(int unitCode)
{
    for (const Pair& pair : kPairs)
        if (pair.code == unitCode)
            return pair.index;
    return kOther;
}

int UnitIndexToUnitCode(int unitIndex)
{
    for (const Pair& pair : kPairs)
        if (pair.index == unitIndex)
            return pair.code;
    return kOther;
}
