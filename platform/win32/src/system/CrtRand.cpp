// The original runtime's rand and srand. crtrand.h is not included here: its
// macros would reach the files compiled after this one in a unity build.
#include <cstdint>

int vn_rand();
void vn_srand(unsigned int seed);

namespace {
thread_local uint32_t t_holdRand = 1;
}

int vn_rand()
{
    t_holdRand = t_holdRand * 214013u + 2531011u;
    return static_cast<int>((t_holdRand >> 16) & 0x7FFF);
}

void vn_srand(unsigned int seed)
{
    t_holdRand = seed;
}
