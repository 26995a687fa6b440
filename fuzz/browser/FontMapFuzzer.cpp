// Font map files from outside: the bytes are the whole file. A file that
// reads is written back and read again into the same map; one that does not
// leaves the map it was read into as it was.
#include <Story/FontMap.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Story::CFontMap map;
    map.SetSubstitutes(L"Kept Face", { L"Kept Substitute" });
    const Story::CFontMap before(map);
    if (!map.FromFileText(bytes)) {
        if (!(map == before))
            std::abort();
        return 0;
    }
    Story::CFontMap again;
    if (!again.FromFileText(map.ToFileText()) || !(again == map))
        std::abort();
    return 0;
}
