// Reads the bytes as a Photo CD overview file through the Photo CD library,
// as the gallery does: every picture's name and thumbnail in each format.
#include <vnpcdlib.h>

#include <winbase.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" {
int PCDOopen(LPCWSTR path, HPCDO* overview);
int PCDOclose(HPCDO overview);
int PCDOgetCount(HPCDO overview, int* count);
int PCDOsetSelect(HPCDO overview, int number);
int PCDOloadImage(HPCDO overview, HGLOBAL* dib);
int PCDOgetFriend(HPCDO overview, LPWSTR name, int size);
int PCDOsetFormat(HPCDO overview, int format);
int PCDfreeBitmap(HGLOBAL dib);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The library reads files by name: the bytes go in a file in memory.
    static const int file = memfd_create("overview", 0);
    if (file < 0 || ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != ssize_t(size))
        return 0;
    static const std::wstring path = L"/proc/self/fd/" + std::to_wstring(file);
    HPCDO overview = nullptr;
    if (PCDOopen(path.c_str(), &overview) != PCD_OK)
        return 0;
    int count = 0;
    PCDOgetCount(overview, &count);
    const int formats[] = { PCD_FORMAT_RGB, PCD_FORMAT_GREY, PCD_FORMAT_PALETTE };
    for (int number = 0; number <= count + 1 && number <= 4; ++number) {
        if (PCDOsetSelect(overview, number) != PCD_OK)
            continue;
        wchar_t name[13] = {};
        PCDOgetFriend(overview, name, 13);
        PCDOsetFormat(overview, formats[number % 3]);
        HGLOBAL dib = nullptr;
        if (PCDOloadImage(overview, &dib) == PCD_OK)
            PCDfreeBitmap(dib);
    }
    PCDOclose(overview);
    return 0;
}
