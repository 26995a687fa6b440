#include "Q2DFloodFill.h"

#include <vector>

Q2DFloodFill::~Q2DFloodFill() = default;

long long Q2DFloodFill::Fill(int x, int y)
{
    if (x < m_rect.left || x >= m_rect.right || y < m_rect.top || y >= m_rect.bottom || !IsInside(x, y))
        return 0;
    // Spans: each run of a row is filled whole, then the rows above and below
    // it are searched for runs to fill in turn. The stack holds seeds; a seed
    // already filled no longer belongs and is passed over.
    struct Seed {
        int x, y;
    };
    std::vector<Seed> seeds { { x, y } };
    long long marked = 0;
    while (!seeds.empty()) {
        const Seed seed = seeds.back();
        seeds.pop_back();
        if (!IsInside(seed.x, seed.y))
            continue;
        int left = seed.x;
        while (left > m_rect.left && IsInside(left - 1, seed.y))
            --left;
        int right = seed.x;
        while (right + 1 < m_rect.right && IsInside(right + 1, seed.y))
            ++right;
        for (int i = left; i <= right; ++i)
            SetPixel(i, seed.y);
        marked += right - left + 1;
        for (const int row : { seed.y - 1, seed.y + 1 }) {
            if (row < m_rect.top || row >= m_rect.bottom)
                continue;
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool inside = IsInside(i, row);
                if (inside && !inRun)
                    seeds.push_back({ i, row });
                inRun = inside;
            }
        }
    }
    return marked;
}
