// Writes one seed per transition class: the set stored by reference, twice, so the
// second reference is a back reference.
#include "TransitionSets.h"

#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <cstdio>
#include <string>

// Stores each set from TransitionSets() into a memory archive and copies the bytes to
// transition-seed-0, transition-seed-1 and so on in the given folder, returning 2 for a wrong
// argument count and 1 when a file cannot be opened.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    int index = 0;
    for (const auto& set : TransitionSets()) {
        CMemFile memory;
        {
            CArchive ar(&memory, CArchive::store);
            Persist::CPtrMapsSession session(ar);
            const QuarnAV::CCompositorParams* p = set.get();
            ar << p << p;
            ar.Close();
        }
        const std::string path = std::string(argv[1]) + "/transition-seed-" + std::to_string(index++);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 1;
        // The archive is closed by now, so its buffer is flushed. The length is read before
        // Detach, which empties the memory file and leaves the block to be freed here.
        const ULONGLONG length = memory.GetLength();
        BYTE* bytes = memory.Detach();
        std::fwrite(bytes, 1, size_t(length), f);
        std::fclose(f);
        free(bytes);
    }
    return 0;
}
