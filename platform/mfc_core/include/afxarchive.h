// CArchive: a buffered binary stream over a CFile, in the classic archive
// form. Every value goes field by field, little-endian, with the widths of
// the 32-bit Windows program (int, LONG, DWORD 32 bits; wchar_t 16 bits as a
// UTF-16 unit); objects and classes share one map of indexes starting at 1.
//
// Reading checks everything against the data: a damaged or truncated archive
// raises CArchiveException (endOfFile, badIndex, badClass, badSchema,
// genericException), never crashes nor allocates beyond what the file holds.
#pragma once
#include "afxobject.h"
#include "afxstr.h"
#include <type_traits>

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // nBufSize is the buffer size in bytes; lpBuf an optional buffer of that
    // size owned by the caller.
    CArchive(CFile *pFile, UINT nMode, int nBufSize = 4096, void *lpBuf = nullptr);
    ~CArchive();
    CArchive(const CArchive &) = delete;
    CArchive &operator=(const CArchive &) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
    CFile *GetFile() const { return m_pFile; }

    // The schema of the object being read, as stored in the archive; returns
    // it once, then (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Raw bytes. Read returns how many it got (fewer at the end).
    UINT Read(void *lpBuf, UINT nMax);
    void EnsureRead(void *lpBuf, UINT nCount);
    void Write(const void *lpBuf, UINT nMax);

    // Text lines as UTF-16 units; ReadString drops the line end and returns
    // FALSE at the end of the data.
    void WriteString(LPCTSTR lpsz);
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    BOOL ReadString(CString &rString);

    void Flush();
    void Close();
    void Abort();

    // Objects and classes.
    CObject *ReadObject(const CRuntimeClass *pClassRefRequested);
    void WriteObject(const CObject *pOb);
    void MapObject(const CObject *pOb);
    // Whether the object is one this archive made while loading that no
    // reference in the data has named again and the program did not map
    // itself: a reader that does not keep such an object may delete it;
    // any other may be held elsewhere.
    BOOL IsUnsharedRead(const CObject *pOb) const;
    void WriteClass(const CRuntimeClass *pClassRef);
    CRuntimeClass *ReadClass(const CRuntimeClass *pClassRefRequested = nullptr, UINT *pSchema = nullptr,
                             DWORD *pObTag = nullptr);
    void SerializeClass(const CRuntimeClass *pClassRef);
    // Which classes a load may make: a class the test refuses is badClass
    // when its name is read, before any object of it is made. Data from
    // outside the program (the clipboard, a drag) names only what the reader
    // accepts. Without a test every serial class is made.
    using ClassFilter = BOOL (*)(const CRuntimeClass *pClassRef);
    void SetClassFilter(ClassFilter pfnFilter) { m_pfnClassFilter = pfnFilter; }
    void SetStoreParams(UINT nHashSize = 2053, UINT nBlockSize = 128);
    void SetLoadParams(UINT nGrowBy = 1024);

    // Element counts of collections: WORD, or WORD 0xFFFF and a DWORD. A count
    // read is never more than the bytes left in the file.
    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR dwCount);
    // At most this many bytes are left to read (the buffer and the rest of
    // the file); ~0 when the file cannot tell.
    ULONGLONG GetAvailableBound() const;

    // Values.
    CArchive &operator<<(BYTE by) { return PutLE(by); }
    CArchive &operator<<(char ch) { return PutLE(static_cast<BYTE>(ch)); }
    CArchive &operator<<(signed char ch) { return PutLE(static_cast<BYTE>(ch)); }
    CArchive &operator<<(bool b) { return PutLE(static_cast<BYTE>(b ? 1 : 0)); }
    CArchive &operator<<(WORD w) { return PutLE(w); }
    CArchive &operator<<(short s) { return PutLE(static_cast<WORD>(s)); }
    CArchive &operator<<(wchar_t ch) { return PutLE(static_cast<WORD>(ch)); }
    CArchive &operator<<(char16_t ch) { return PutLE(static_cast<WORD>(ch)); }
    CArchive &operator<<(int i) { return PutLE(static_cast<DWORD>(i)); }
    CArchive &operator<<(unsigned u) { return PutLE(static_cast<DWORD>(u)); }
    CArchive &operator<<(LONGLONG ll) { return PutLE(static_cast<ULONGLONG>(ll)); }
    CArchive &operator<<(ULONGLONG ull) { return PutLE(ull); }
    CArchive &operator<<(float f);
    CArchive &operator<<(double d);
    // The one of long / long long that is not LONGLONG: a Windows long is 32
    // bits, a long long 64.
    template <typename T>
        requires((std::is_same_v<T, long> || std::is_same_v<T, unsigned long> || std::is_same_v<T, long long> ||
                  std::is_same_v<T, unsigned long long>) &&
                 !std::is_same_v<T, LONGLONG> && !std::is_same_v<T, ULONGLONG>)
    CArchive &operator<<(T v)
    {
        if constexpr (std::is_same_v<T, long> || std::is_same_v<T, unsigned long>)
            return PutLE(static_cast<DWORD>(v));
        else
            return PutLE(static_cast<ULONGLONG>(v));
    }
    CArchive &operator<<(SIZE size) { return *this << size.cx << size.cy; }
    CArchive &operator<<(POINT point) { return *this << point.x << point.y; }
    CArchive &operator<<(const RECT &rect) { return *this << rect.left << rect.top << rect.right << rect.bottom; }
    // Text written straight from a literal goes in the string form.
    CArchive &operator<<(LPCWSTR lpsz);
    CArchive &operator<<(LPCSTR lpsz);

    CArchive &operator>>(BYTE &by) { return GetLE(by); }
    CArchive &operator>>(char &ch) { return GetAs<BYTE>(ch); }
    CArchive &operator>>(signed char &ch) { return GetAs<BYTE>(ch); }
    CArchive &operator>>(bool &b);
    CArchive &operator>>(WORD &w) { return GetLE(w); }
    CArchive &operator>>(short &s) { return GetAs<WORD>(s); }
    CArchive &operator>>(wchar_t &ch) { return GetAs<WORD>(ch); }
    CArchive &operator>>(char16_t &ch) { return GetAs<WORD>(ch); }
    CArchive &operator>>(int &i) { return GetAs<DWORD>(i); }
    CArchive &operator>>(unsigned &u) { return GetLE(u); }
    CArchive &operator>>(LONGLONG &ll) { return GetAs<ULONGLONG>(ll); }
    CArchive &operator>>(ULONGLONG &ull) { return GetLE(ull); }
    CArchive &operator>>(float &f);
    CArchive &operator>>(double &d);
    template <typename T>
        requires((std::is_same_v<T, long> || std::is_same_v<T, unsigned long> || std::is_same_v<T, long long> ||
                  std::is_same_v<T, unsigned long long>) &&
                 !std::is_same_v<T, LONGLONG> && !std::is_same_v<T, ULONGLONG>)
    CArchive &operator>>(T &v)
    {
        if constexpr (std::is_same_v<T, long>)
            return GetAs<DWORD, LONG>(v);
        else if constexpr (std::is_same_v<T, unsigned long>)
            return GetAs<DWORD>(v);
        else
            return GetAs<ULONGLONG>(v);
    }
    CArchive &operator>>(SIZE &size) { return *this >> size.cx >> size.cy; }
    CArchive &operator>>(POINT &point) { return *this >> point.x >> point.y; }
    CArchive &operator>>(RECT &rect) { return *this >> rect.left >> rect.top >> rect.right >> rect.bottom; }

    CDocument *m_pDocument = nullptr;
    CString m_strFileName;

    // Tags of the classic form.
    static constexpr WORD wNullTag = 0;
    static constexpr WORD wNewClassTag = 0xFFFF;
    static constexpr WORD wClassTag = 0x8000;
    static constexpr DWORD dwBigClassTag = 0x80000000;
    static constexpr WORD wBigObjectTag = 0x7FFF;
    static constexpr DWORD nMaxMapCount = 0x3FFFFFFE;

