/*
 * Imports Photo CD images through a library loaded at run time. Import resolves the entry points,
 * lets the user pick an image when given an overview file, asks for resolution and colours, and
 * sets the image up accordingly. WritePhotoCdBitmap then writes it to a temporary BMP, which is
 * read back as the picture and deleted. The progress callback finds its target in a file-level
 * pointer that is set only while an import runs, so two imports must not overlap.
 */
#include "importexport/filters/PhotoCDFilter.h"

#include "importexport/FilterRegistry.h"
#include "importexport/filters/ExportBitmap.h"
#include "importexport/filters/PhotoCdFiles.h"
#include "model/base/LibraryLoader.h"
#include "model/pictures/DIBitmap.h"

#include <Common/Progress.h>
#include <objbase.h>
#include <vnfolders.h>
#include <vnpcdlib.h>

#include <afxwin.h>

#include <memory>

namespace {

// Import looks up each of these before it opens anything, and the later calls use the entries
// without a further test. An entry point newly used in Import belongs in this list too.
const char* const kEntries[] = { "PCDopen", "PCDclose", "PCDgetSize", "PCDgetFormat", "PCDgetTransform",
                                 "PCDsetTransform", "PCDsetProgress", "PCDsetFormat", "PCDsetPalette",
                                 "PCDgetBlock", "PCDgetProgress", "PCDgetAllowance", "PCDsetAllowance",
                                 "PCDloadImage", "PCDOopen", "PCDOsetSelect", "PCDOloadImage", "PCDOclose",
                                 "PCDOgetCount", "PCDOgetFriend", "PCDgetResolution", "PCDgetCount",
                                 "PCDlistResolution", "PCDsetResolution", "PCDcreatePalette", "PCDOsetResolution",
                                 "PCDfreeBitmap", "PCDOsetFormat" };

// The import's progress: a progress object, or the shared progress message.
QCProgress* g_progress = nullptr;

void ReportProgress(USHORT done, USHORT total, LPARAM)
{
    // A total of zero would divide by zero below, so such a report is dropped.
    if (total == 0)
        return;
    const int percent = int(done) * 100 / int(total);
    if (g_progress)
        g_progress->SetPos(percent);
    else if (const UINT message = CFilter::GetSharedProgressMessage())
        ::SendMessageW(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, message, WPARAM(percent), 100);
}

template <typename Entry> Entry EntryOf(CLibraryLoader& library, const char* name)
{
    return library.GetEntryAs<Entry>(name);
}

} // namespace

int CPhotoCDFilter::ExportBitmap(LPCTSTR, _IMGBITMAPHANDLE* bitmap, QCProgress*, CExportOptions*)
{
    // Nothing is exported, but the bitmap is still consumed, as in the filters that do write one.
    FreeExportBitmap(bitmap);
    return NoFilter;
}

CString CPhotoCDFilter::MakeTemporaryFile()
{
    const std::string folder = VnGetUserFolder(VnUserFolder::RuntimeDir);
    if (folder.empty())
        return CString();
    GUID guid {};
    if (FAILED(::CoCreateGuid(&guid)))
        return CString();
    CString name;
    name.Format(L"%S/pcd-%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X.bmp", folder.c_str(), (unsigned long)guid.Data1,
                guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    // CREATE_NEW fails when the name already exists, so an existing file is never taken over. The
    // empty file stays behind to hold the name until WritePhotoCdBitmap opens it again.
    HANDLE file = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return CString();
    ::CloseHandle(file);
    return name;
}

int CPhotoCDFilter::Import(LPCTSTR path, CGdiFile*& picture, INT_PTR context, LONG*)
{
    picture = nullptr;
    CLibraryLoader library;
    if (!library.Load(LibraryName()))
        return NoFilter;
    for (const char* name : kEntries)
        if (!library.GetEntry(name))
            return NoFilter;
    CString file(path ? path : L"");
    // Either kind of slash may come last. With none the result is -1, and Mid(0) below takes the
    // whole text as the file name.
    const int slash = std::max(file.ReverseFind(L'\\'), file.ReverseFind(L'/'));
    if (file.Mid(slash + 1).CompareNoCase(L"Overview.pcd") == 0) {
        CString chosen;
        if (!ChooseImage(library, file, chosen))
            return Cancelled;
        file = file.Left(slash + 1) + L"IMAGES\\" + chosen;
    }
    // The path goes to the library as it is, never through a code page.
    HPCD image = nullptr;
    if (EntryOf<PCDopen_t>(library, "PCDopen")(file, &image) != PCD_OK || !image)
        return ConversionFailed;
    // From here on the image is open, and each way out has to call this.
    auto close = EntryOf<PCDclose_t>(library, "PCDclose");
    int resolution = PCD_BASE;
    int colours = 1;
    if (!ShowOptions(library, image, resolution, colours)) {
        close(image);
        return Cancelled;
    }
    EntryOf<PCDsetAllowance_t>(library, "PCDsetAllowance")(image, 500000);
    EntryOf<PCDsetResolution_t>(library, "PCDsetResolution")(image, resolution);
    int format = PCD_FORMAT_RGB;
    // Choice 1 keeps the RGB format. Choice 3 uses the palette format like choice 2, but first has
    // the library make a palette of 16 colours and sets it on the image.
    if (colours == 2) {
        format = PCD_FORMAT_PALETTE;
    } else if (colours == 3) {
        RGBQUAD palette[16] {};
        EntryOf<PCDcreatePalette_t>(library, "PCDcreatePalette")(image, palette, 16);
        EntryOf<PCDsetPalette_t>(library, "PCDsetPalette")(image, palette, 16);
        format = PCD_FORMAT_PALETTE;
    } else if (colours == 4) {
        format = PCD_FORMAT_GREY;
    }
    EntryOf<PCDsetFormat_t>(library, "PCDsetFormat")(image, format);
    // A context of -1 is no progress object.
    g_progress = context != 0 && context != -1 ? reinterpret_cast<QCProgress*>(context) : nullptr;
    if (g_progress)
        g_progress->SetRange(0, 100, 1);
    else if (const UINT message = GetSharedProgressMessage())
        ::SendMessageW(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, message, 0, 100);
    // Installed before the bitmap is written, because WritePhotoCdBitmap reads the callback from
    // the image and reports its rows through it.
    EntryOf<PCDsetProgress_t>(library, "PCDsetProgress")(image, ReportProgress, 0);
    int result = ConversionFailed;
    const CString temporary = MakeTemporaryFile();
    if (!temporary.IsEmpty()) {
        // A null rectangle means the whole picture.
        result = WritePhotoCdBitmap(library, image, nullptr, temporary) == 0 ? Done : ConversionFailed;
        if (result == Done) {
            auto bitmap = std::make_unique<CDIBitmap>();
            if (bitmap->LoadFile(temporary))
                picture = bitmap.release();
            else
                result = ConversionFailed;
        }
    }
    if (g_progress)
        g_progress->Complete();
    // The object belongs to the caller, so the pointer must not stay behind for a later callback.
    g_progress = nullptr;
    if (!temporary.IsEmpty())
        ::DeleteFileW(temporary);
    close(image);
    return result;
}

// The filter is given its name and description before it is handed over. Its ownership leaves this
// function with release(), and the list is sorted again after the addition.
void RegisterPhotoCDFilter()
{
    auto filter = std::make_unique<CPhotoCDFilter>();
    filter->Init(CPhotoCDFilter::DisplayName(), CPhotoCDFilter::Description());
    CFilterRegistry& registry = GetFilterRegistry();
    registry.AddImportFilter(filter.release());
    registry.SortFilters();
}
