// The original C runtime's random numbers: a 15-bit linear congruential
// generator with its state per thread, seeded with 1. Results that depend on
// a stored seed (fractal fills, random wipes) draw the same everywhere.
// Include this, not just <cstdlib>, where rand and srand must be those.
#pragma once
#include <cstdlib>

int vn_rand();
void vn_srand(unsigned int seed);

// The same generator as an instance of its own: a result that must not depend
// on, or disturb, the calling thread's sequence draws from one of these.
class VnRandGenerator
{
public:
    explicit VnRandGenerator(unsigned int seed) : m_state(seed) {}
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    unsigned int m_state;
};

namespace std {
using ::vn_rand;
using ::vn_srand;
}

#undef RAND_MAX
#define RAND_MAX 0x7FFF
#define rand vn_rand
#define srand vn_srand
