// Starting QuickTime, Gestalt, strings and fixed-point numbers, and native
// path names.
#include "QTCore.h"
#include <FixMath.h>
#include <Gestalt.h>
#include <QTML.h>
#include <TextUtils.h>
#include <atomic>
#include <cstdarg>
#include <cmath>
#include <filesystem>
#include <fstream>
extern "C" {
#include <libavutil/log.h>
}

using namespace qt;

namespace {
std::atomic<int> g_qtmlCount{0};
std::atomic<int> g_moviesCount{0};
// Gestalt versions carry the major number in the top byte, so this value reads as 7.
constexpr SInt32 kQuickTimeVersion = 0x07000000;
std::once_flag g_logOnce;

// QuickTime reports through its results, never on the console: what FFmpeg
// says while a thread is inside one of our calls is dropped. Everything else
// goes to FFmpeg's own printer at the level the process chose, which stays
// as it was (other users of FFmpeg in the process keep their messages).
void QuietInsideCalls(void *avcl, int level, const char *format, va_list args)
{
    if (InsideCall())
        return;
    // FFmpeg's default printer compares the level with the process's setting itself, so no test is
    // needed here.
    av_log_default_callback(avcl, level, format, args);
}
} // namespace

OSErr InitializeQTML(SInt32)
{
    QT_ENTRY();
    ++g_qtmlCount;
    // The callback is shared by the whole process. Setting it once means a later InitializeQTML
    // does not replace a callback that other code installed in the meantime; TerminateQTML leaves
    // it in place.
    std::call_once(g_logOnce, [] { av_log_set_callback(&QuietInsideCalls); });
    return noErr;
}
void TerminateQTML() { QT_ENTRY(); if (g_qtmlCount > 0) --g_qtmlCount; }
OSErr EnterMovies() { QT_ENTRY(); ++g_moviesCount; SetMoviesError(noErr); return noErr; }
void ExitMovies() { QT_ENTRY(); if (g_moviesCount > 0) --g_moviesCount; }

OSErr Gestalt(OSType selector, SInt32 *response)
{
    QT_ENTRY();
    if (selector != gestaltQuickTime)
        return gestaltUndefSelectorErr;
    // A null response is allowed: the caller then learns only that the selector is known.
    if (response)
        *response = kQuickTimeVersion;
    return noErr;
}

void c2pstrcpy(Str255 dst, const char *src)
{
    QT_ENTRY();
    // The source goes into a std::string before anything is written, so dst and src may be the
    // same buffer. A null src gives an empty string.
    if (dst)
        SetPString(dst, 256, src ? std::string(src) : std::string());
}

void p2cstrcpy(char *dst, ConstStr255Param src)
{
    QT_ENTRY();
    if (!dst)
        return;
    // The length is saved before the move because converting in place overwrites the length byte.
    // The bytes 3 'a' 'b' 'c' become "abc" and a terminator, so dst needs n + 1 bytes, up to 256.
    size_t n = src ? src[0] : 0;
    if (n)
        std::memmove(dst, src + 1, n);
    dst[n] = 0;
}

SInt32 Fix2Long(Fixed x)
{
    QT_ENTRY();
    // Adding one half and shifting down rounds to the nearest integer, with halves going up:
    // 0x00018000 (1.5) gives 2 and -1.5 gives -1. The sum is taken in 64 bits because 0x7FFFFFFF +
    // 0x8000 would overflow 32; it gives 32768.
    return SInt32((SInt64(x) + 0x8000) >> 16);
}

OSErr QTMLGetCanonicalPathName(const char *inName, char *outName, SInt32 outLen)
{
    QT_ENTRY();
    if (!inName || !outName || outLen <= 0)
        return paramErr;
    std::error_code ec;
    // The part of the path that exists has its links resolved and the rest is only tidied as text,
    // so the file need not exist yet.
    std::string path = std::filesystem::weakly_canonical(std::filesystem::path(inName), ec).string();
    // The fallback works on the text and the current folder alone. It sets ec anew, so the test
    // below judges this attempt and not the first.
    if (ec)
        path = std::filesystem::absolute(std::filesystem::path(inName), ec).lexically_normal().string();
    if (ec)
        return paramErr;
    // The terminator counts: a path of 9 characters needs outLen of at least 10. A path that does
    // not fit is refused whole, leaving outName untouched.
    if (path.size() + 1 > size_t(outLen))
        return paramErr;
    std::memcpy(outName, path.c_str(), path.size() + 1);
    return noErr;
}

OSErr NativePathNameToFSSpec(const char *inName, FSSpec *outFile, SInt32)
{
    QT_ENTRY();
    if (!inName || !outFile || !*inName)
        return paramErr;
    std::string path(inName);
    if (path.size() >= sizeof(outFile->nativePath))
        return paramErr;
    std::memset(outFile, 0, sizeof(*outFile));
    std::memcpy(outFile->nativePath, path.c_str(), path.size() + 1);
    SetPString(outFile->name, sizeof(outFile->name), std::filesystem::path(path).filename().string());
    std::error_code ec;
    // The spec is already filled in, so with fnfErr the caller still holds the full path, for
    // instance of a file yet to be created. A folder gives fnfErr too.
    return std::filesystem::is_regular_file(path, ec) ? noErr : fnfErr;
}

namespace {
// A movie file begins with one of the top-level atoms of movie files.
bool LooksLikeMovieFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char *>(head), 8))
        return false;
    static const OSType kTopAtoms[] = {FOUR_CHAR_CODE("ftyp"), FOUR_CHAR_CODE("moov"), FOUR_CHAR_CODE("mdat"),
                                       FOUR_CHAR_CODE("wide"), FOUR_CHAR_CODE("free"), FOUR_CHAR_CODE("skip"),
                                       FOUR_CHAR_CODE("pnot")};
    // An atom starts with a 4-byte size and then its type, so the type sits at offset 4; the size
    // is not looked at.
    OSType type = ReadBE32(head + 4);
    for (OSType t : kTopAtoms)
        if (type == t)
            return true;
    return false;
}
} // namespace

OSErr FSpGetFInfo(const FSSpec *spec, FInfo *fndrInfo)
{
    QT_ENTRY();
    // The path is used as a C string below, so a terminator must lie within the array.
    if (!spec || !fndrInfo || !memchr(spec->nativePath, 0, sizeof(spec->nativePath)))
        return paramErr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(spec->nativePath, ec))
        return fnfErr;
    std::memset(fndrInfo, 0, sizeof(*fndrInfo));
    // The type comes from the file's first bytes, not from its extension.
    fndrInfo->fdType = LooksLikeMovieFile(spec->nativePath) ? FOUR_CHAR_CODE("MooV") : FOUR_CHAR_CODE("????");
    fndrInfo->fdCreator = FOUR_CHAR_CODE("????");
    return noErr;
}
