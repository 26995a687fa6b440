// Writes one seed per stored class of the procedural sources: each set stored
// by reference twice (so the second is a back reference), each object in the
// archive's object form, and a title column by reference; the first byte says
// which (as the fuzz target reads it).
#include "SourceSets.h"
#include "SeedFile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int index = 0;
    for (const auto& set : SourceSets()) {
        const QuarnAV::CSourceParams* p = set.Get();
        if (!WriteSeed(folder + "/source-seed-" + std::to_string(index++), [&](CArchive& ar) { ar << p << p; }, 0))
            return 1;
        if (const auto* text = dynamic_cast<const QuarnAV::Sources::CTextParams*>(p)) {
            const QuarnAV::CTextColumn* column = text->GetColumn();
            if (!WriteSeed(folder + "/source-seed-" + std::to_string(index++), [&](CArchive& ar) { ar << column; }, 2))
                return 1;
        }
    }
    for (const auto& object : SourceObjects()) {
        CObject* o = object.get();
        if (!WriteSeed(folder + "/source-seed-" + std::to_string(index++), [&](CArchive& ar) { ar << o; }, 1))
            return 1;
    }
    return 0;
}
