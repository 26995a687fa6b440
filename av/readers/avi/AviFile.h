// The engine's own AVI parser over the mapped file reader: the header list, every
// stream list, and the file's index (the legacy "idx1" or the OpenDML indexes),
// loaded on first use, answering how large a frame of a stream is and what its
// bytes are. Every size and offset the file gives is checked against its chunk
// and the file before it is used. One object per user and thread.
#pragma once

#include "readers/avi/AviStream.h"
#include "readers/mapped/MappedFile.h"

#include <memory>
#include <vector>

namespace QuarnAV {

class CAviFile : protected CMappedFile
{
public:
    static constexpr size_t MainHeaderSize = 64;

    CAviFile() = default;
    ~CAviFile();

    bool Open(LPCWSTR path);
    void Close();
    bool IsParsed() const { return m_parsed; }

    LONG GetStreamCount() const { return LONG(m_streams.size()); }
    // Null for a number out of range.
    CAviStream* GetStream(LONG stream) const;
    // "avih", its size and the 56-byte main header; the total frame count is the
    // OpenDML one when the file has it.
    const BYTE* GetMainHeader() const { return m_mainHeader; }
    DWORD GetTotalFrames() const;
    // True: the legacy "idx1" index; false: OpenDML.
    bool IsLegacyIndex() const { return m_legacy; }

    bool GetFrameSize(LONG stream, LONG frame, DWORD& size);
    // The frames the index holds of a stream and their bytes: what the file
    // has, whatever its headers claim. False when the index cannot be read.
    bool GetIndexedFrames(LONG stream, LONG& frames, ULONGLONG& bytes);
    // The frame's bytes, exactly its size; false when the buffer is smaller.
    bool ReadFrame(LONG stream, LONG frame, void* buffer, DWORD capacity);

private:
    struct Located {
        LONGLONG position;  // of the data
        DWORD size;
    };

    bool ReadExact(void* buffer, DWORD count);
    bool ReadChunkHeader(DWORD& code, DWORD& size);
    bool SkipChunkData(DWORD size);
    bool NextChunk(DWORD& code, DWORD& size);
    bool NextList(DWORD& type, DWORD& contents);
    // Reads a chunk's data whole, after checking that the file holds it.
    bool ReadData(std::vector<BYTE>& data, DWORD size);
    bool Fits(LONGLONG position, ULONGLONG size) const;

    bool ParseHeader();
    bool ParseStreamList();
    bool ScanTrailer(CAviStream& stream, LONGLONG end);

    bool LoadIdx1();
    bool FindIdx1Entry(LONG stream, LONG frame, const BYTE*& entry);
    bool LocateIdx1(LONG stream, LONG frame, Located& located, bool checkHeader);
    bool LoadIndexChunk(LONGLONG position, std::vector<BYTE>& chunk);
    const std::vector<BYTE>* LookUpStandardIndex(CAviStream& stream, LONG frame);
    bool LocateOpenDML(LONG stream, LONG frame, Located& located);
    bool Locate(LONG stream, LONG frame, Located& located, bool checkHeader);

    bool m_parsed { false };
    BYTE m_mainHeader[MainHeaderSize] {};
    std::vector<std::unique_ptr<CAviStream>> m_streams;
    bool m_legacy { true };
    std::vector<BYTE> m_idx1;
    bool m_idx1Loaded { false };
    LONGLONG m_idx1Position { 0 };
    DWORD m_idx1Size { 0 };
    bool m_idx1Relative { true };
    LONGLONG m_moviBase { 0 };
};

} // namespace QuarnAV
