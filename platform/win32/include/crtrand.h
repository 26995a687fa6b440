// The original C runtime's random numbers: a 15-bit linear congruential
// generator with its state per thread, seeded with 1. Results that depend on
// a stored seed (fractal fills, random wipes) draw the same everywhere.
// Include this, not just <cstdlib>, where rand and srand must be those.
#pragma once
#include <cstdlib>

int vn_rand();
void vn_srand(unsigned int seed);

namespace std {
using ::vn_rand;
using ::vn_srand;
}

#undef RAND_MAX
#define RAND_MAX 0x7FFF
#define rand vn_rand
#define srand vn_srand
