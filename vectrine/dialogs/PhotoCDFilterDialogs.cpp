// The Photo CD filter's dialogs and image writer: the options dialog, the
// overview gallery (this version of the library reads no overview files, so
// it offers no image) and the writer of the chosen image as a BMP file.
#include "dialogs/PhotoCDOptionsDlg.h"
#include "importexport/filters/PhotoCDFilter.h"
#include "model/base/LibraryLoader.h"

#include <vnpcdlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

} // namespace

BOOL CPhotoCDFilter::ShowOptions(CLibraryLoader& library, void* image, int& resolution, int& colours)
{
    // The resolutions the image offers, the largest chosen first.
    auto count = reinterpret_cast<PCDgetCount_t>(library.GetEntry("PCDgetCount"));
    auto list = reinterpret_cast<PCDlistResolution_t>(library.GetEntry("PCDlistResolution"));
    int offered = 0;
    if (!count || !list || count(static_cast<HPCD>(image), &offered) != PCD_OK || offered <= 0)
        return FALSE;
    std::vector<CString> lines;
    for (int i = 0; i < offered; ++i) {
        LONG width = 0, height = 0;
        list(static_cast<HPCD>(image), i, &width, &height);
        CString line;
        line.Format(L"%ld x %ld", long(width), long(height));
        lines.push_back(line);
    }
    CPhotoCDOptionsDlg dialog(std::move(lines), AfxGetMainWnd());
    dialog.m_nResolution = offered - 1;
    dialog.m_nColours = 1;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    resolution = std::clamp(dialog.m_nResolution, 0, offered - 1);
    colours = dialog.m_nColours;
    return TRUE;
}

BOOL CPhotoCDFilter::ChooseImage(CLibraryLoader&, LPCTSTR, CString&)
{
    // Overviews are read by a later version of the library.
    return FALSE;
}

int CPhotoCDFilter::WriteImage(CLibraryLoader& library, void* image, LPCTSTR path)
{
    auto load = reinterpret_cast<PCDloadImage_t>(library.GetEntry("PCDloadImage"));
    auto release = reinterpret_cast<PCDfreeBitmap_t>(library.GetEntry("PCDfreeBitmap"));
    HGLOBAL dib = nullptr;
    if (!load || !release || load(static_cast<HPCD>(image), &dib) != PCD_OK || !dib)
        return ConversionFailed;
    const SIZE_T size = ::GlobalSize(dib);
    const BYTE* bytes = static_cast<const BYTE*>(::GlobalLock(dib));
    int result = ConversionFailed;
    if (bytes && size >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER header;
        std::memcpy(&header, bytes, sizeof header);
        const DWORD table = header.biBitCount <= 8 ? (header.biClrUsed ? header.biClrUsed : 1u << header.biBitCount) * 4 : 0;
        const DWORD headerBytes = header.biSize + table;
        // The file header: "BM", the file's size, the offset to the rows.
        std::vector<BYTE> file { 'B', 'M' };
        Put32(file, DWORD(14 + size));
        Put32(file, 0);
        Put32(file, 14 + headerBytes);
        file.insert(file.end(), bytes, bytes + size);
        HANDLE out = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            if (::WriteFile(out, file.data(), DWORD(file.size()), &written, nullptr) && written == file.size())
                result = Done;
            ::CloseHandle(out);
        }
    }
    if (bytes)
        ::GlobalUnlock(dib);
    release(dib);
    return result;
}
