// Reads a file at any position through shared memory-mapped views instead of file
// reads. One object per user and thread; every user of a path in the process
// shares its mapping and views.
#pragma once

#include <windef.h>

namespace QuarnAV {

class CFileMapping;
struct CMappedView;

class CMappedFile
{
public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // The reader must be closed. An empty or missing file does not open.
    bool Open(LPCWSTR path);
    void Close();
    bool IsOpen() const { return m_mapping != nullptr; }

    // False beyond the file; the reader then has no current view, and Skip, Read and
    // Tell fail until an absolute Seek succeeds.
    bool Seek(LONGLONG position);
    bool Skip(LONGLONG offset);
    // Copies from the current position on, across views; true with fewer bytes than
    // asked when the file ends first.
    bool Read(void* buffer, DWORD count, DWORD& got);
    bool Tell(LONGLONG& position) const;

    LONGLONG GetFileSize() const;
    const CFileMapping* GetMapping() const { return m_mapping; }

private:
    CFileMapping* m_mapping { nullptr };
    const CMappedView* m_view { nullptr };
    LONGLONG m_position { 0 };
};

} // namespace QuarnAV
