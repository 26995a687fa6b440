// Writes one seed per effect class: the set stored by reference, twice, so the
// second reference is a back reference.
#include "EffectSets.h"
#include "SeedFile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    int index = 0;
    for (const auto& set : EffectSets()) {
        const QuarnAV::CEffectParams* p = set.get();
        if (!WriteSeed(std::string(argv[1]) + "/seed-" + std::to_string(index++), [&](CArchive& ar) { ar << p << p; }))
            return 1;
    }
    return 0;
}
