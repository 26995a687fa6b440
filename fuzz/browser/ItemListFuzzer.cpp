// Stored shell item lists from outside (the browser's start folder is kept
// as one): the bytes are checked, and only a list that passes is measured and
// read for its path, from a copy exactly as long as the check said, so that
// any reading past the list is caught.
#include <shlobj.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const UINT listed = VnCheckIDList(data, size);
    if (listed == 0)
        return 0;
    if (listed > size)
        std::abort();
    std::vector<BYTE> list(data, data + listed);
    const auto* pidl = reinterpret_cast<PCIDLIST_ABSOLUTE>(list.data());
    if (ILGetSize(pidl) != listed)
        std::abort();
    wchar_t path[MAX_PATH];
    std::memset(path, 0xAB, sizeof path);
    if (SHGetPathFromIDListW(pidl, path) && wcsnlen(path, MAX_PATH) == MAX_PATH)
        std::abort();
    return 0;
}
