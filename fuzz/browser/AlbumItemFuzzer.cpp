// Files from outside as the design browsers list them: the bytes are a PDF
// file when they begin as one, else a document (a compound file with a
// stored preview and a summary), read into an album item and copied as the
// album copies it.
#include "browser/VectrineAlbumItem.h"

#include <vnpath.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        char name[] = "/tmp/vnfuzz-album-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    const bool pdf = size >= 4 && std::memcmp(data, "%PDF", 4) == 0;
    const std::string file = folder + (pdf ? "/item.pdf" : "/item.vnd");
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    const CString path = VnFromNativePath(file).c_str();
    Kernel::CPtr<CVectrineAlbumItem> item = new CVectrineAlbumItem(CString(), CString(), CString(), path);
    Kernel::CPtr<CVectrineAlbumItem> copy = new CVectrineAlbumItem(*item);
    if (copy->HasPreview() && copy->GetPreview() == nullptr)
        std::abort();
    std::remove(file.c_str());
    return 0;
}
