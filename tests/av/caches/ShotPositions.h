// Shots as plain numbers, for comparing with the positions expected.
#pragma once

#include "engine/time/TPos.h"

#include <vector>

inline std::vector<LONGLONG> ShotPositions(const std::vector<QuarnAV::CTPos>& shots)
{
    std::vector<LONGLONG> out;
    for (const QuarnAV::CTPos& p : shots)
        out.push_back(p.Ticks());
    return out;
}
