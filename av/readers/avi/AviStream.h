// One stream of an AVI file as its header list describes it: the format block, the
// stream header, its OpenDML index chunks as far as they are loaded, and its "strd"
// data. The owning file fills it and loads its indexes on demand.
#pragma once

#include <windef.h>

#include <vector>

namespace QuarnAV {

class CAviStream
{
public:
    static constexpr size_t HeaderBlockSize = 64;

    virtual ~CAviStream() = default;
    // 0 unknown, 1 audio, 2 video, 3 DV type 1.
    virtual LONG GetStreamType() const = 0;

    const BYTE* GetFormat() const { return m_format.data(); }
    DWORD GetFormatSize() const { return DWORD(m_format.size()); }
    // "strh", its stated size and the 56-byte stream header.
    const BYTE* GetHeaderBlock() const { return m_header; }
    DWORD GetHandler() const;
    DWORD GetScale() const;
    DWORD GetRate() const;
    DWORD GetLength() const;
    // The bytes of one sample (for sound, one sample of every channel); 0 when
    // samples vary in size.
    DWORD GetSampleSize() const;

    bool HasIndex() const { return m_indexPosition != 0; }
    BYTE GetIndexType() const { return m_indexType; }
    LONGLONG GetIndexPosition() const { return m_indexPosition; }
    DWORD GetIndexSize() const { return m_indexSize; }
    const std::vector<BYTE>& GetSuperIndex() const { return m_superIndex; }
    const std::vector<BYTE>& GetStandardIndex() const { return m_standardIndex; }
    LONG GetStandardIndexFirstFrame() const { return m_standardFirst; }
    const std::vector<BYTE>& GetStreamData() const { return m_strd; }

protected:
    CAviStream() = default;

private:
    friend class CAviFile;

    std::vector<BYTE> m_format;
    BYTE m_header[HeaderBlockSize] {};
    BYTE m_indexType { 0 };
    LONGLONG m_indexPosition { 0 };
    DWORD m_indexSize { 0 };
    std::vector<BYTE> m_superIndex;
    std::vector<BYTE> m_standardIndex;
    LONG m_standardFirst { 0 };
    std::vector<BYTE> m_strd;
};

} // namespace QuarnAV
