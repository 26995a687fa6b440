/*
 * Converts metafiles through an external filter library that is loaded by name for each import or
 * export. Both directions take the same path: load the entries, open for one mode, put the file's
 * path into a request block, set the options and convert with a screen device context. The
 * metafile travels in a second block, with its handle at offset 0, four bounds at 4 to 16 and
 * units per inch at 20. The handle that the library opens is freed here after success and failure
 * alike.
 */
#include "importexport/filters/FilterInso.h"

#include "importexport/filters/ExportBitmap.h"
#include "model/base/LibraryLoader.h"
#include "model/pictures/Metafile.h"

#include <afxwin.h>

#include <cstring>
#include <memory>

namespace {

// The library's entries: open (mode, text, out handle, flags), convert
// (device context, request, answer), setup dialog (window, handle), and the
// option setter by name (handle, option, value).
using OpenEntry = int (*)(int, const char*, HGLOBAL*, int);
using ConvertEntry = int (*)(HGLOBAL, HDC, BYTE*, BYTE*);
using SetupEntry = int (*)(HWND, HGLOBAL);
using EscapeEntry = int (*)(HGLOBAL, int, int);

constexpr int kCancelledByLibrary = 5355;
constexpr int kOpenForImport = 2;
constexpr int kOpenForExport = 4;

// Writes the lowest byte first: 0x12345678 is stored as 78 56 34 12. The shift works on an
// unsigned value, so negative bounds keep their bit pattern.
void PutLong(BYTE* at, LONG value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = BYTE(DWORD(value) >> (8 * i));
}

LONG GetLong(const BYTE* at)
{
    return LONG(DWORD(at[0]) | DWORD(at[1]) << 8 | DWORD(at[2]) << 16 | DWORD(at[3]) << 24);
}

struct Libraries {
    CLibraryLoader support;
    CLibraryLoader filter;
    OpenEntry open { nullptr };
    ConvertEntry convert { nullptr };
    SetupEntry setup { nullptr };
    EscapeEntry escape { nullptr };
};

// Loads both libraries; false when the filter library is not a bare name or
// does not load with its entries.
bool Load(const CString& library, Libraries& libs)
{
    if (!CFilterInso::IsBareLibraryName(library))
        return false;
    // The support library is loaded first and its result is not tested; the filter library and its
    // entries decide the outcome.
    libs.support.Load(CFilterInso::SupportLibrary());
    if (!libs.filter.Load(library))
        return false;
    libs.open = libs.filter.GetEntryAs<OpenEntry>(1);
    libs.convert = libs.filter.GetEntryAs<ConvertEntry>(2);
    libs.setup = libs.filter.GetEntryAs<SetupEntry>(3);
    libs.escape = libs.filter.GetEntryAs<EscapeEntry>("EscapeSetup");
    // Open and convert are required. Setup and escape may be null, so callers test them before
    // use.
    return libs.open && libs.convert;
}

HWND MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

} // namespace

bool CFilterInso::IsBareLibraryName(LPCTSTR name)
{
    if (!name || !*name)
        return false;
    const CString text(name);
    // A separator or a drive colon would make the name a path. The last test also refuses two dots
    // inside a name, such as "a..b".
    if (text.FindOneOf(L"\\/:") >= 0 || text == L"." || text == L"..")
        return false;
    return text.Find(L"..") < 0;
}

bool CFilterInso::PutPath(LPCTSTR path, BYTE (&request)[RequestBytes])
{
    if (!path)
        return false;
    BOOL lossy = FALSE;
    const int wide = int(wcslen(path));
    // The first call only measures. The result must leave room for a terminating zero, and a path
    // with characters the ANSI code page cannot hold is refused, as it would name another file.
    // The call gives 0 for an empty path too, so 0 counts as a failure only when there was text.
    const int needed = ::WideCharToMultiByte(CP_ACP, 0, path, wide, nullptr, 0, nullptr, &lossy);
    if (lossy || needed < 0 || needed + 1 > PathBytes || (wide > 0 && needed == 0))
        return false;
    char* out = reinterpret_cast<char*>(request + PathOffset);
    // With an explicit length the conversion writes no terminator; the zeroed field and the limit
    // of PathBytes - 1 supply it.
    std::memset(out, 0, PathBytes);
    if (wide > 0 && ::WideCharToMultiByte(CP_ACP, 0, path, wide, out, PathBytes - 1, nullptr, &lossy) != needed)
        return false;
    return !lossy;
}

