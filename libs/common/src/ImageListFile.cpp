/*
 * Keeps a numbered list of encoded images in one file: a header, then the image bytes, then a
 * table with the offset and size of each image. A file is open either for reading or for writing
 * until Close. Reading loads and checks the whole table first, so ReadImageBytes can seek straight
 * to an image. Writing appends images to a side file and holds the table in memory; Finish writes
 * the table, fills in the header and moves the result over the target. EncodeImage and DecodeImage
 * settle the picture format, and Guarded turns file exceptions into FALSE.
 */
#include "Common/ImageListFile.h"

#include <afxfile.h>
#include <windows.h>

#include <cstring>

namespace {

constexpr BYTE Magic[4] = { 'S', 'T', 'V', 'L' };
// Header bytes: magic at 0, version at 4, frame rate at 8, image count at 12 and an eight-byte
// table offset at 16. Numbers are stored low byte first.
constexpr UINT HeaderSize = 24;
constexpr UINT EntrySize = 12;

uint32_t Get32(const BYTE* p)
{
    // Each byte is widened to unsigned before its shift; 0x80 or more moved up 24 places would not
    // fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Get64(const BYTE* p)
{
    return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32;
}

void Put32(BYTE* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

void Put64(BYTE* p, uint64_t v)
{
    Put32(p, uint32_t(v));
    Put32(p + 4, uint32_t(v >> 32));
}

// Runs a file call, turning the file's exceptions into false.
template <class F>
bool Guarded(F&& call)
{
    try {
        return call();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

bool ReadExactly(CFile& file, void* buffer, UINT count)
{
    return file.Read(buffer, count) == count;
}

} // namespace

QCImageListFile::QCImageListFile() = default;

QCImageListFile::~QCImageListFile()
{
    Close();
}

BOOL QCImageListFile::ReadOpen(LPCTSTR path)
{
    if (IsOpen())
        return FALSE;
    auto file = std::make_unique<CFile>();
    if (!file->Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    m_file = std::move(file);
    m_writing = false;
    m_path = path;
    if (!Guarded([this] { return ReadIndex() != FALSE; })) {
        Discard();
        return FALSE;
    }
    return TRUE;
}

BOOL QCImageListFile::ReadIndex()
{
    BYTE header[HeaderSize];
    if (!ReadExactly(*m_file, header, HeaderSize) || std::memcmp(header, Magic, 4) != 0)
        return FALSE;
    const UINT version = Get32(header + 4);
    const UINT count = Get32(header + 12);
    const uint64_t table = Get64(header + 16);
    const uint64_t length = m_file->GetLength();
    // A newer layout is not guessed at.
    if (version == 0 || version > Version || count > MaxImageCount)
        return FALSE;
    // Dividing the room left by the entry size avoids a product that could wrap. With a length of
    // 60 and a table at 24, 36 / 12 = 3 entries fit, so a count of 4 is refused.
    if (table < HeaderSize || table > length || (length - table) / EntrySize < count)
        return FALSE;
    m_file->Seek(LONGLONG(table), CFile::begin);
    std::vector<BYTE> bytes(size_t(count) * EntrySize);
    if (count && !ReadExactly(*m_file, bytes.data(), UINT(bytes.size())))
        return FALSE;
    m_entries.clear();
    m_entries.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        // The offset is checked against the table before the size is, so table - offset cannot
        // wrap. With the table at 100, an image at 90 may hold at most 10 bytes.
        const Entry entry { Get64(&bytes[i * EntrySize]), Get32(&bytes[i * EntrySize + 8]) };
        // Each image lies between the header and the table.
        if (entry.offset < HeaderSize || entry.offset > table || entry.size > table - entry.offset
            || entry.size > MaxImageBytes)
            return FALSE;
        m_entries.push_back(entry);
    }
    m_frameRate = Get32(header + 8);
    return TRUE;
}

BOOL QCImageListFile::WriteOpen(LPCTSTR path, UINT frameRate)
{
    if (IsOpen())
        return FALSE;
    m_path = path;
    m_partPath = m_path + L".part";
    auto file = std::make_unique<CFile>();
    if (!file->Open(m_partPath, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return FALSE;
    m_file = std::move(file);
    m_writing = true;
    m_frameRate = frameRate;
    m_entries.clear();
    // A blank header holds the first 24 bytes until Finish knows the count and the table offset.
    // Lacking the magic bytes, a half-written side file is refused by ReadIndex.
    BYTE header[HeaderSize] = {};
    if (!Guarded([&] {
            m_file->Write(header, HeaderSize);
            return true;
        })) {
        Discard();
        return FALSE;
    }
    return TRUE;
}

BOOL QCImageListFile::ImageWrite(const IMGBITMAPHANDLE* bitmap)
{
    if (!IsOpen() || !m_writing || !bitmap || m_entries.size() >= MaxImageCount)
        return FALSE;
    std::vector<BYTE> bytes;
    if (!EncodeImage(bitmap, bytes) || bytes.empty() || bytes.size() > MaxImageBytes)
        return FALSE;
    return Guarded([&] {
        // The entry is added only after the write succeeds, so bytes from a failed write are not
        // listed; the next image takes its offset from wherever the file then stands.
        const uint64_t offset = m_file->GetPosition();
        m_file->Write(bytes.data(), UINT(bytes.size()));
        m_entries.push_back({ offset, uint32_t(bytes.size()) });
        return true;
    });
}

BOOL QCImageListFile::Finish()
{
    const bool written = Guarded([this] {
        const uint64_t table = m_file->GetPosition();
        std::vector<BYTE> bytes(m_entries.size() * EntrySize);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            Put64(&bytes[i * EntrySize], m_entries[i].offset);
            Put32(&bytes[i * EntrySize + 8], m_entries[i].size);
        }
        if (!bytes.empty())
            m_file->Write(bytes.data(), UINT(bytes.size()));
        BYTE header[HeaderSize];
        std::memcpy(header, Magic, 4);
        Put32(header + 4, Version);
        Put32(header + 8, m_frameRate);
        Put32(header + 12, uint32_t(m_entries.size()));
        Put64(header + 16, table);
        m_file->SeekToBegin();
        m_file->Write(header, HeaderSize);
        // Closed inside the guard and before the move, so that a failure on closing counts as a
        // failed write and the target is left alone.
        m_file->Close();
        return true;
    });
    // With no file left, the Discard that Close calls next only clears the state and deletes
    // nothing.
    m_file.reset();
    if (!written || !MoveFileExW(m_partPath, m_path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(m_partPath);
        return FALSE;
    }
    return TRUE;
}

BOOL QCImageListFile::Close()
{
    if (!IsOpen())
        return FALSE;
    BOOL result = TRUE;
    if (m_writing)
        result = Finish();
    Discard();
    return result;
}

void QCImageListFile::Discard()
{
    if (m_file) {
        Guarded([this] {
            m_file->Close();
            return true;
        });
        m_file.reset();
        if (m_writing)
            DeleteFileW(m_partPath);
    }
    m_writing = false;
    m_entries.clear();
    m_frameRate = 0;
}

BOOL QCImageListFile::ReadImageBytes(UINT index, std::vector<BYTE>& bytes)
{
    if (!IsOpen() || m_writing || index >= m_entries.size())
        return FALSE;
    const Entry& entry = m_entries[index];
    return Guarded([&] {
        m_file->Seek(LONGLONG(entry.offset), CFile::begin);
        bytes.resize(entry.size);
        return entry.size == 0 || ReadExactly(*m_file, bytes.data(), entry.size);
    });
}

BOOL QCImageListFile::ImageCreateRead(UINT index, IMGBITMAPHANDLE* bitmap)
{
    std::vector<BYTE> bytes;
    if (!bitmap || !ReadImageBytes(index, bytes))
        return FALSE;
    return DecodeImage(bytes, bitmap);
}

BOOL QCImageListFile::ImageRead(UINT index, IMGBITMAPHANDLE* bitmap)
{
    if (!bitmap)
        return FALSE;
    IMGBITMAPHANDLE image;
    ImgInitBitmapHandle(&image);
    if (!ImageCreateRead(index, &image))
        return FALSE;
    // A buffer of the same shape is refilled in place, so the caller's Data pointer stays valid.
    // Otherwise the old pixels are freed and the handle takes over the new ones, so it must be
    // initialised before the first call.
    if (bitmap->Data && bitmap->Width == image.Width && bitmap->Height == image.Height
        && bitmap->BitsPerPixel == image.BitsPerPixel && bitmap->BytesPerLine == image.BytesPerLine) {
        for (LONG y = 0; y < image.Height; ++y)
            std::memcpy(ImgGetRow(bitmap, y), ImgGetRow(&image, y), size_t(image.BytesPerLine));
        ImgFreeBitmap(&image);
        return TRUE;
    }
    ImgFreeBitmap(bitmap);
    *bitmap = image;
    return TRUE;
}
