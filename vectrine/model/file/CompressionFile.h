// A CFile over another file (a stream of the document's compound file) that
// stores what is written to it as independently compressed blocks, each
// behind a 32-byte header. A stream without such a header is read raw, every
// call going straight to the wrapped file, so that uncompressed streams load.
#pragma once

#include <afx.h>

class CCompressor;

class CCompressionFile : public CFile
{
    DECLARE_DYNAMIC(CCompressionFile)
public:
    static constexpr int kHeaderSize = 32;

    CCompressionFile(CFile* pFile, bool bOwnsFile, int nBlockSize);
    ~CCompressionFile() override;

    int GetKind() const { return m_nKind; }
    void SetKind(int nKind) { m_nKind = nKind; }
    int GetLevel() const { return m_nLevel; }
    void SetLevel(int nLevel) { m_nLevel = nLevel; }
    // Settles the layout when it is still open; true for the block layout.
    bool IsBlockLayout() const;

    ULONGLONG GetPosition() const override;
    CString GetFileName() const override;
// The dialog header's macro of the same name must not rename this override.
#pragma push_macro("GetFileTitle")
#undef GetFileTitle
    CString GetFileTitle() const override;
#pragma pop_macro("GetFileTitle")
    CString GetFilePath() const override;
    void SetFilePath(LPCTSTR lpszNewName) override;
    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    CFile* Duplicate() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetLength() const override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void Abort() override;
    void Flush() override;
    void Close() override;

private:
    enum { kReading = 0, kWriting = 1, kUndecided = 2 };
    enum { kBlocks = 0, kRaw = 1 };

    struct Header
    {
        UINT nPacked { 0 };
        UINT nUnpacked { 0 };
        int nKind { 0 };
        int nLevel { 0 };
    };

    void SettleLayout() const;
    bool IsRaw() const;
    bool ReadHeader(Header& rHeader) const;
    bool ReadBlock(const Header& rHeader);
    bool WriteBlock();
    bool GrowBuffer(ULONGLONG nNeeded);
    void FreeBuffer();
    ULONGLONG RemainingInWrapped() const;

    int m_nKind { 2 };
    int m_nLevel { 2 };
    int m_nMode { kUndecided };
    mutable int m_nLayout { kUndecided };
    CFile* m_pFile;
    bool m_bOwnsFile;
    BYTE* m_pBuffer { nullptr };
    int m_nCapacity { 0 };
    int m_nPos { 0 };
    int m_nDataLength { 0 };
    int m_nBlockSize;
    ULONGLONG m_nBlockStart { 0 };
    mutable ULONGLONG m_nTotal { 0 };
    mutable bool m_bTotalKnown { false };
    CCompressor* m_pCompressor { nullptr };
    // A block that could not be read ends the stream until the next seek.
    bool m_bStopped { false };
};
