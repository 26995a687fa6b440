// A numbered list of images with a frame rate, in one "stv" file (layout in
// libs/README.md). Opened for reading, images are read by index; opened for
// writing, images are appended and Close finishes the file, which replaces the
// one at the path only once it is complete. The coding of each image is the
// subclass's.
#pragma once

#include <afx.h>
#include <vnimaging.h>

#include <cstdint>
#include <memory>
#include <vector>

class QCImageListFile
{
public:
    static constexpr UINT Version = 1;
    // Bounds a damaged file cannot push past: images and their count.
    static constexpr UINT MaxImageBytes = 1u << 28;
    static constexpr UINT MaxImageCount = 1u << 24;

    QCImageListFile();
    virtual ~QCImageListFile();
    QCImageListFile(const QCImageListFile&) = delete;
    QCImageListFile& operator=(const QCImageListFile&) = delete;

    // Every call answers non-zero on success.
    BOOL ReadOpen(LPCTSTR path);
    BOOL WriteOpen(LPCTSTR path, UINT frameRate);
    // A list being written is finished here; one that cannot be finished leaves the
    // file at the path as it was.
    BOOL Close();
    BOOL IsOpen() const { return m_file != nullptr; }

    UINT GetFrameRate() const { return m_frameRate; }
    UINT GetImageCount() const { return UINT(m_entries.size()); }

    // Makes a new bitmap in the handle and reads the image into it.
    BOOL ImageCreateRead(UINT index, IMGBITMAPHANDLE* bitmap);
    // Reads the image into a bitmap made before; it is made again when the image's
    // size or depth differs.
    BOOL ImageRead(UINT index, IMGBITMAPHANDLE* bitmap);
    // Appends an image to a list being written.
    BOOL ImageWrite(const IMGBITMAPHANDLE* bitmap);

protected:
    virtual BOOL DecodeImage(const std::vector<BYTE>& bytes, IMGBITMAPHANDLE* bitmap) = 0;
    virtual BOOL EncodeImage(const IMGBITMAPHANDLE* bitmap, std::vector<BYTE>& bytes) = 0;

private:
    struct Entry {
        uint64_t offset;
        uint32_t size;
    };

    BOOL ReadIndex();
    BOOL ReadImageBytes(UINT index, std::vector<BYTE>& bytes);
    BOOL Finish();
    void Discard();

    std::unique_ptr<CFile> m_file;
    bool m_writing { false };
    CString m_path;
    CString m_partPath;
    UINT m_frameRate { 0 };
    std::vector<Entry> m_entries;
};
