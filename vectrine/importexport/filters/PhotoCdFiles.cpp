/*
 * Finds the overview file of a Photo CD in the CD drives, and writes a Photo CD image or part of
 * it as a BMP file. The writer switches the image to its mirrored orientation, takes the header
 * and colour table from a picture the library makes, and then reads the pixels in bands straight
 * into file order. Orientation, format and progress callback belong to the caller's image, so they
 * are saved beforehand and put back. Success is 0, and a file that could not be completed is
 * deleted.
 */
#include "importexport/filters/PhotoCdFiles.h"

#include "Vectrine/PictureFiltersRes.h"
#include "model/base/LibraryLoader.h"
#include "model/settings/FileName.h"

#include <fileapi.h>
#include <vndrives.h>
#include <winbase.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

// The path is changed only when a disc was found; on false it keeps its old value.
bool FindPhotoCdOverview(CString& path)
{
    // The first call only asks for the length the list needs.
    const DWORD length = ::GetLogicalDriveStringsW(0, nullptr);
    std::vector<wchar_t> roots(length + 1, 0);
    if (length == 0 || ::GetLogicalDriveStringsW(DWORD(roots.size()), roots.data()) == 0)
        return false;
    CString message;
    message.LoadString(IDS_PHOTOCD_INSERT_DISC);
    // The roots stand one after another, each with its own terminator, and an empty string ends
    // the list.
    for (const wchar_t* root = roots.data(); *root; root += std::wcslen(root) + 1) {
        if (::GetDriveTypeW(root) != DRIVE_CDROM)
            continue;
        const CString candidate = CString(root) + L"PHOTO_CD\\OVERVIEW.PCD";
        if (LocateFile(candidate, nullptr, message)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

namespace PhotoCdBitmap {

template <typename Entry> Entry FilesEntry(CLibraryLoader& library, const char* name)
{
    return library.GetEntryAs<Entry>(name);
}

// While a picture is written, the library's progress goes to this, which
// tells the caller's own progress how many rows have been read.
struct WriteProgress {
    // The caller's callback and its data, kept to forward reports and to be put back after the
    // last row.
    PCDPROGRESSPROC previous { nullptr };
    LPARAM previousData { 0 };
    LONG done { 0 };
    LONG total { 0 };
};

// Ignores the library's own figures, which concern single blocks, and passes on the rows of the
// whole job. Counts above 65535 are capped to fit the callback's parameters. It is installed or
// called only when there is a previous callback, so that pointer is not tested here.
void ReportWritten(USHORT, USHORT, LPARAM data)
{
    const auto* progress = reinterpret_cast<const WriteProgress*>(data);
    progress->previous(USHORT(std::min<LONG>(progress->done, 0xFFFF)), USHORT(std::min<LONG>(progress->total, 0xFFFF)),
                       progress->previousData);
}

void Put16(BYTE* at, WORD v)
{
    at[0] = BYTE(v);
    at[1] = BYTE(v >> 8);
}

// Low byte first, as BMP files need it: 1078 (0x436) is stored as 36 04 00 00.
void Put32(BYTE* at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = BYTE(v >> (8 * i));
}

bool WriteAll(HANDLE file, const BYTE* bytes, size_t size)
{
    DWORD written = 0;
    // A short write counts as a failure, even when the call itself succeeds.
    return ::WriteFile(file, bytes, DWORD(size), &written, nullptr) && written == size;
}

// The orientation whose rows run the other way: a bitmap file's rows go
// from the bottom up.
int Mirrored(int transform)
{
    // Orientations 0 to 5 switch by flipping the mirror bit, while 6 and 7 swap with each other.
    // Any other value gives 7.
    return transform >= 0 && transform < 6 ? transform ^ PCD_TRANSFORM_MIRRORED : transform == 7 ? 6 : 7;
}

// Writes headers and pixels to an open file. The image must already be in its mirrored
// orientation, while the rectangle is still given in the unmirrored picture. Returns 0, the
// library's error code, or 5 or 12 for failures found here.
int WriteRows(CLibraryLoader& library, HPCD image, const RECT& rect, LONG pictureHeight, HANDLE file)
{
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    auto load = FilesEntry<PCDloadImage_t>(library, "PCDloadImage");
    auto release = FilesEntry<PCDfreeBitmap_t>(library, "PCDfreeBitmap");
    HGLOBAL dib = nullptr;
    // This picture serves only for its header and colour table; the pixels come from the block
    // reads further down.
    int result = load(image, &dib);
    if (result != PCD_OK || !dib)
        return result != PCD_OK ? result : 12;
    // The header and colour table of the library's picture, for the rectangle.
    std::vector<BYTE> head;
    const SIZE_T dibSize = ::GlobalSize(dib);
    if (const BYTE* bytes = static_cast<const BYTE*>(::GlobalLock(dib))) {
        BITMAPINFOHEADER info {};
        if (dibSize >= sizeof info)
            std::memcpy(&info, bytes, sizeof info);
        // Depths up to 8 have a colour table, and a count of zero in the header means the full
        // size: 256 entries at 8 bits. Deeper pictures have none.
        const size_t colours = info.biBitCount && info.biBitCount <= 8
                                   ? (info.biClrUsed ? info.biClrUsed : 1u << info.biBitCount)
                                   : 0;
        // The table's size comes from the header, so it is checked against the memory block before
        // copying. If it does not fit, the head stays empty and the function returns 12.
        if (info.biSize == sizeof info && sizeof info + colours * sizeof(RGBQUAD) <= dibSize) {
            // The first 14 bytes are the file header, filled in below. With 256 colours the head
            // takes 14 + 40 + 1024 = 1078 bytes, which is also the offset of the pixels.
            head.assign(14 + sizeof info + colours * sizeof(RGBQUAD), 0);
            std::memcpy(&head[14], bytes, head.size() - 14);
        }
        ::GlobalUnlock(dib);
    }
    release(dib);
    if (head.empty())
        return 12;
    BITMAPINFOHEADER info;
    std::memcpy(&info, &head[14], sizeof info);
    const size_t pixelBytes = info.biBitCount / 8u;
    const size_t rowBytes = size_t(width) * pixelBytes;
    // BMP rows are padded to a multiple of four bytes: 101 pixels at 24 bits take 303 bytes and
    // are stored as 304.
    const size_t fileRow = (rowBytes + 3) & ~size_t(3);
    info.biWidth = width;
    info.biHeight = height;
    info.biSizeImage = DWORD(fileRow * size_t(height));
    std::memcpy(&head[14], &info, sizeof info);
    head[0] = 'B';
    head[1] = 'M';
    Put32(&head[2], DWORD(head.size() + info.biSizeImage));
    Put16(&head[6], 0);
    Put16(&head[8], 0);
    Put32(&head[10], DWORD(head.size()));
    if (!WriteAll(file, head.data(), head.size()))
        return 5;

    LONG allowance = 0;
    FilesEntry<PCDgetAllowance_t>(library, "PCDgetAllowance")(image, &allowance);
    // As many rows as the allowance holds, but no more than the height. With 500000 bytes and rows
    // of 2304 bytes that is 217.
    LONG band = rowBytes ? std::min<LONG>(height, LONG(size_t(std::max<LONG>(allowance, 0)) / rowBytes)) : height;
    std::vector<BYTE> rows;
    // Each failed allocation halves the band. A band of zero ends the attempt, which also covers
    // an allowance smaller than one row.
    for (;; band /= 2) {
        if (band <= 0)
            return height > 0 ? 12 : 0;
        try {
            rows.resize(size_t(band) * fileRow);
            break;
        } catch (const std::bad_alloc&) {
        }
    }
    WriteProgress progress;
    auto getProgress = FilesEntry<PCDgetProgress_t>(library, "PCDgetProgress");
    auto setProgress = FilesEntry<PCDsetProgress_t>(library, "PCDsetProgress");
    getProgress(image, &progress.previous, &progress.previousData);
    // The extra 10 keep the rows alone from reaching the total: after 512 rows the caller sees 512
    // of 522.
    progress.total = height + 10;
    if (progress.previous)
        setProgress(image, ReportWritten, reinterpret_cast<LPARAM>(&progress));
    // The rectangle in the mirrored picture: its rows from the top are the
    // rectangle's from the bottom, the order the file keeps them in.
    const LONG top = pictureHeight - rect.bottom;
    auto getBlock = FilesEntry<PCDgetBlock_t>(library, "PCDgetBlock");
    result = 0;
    // The last band may be shorter: 512 rows in bands of 217 are read as 217, 217 and 78. An error
    // ends the loop instead of returning, so that the callback is still put back below.
    for (LONG y = 0; y < height && result == 0; y += band) {
        const LONG count = std::min(band, height - y);
        const RECT part { rect.left, top + y, rect.right, top + y + count };
        // Clears what the previous band left, so that the padding at the end of each row is
        // written as zeros.
        std::fill(rows.begin(), rows.end(), BYTE(0));
        const int read = getBlock(image, &part, rows.data(), LONG(fileRow));
        if (read != PCD_OK)
            result = read;
        else if (!WriteAll(file, rows.data(), size_t(count) * fileRow))
            result = 5;
        progress.done = y + count;
        if (progress.previous && result == 0)
            ReportWritten(0, 0, reinterpret_cast<LPARAM>(&progress));
    }
    // The installed data points to a local variable, so the old callback must be back before this
    // function returns.
    if (progress.previous)
        setProgress(image, progress.previous, progress.previousData);
    return result;
}

} // namespace PhotoCdBitmap

int WritePhotoCdBitmap(CLibraryLoader& library, HPCD image, const RECT* rect, LPCTSTR path)
{
    // Tested before the file is created, so a library lacking an entry leaves an existing file at
    // the path untouched.
    for (const char* name : { "PCDgetSize", "PCDgetFormat", "PCDgetTransform", "PCDsetTransform", "PCDsetFormat",
                              "PCDloadImage", "PCDfreeBitmap", "PCDgetAllowance", "PCDgetProgress", "PCDsetProgress",
                              "PCDgetBlock" })
        if (!library.GetEntry(name))
            return 2;
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    auto getSize = PhotoCdBitmap::FilesEntry<PCDgetSize_t>(library, "PCDgetSize");
    LONG width = 0, height = 0, stride = 0;
    int result = getSize(image, &width, &height, &stride);
    RECT whole { 0, 0, width, height };
    const RECT& area = rect ? *rect : whole;
    int format = 0, transform = 0;
    // Format and orientation are read before anything is changed, because the caller's image gets
    // both back after writing.
    PhotoCdBitmap::FilesEntry<PCDgetFormat_t>(library, "PCDgetFormat")(image, &format);
    PhotoCdBitmap::FilesEntry<PCDgetTransform_t>(library, "PCDgetTransform")(image, &transform);
    auto setTransform = PhotoCdBitmap::FilesEntry<PCDsetTransform_t>(library, "PCDsetTransform");
    if (result == PCD_OK) {
        setTransform(image, PhotoCdBitmap::Mirrored(transform));
        result = PhotoCdBitmap::WriteRows(library, image, area, height, file);
        setTransform(image, transform);
        PhotoCdBitmap::FilesEntry<PCDsetFormat_t>(library, "PCDsetFormat")(image, format);
    }
    ::CloseHandle(file);
    // The file is closed by now, which lets the deletion succeed although it was opened without
    // sharing.
    if (result != 0)
        ::DeleteFileW(path);
    return result;
}
