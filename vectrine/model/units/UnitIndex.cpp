/*
 * Looks up one table of pairs in either direction, scanning it from the top.
 */
#include "model/units/UnitIndex.h"

#include <iterator>

namespace {

struct UnitPair {
    int code;
    int index;
};

// Codes and indices each occur once, so the two directions undo each other. 12 is in neither
// column and comes back as 12.
constexpr UnitPair kUnitPairs[] = {
    { 0, 0 },   { 1, 1 },   { 2, 2 },   { 3, 3 },   { 4, 11 },  { 5, 13 },  { 6, 14 },  { 7, 4 },
    { 14, 10 }, { 15, 15 }, { 16, 16 }, { 17, 18 }, { 18, 19 }, { 19, 17 }, { 20, 5 },  { -10, 8 },
};
constexpr int kOtherUnitIndex = 12;

} // namespace

int UnitCodeToUnitIndex(int unitCode)
{
    for (const UnitPair& pair : kUnitPairs)
        if (pair.code == unitCode)
            return pair.index;
    return kOtherUnitIndex;
}

int UnitIndexToUnitCode(int unitIndex)
{
    for (const UnitPair& pair : kUnitPairs)
        if (pair.index == unitIndex)
            return pair.code;
    return kOtherUnitIndex;
}
