// A document filter library for the tests: open answers its mode, the
// convert entry records the request's path and answers the error the test
// set (on success an import gets a metafile of one rectangle, 1000 x 500
// at 1000 units per inch), and the option setter records what it was told.
#include <vngdi.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {
std::string g_path;
int g_error = 0;
int g_options[32] = {};
} // namespace

extern "C" {
__attribute__((visibility("default"))) int VnOrdinal_1(int mode, const char*, HGLOBAL* handle, int)
{
    *handle = nullptr;
    return mode;
}
__attribute__((visibility("default"))) int VnOrdinal_2(HGLOBAL, HDC, unsigned char* request, unsigned char* answer)
{
    g_path.assign(reinterpret_cast<const char*>(request + 12), strnlen(reinterpret_cast<const char*>(request + 12), 264));
    if (g_error)
        return g_error;
    // An export hands a metafile in; an import gets one. Handles fit 32 bits.
    uint32_t handle = 0;
    std::memcpy(&handle, answer, 4);
    if (handle)
        return 0;
    HDC dc = ::CreateMetaFileW(nullptr);
    ::Rectangle(dc, 0, 0, 1000, 500);
    HMETAFILE metafile = ::CloseMetaFile(dc);
    handle = uint32_t(reinterpret_cast<uintptr_t>(metafile));
    const int32_t record[5] = { 0, 0, 1000, 500, 1000 };
    std::memcpy(answer, &handle, 4);
    std::memcpy(answer + 4, record, sizeof record);
    return 0;
}
__attribute__((visibility("default"))) int VnOrdinal_3(HWND, HGLOBAL)
{
    return 0;
}
__attribute__((visibility("default"))) int EscapeSetup(HGLOBAL, int option, int value)
{
    if (option >= 0 && option < 32)
        g_options[option] = value;
    return 0;
}
// For the tests: the last path and the error to answer.
__attribute__((visibility("default"))) const char* InsoTestLastPath() { return g_path.c_str(); }
__attribute__((visibility("default"))) void InsoTestSetError(int error) { g_error = error; }
__attribute__((visibility("default"))) int InsoTestOption(int option) { return g_options[option & 31]; }
}