private:
    struct Maps;
    friend class CObject;

    // An object being destroyed leaves the load maps of this thread's
    // archives: a later reference to its index is damage, never the dead
    // object.
    static void ForgetDestroyedObject(const CObject *pOb) noexcept;

    UINT m_nMode;
    CFile *m_pFile;
    BYTE *m_lpBufStart = nullptr;
    BYTE *m_lpBufCur = nullptr;
    BYTE *m_lpBufMax = nullptr;
    UINT m_nBufSize;
    bool m_bUserBuf;
    bool m_bEndOfFile = false;  // the file gave no more bytes
    UINT m_nObjectSchema = static_cast<UINT>(-1);
    Maps *m_pMaps = nullptr;  // made on first use
    ClassFilter m_pfnClassFilter = nullptr;

    template <typename T> CArchive &PutLE(T v)
    {
        if (!IsStoring()) ThrowReadOnly();
        if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < sizeof(T)) FlushBuffer();
        for (size_t i = 0; i < sizeof(T); ++i) *m_lpBufCur++ = static_cast<BYTE>(v >> (8 * i));
        return *this;
    }
    template <typename T> CArchive &GetLE(T &v)
    {
        if (!IsLoading()) ThrowWriteOnly();
        if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < sizeof(T)) FillBuffer(sizeof(T));
        T r = 0;
        for (size_t i = 0; i < sizeof(T); ++i) r |= static_cast<T>(static_cast<T>(*m_lpBufCur++) << (8 * i));
        v = r;
        return *this;
    }
    template <typename Stored, typename Via = Stored, typename T> CArchive &GetAs(T &v)
    {
        Stored s;
        GetLE(s);
        v = static_cast<T>(static_cast<Via>(s));
        return *this;
    }

    Maps &GetMaps();
    void CheckCount();
    [[noreturn]] void ThrowReadOnly() const;
    [[noreturn]] void ThrowWriteOnly() const;
    [[noreturn]] void Throw(int cause) const;
    void FillBuffer(UINT nBytesNeeded);
    void FlushBuffer();

    friend CArchive &AFXAPI operator<<(CArchive &ar, const CStringW &str);
    friend CArchive &AFXAPI operator<<(CArchive &ar, const CStringA &str);
    friend CArchive &AFXAPI operator>>(CArchive &ar, CStringW &str);
    friend CArchive &AFXAPI operator>>(CArchive &ar, CStringA &str);
};

CArchive &AFXAPI operator<<(CArchive &ar, const CObject *pOb);
CArchive &AFXAPI operator>>(CArchive &ar, CObject *&pOb);
CArchive &AFXAPI operator>>(CArchive &ar, const CObject *&pOb);

// A wide string goes with the Unicode marker (BYTE 0xFF, WORD 0xFFFE) and its
// UTF-16 units, an 8-bit one as bytes; either reads into either type.
CArchive &AFXAPI operator<<(CArchive &ar, const CStringW &str);
CArchive &AFXAPI operator<<(CArchive &ar, const CStringA &str);
CArchive &AFXAPI operator>>(CArchive &ar, CStringW &str);
CArchive &AFXAPI operator>>(CArchive &ar, CStringA &str);
