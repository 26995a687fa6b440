// Writes one seed per stored class of the procedural sources: each set stored
// by reference twice (so the second is a back reference), each object in the
// archive's object form, and a title column by reference; the first byte says
// which (as the fuzz target reads it).
#include "SourceSets.h"

#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

bool WriteSeed(const std::string& path, BYTE kind, const std::function<void(CArchive&)>& write)
{
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        Persist::CPtrMapsSession session(ar);
        write(ar);
        ar.Close();
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const ULONGLONG length = memory.GetLength();
    BYTE* bytes = memory.Detach();
    std::fputc(kind, f);
    std::fwrite(bytes, 1, size_t(length), f);
    std::fclose(f);
    free(bytes);
    return true;
}

} // namespace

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
        if (!WriteSeed(folder + "/source-seed-" + std::to_string(index++), 0, [&](CArchive& ar) { ar << p << p; }))
            return 1;
        if (const auto* text = dynamic_cast<const QuarnAV::Sources::CTextParams*>(p)) {
            const QuarnAV::CTextColumn* column = text->GetColumn();
            if (!WriteSeed(folder + "/source-seed-" + std::to_string(index++), 2,
                           [&](CArchive& ar) { ar << column; }))
                return 1;
        }
    }
    for (const auto& object : SourceObjects()) {
        CObject* o = object.get();
        if (!WriteSeed(folder + "/source-seed-" + std::to_string(index++), 1, [&](CArchive& ar) { ar << o; }))
            return 1;
    }
    return 0;
}