int CFilterInso::Import(LPCTSTR path, CGdiFile*& picture, INT_PTR context, LONG* options)
{
    picture = nullptr;
    Libraries libs;
    if (!Load(m_library, libs))
        return NoFilter;
    HGLOBAL handle = nullptr;
    // Success is the requested mode handed back. A handle may have been set even when another
    // value returns, so it is freed here as well.
    if (libs.open(kOpenForImport, "", &handle, 0) != kOpenForImport) {
        if (handle)
            ::GlobalFree(handle);
        return NoFilter;
    }
    BYTE request[RequestBytes] = {};
    BYTE answer[AnswerBytes] = {};
    int result = Done;
    if (!PutPath(path, request)) {
        result = ConversionFailed;
    } else {
        // Setup runs when the caller's options are not 0 and the library has that entry; otherwise
        // a fixed option is set by name, if possible.
        if (options && *options && libs.setup)
            libs.setup(MainWindow(), handle);
        else if (libs.escape)
            libs.escape(handle, 1, 101);
        if (libs.escape)
            libs.escape(handle, 27, context != -1 ? 1 : 0);
        HDC screen = ::GetDC(nullptr);
        // Zero means success. The cancel code is kept apart from other errors, so that the caller
        // can tell a cancelled import from a failed one.
        const int error = libs.convert(handle, screen, request, answer);
        ::ReleaseDC(nullptr, screen);
        if (error)
            result = error == kCancelledByLibrary ? Cancelled : ConversionFailed;
    }
    if (handle)
        ::GlobalFree(handle);
    if (result != Done)
        return result;
    // The answer: the metafile's handle (handle values fit 32 bits, and a
    // stale or made-up one is refused), its bounds, its units per inch.
    HMETAFILE metafile = nullptr;
    // Four bytes are copied at most; where handles are wider, the upper half stays zero from the
    // null above.
    std::memcpy(&metafile, answer, std::min(sizeof metafile, size_t(4)));
    const RECT bounds { GetLong(answer + 4), GetLong(answer + 8), GetLong(answer + 12), GetLong(answer + 16) };
    auto made = std::make_unique<CMetafile>();
    // The picture is handed out after Attach has accepted the handle; until then the smart pointer
    // destroys it on failure.
    if (!metafile || !made->Attach(metafile, &bounds, int(GetLong(answer + 20))))
        return ConversionFailed;
    picture = made.release();
    return Done;
}

int CFilterInso::ExportBitmap(LPCTSTR, _IMGBITMAPHANDLE* bitmap, QCProgress*, CExportOptions*)
{
    FreeExportBitmap(bitmap);
    return NoFilter;
}

int CFilterInso::ExportPicture(LPCTSTR path, CGdiFile* picture, QCProgress*, CExportOptions* options)
{
    Libraries libs;
    if (!Load(m_library, libs))
        return NoFilter;
    HGLOBAL handle = nullptr;
    if (libs.open(kOpenForExport, "", &handle, 0) != kOpenForExport) {
        if (handle)
            ::GlobalFree(handle);
        return NoFilter;
    }
    BYTE request[RequestBytes] = {};
    BYTE record[AnswerBytes] = {};
    // The cast gives null for a null picture and for other kinds of picture, so one test below
    // covers both.
    auto* metafile = dynamic_cast<CMetafile*>(picture);
    int result = Done;
    if (!PutPath(path, request) || !metafile || !metafile->GetHandle()) {
        result = ConversionFailed;
    } else {
        // The export options' first field, the bit depth, is never 0.
        if (options && libs.setup)
            libs.setup(MainWindow(), handle);
        const HMETAFILE h = metafile->GetHandle();
        // The record has the layout that Import reads from the answer, here filled in before the
        // call as the library's input.
        std::memcpy(record, &h, std::min(sizeof h, size_t(4)));
        const CRect& bounds = metafile->GetBounds();
        PutLong(record + 4, bounds.left), PutLong(record + 8, bounds.top);
        PutLong(record + 12, bounds.right), PutLong(record + 16, bounds.bottom);
        PutLong(record + 20, metafile->GetUnitsPerInch());
        if (libs.escape)
            libs.escape(handle, 27, 1);
        HDC screen = ::GetDC(nullptr);
        const int error = libs.convert(handle, screen, request, record);
        ::ReleaseDC(nullptr, screen);
        // Errors are sorted as in Import, and the handle is freed below in each case.
        if (error)
            result = error == kCancelledByLibrary ? Cancelled : ConversionFailed;
    }
    if (handle)
        ::GlobalFree(handle);
    return result;
}
