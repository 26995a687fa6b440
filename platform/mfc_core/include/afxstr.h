// CString: the wide string (CStringW, the Unicode build's CString) and the
// 8-bit string (CStringA, Windows-1252 for the ANSI code page). One template,
// instantiated for both in the library. The text lives in a reference-counted
// buffer that is copied on write, so a CString is one pointer wide and copying
// one costs an increment.
//
// CString's own printf-style members take CString arguments as their text;
// any other variadic function (swprintf and the like) needs (LPCTSTR)str,
// since a CString object is not a plain pointer to its text here.
#pragma once
#include "afxdef.h"
#include <cstdarg>
#include <type_traits>
#if __has_include(<bits/functional_hash.h>)
#include <bits/functional_hash.h>  // std::hash without the rest of <functional>
#else
#include <functional>
#endif

// Header of a string buffer; the characters and their terminator follow it.
struct CStringData {
    int nRefs;               // atomic; < 0 while the buffer is locked
    int nDataLength;         // characters, without the terminator
    int nAllocLength;        // 0 only for the shared empty string
    void *data() { return this + 1; }
    const void *data() const { return this + 1; }
};

template <typename T> struct CNilStringData {
    CStringData header;
    T terminator[2];
};
extern constinit CNilStringData<wchar_t> g_afxNilStringW;
extern constinit CNilStringData<char> g_afxNilStringA;


// An argument of a printf-style call as the callee reads it: strings as
// their text pointer, anything else as it is.
template <typename T> inline const T &AfxFormatArg(const T &value) { return value; }
template <typename C> inline const C *AfxFormatArg(const CStringT<C> &str) { return str.GetString(); }

template <typename BaseType>
class CStringT {
public:
    typedef BaseType XCHAR;
    typedef BaseType *PXSTR;
    typedef const BaseType *PCXSTR;
    // The character type of the other instantiation.
    typedef std::conditional_t<sizeof(BaseType) == 1, wchar_t, char> YCHAR;
    typedef YCHAR *PYSTR;
    typedef const YCHAR *PCYSTR;

    CStringT() noexcept : m_pszData(NilData()) {}
    CStringT(const CStringT &strSrc) : m_pszData(CloneData(strSrc.GetData())) {}
    CStringT(CStringT &&strSrc) noexcept : m_pszData(strSrc.m_pszData) { strSrc.m_pszData = NilData(); }
    CStringT(PCXSTR pszSrc);
    CStringT(PCYSTR pszSrc);
    CStringT(const unsigned char *pszSrc);
    CStringT(PCXSTR pch, int nLength);
    CStringT(PCYSTR pch, int nLength);
    explicit CStringT(XCHAR ch, int nRepeat = 1);
    explicit CStringT(YCHAR ch, int nRepeat = 1);
    CStringT(const CStringT<YCHAR> &strSrc);
    ~CStringT() noexcept { Release(GetData()); }

    CStringT &operator=(const CStringT &strSrc);
    CStringT &operator=(CStringT &&strSrc) noexcept;
    CStringT &operator=(PCXSTR pszSrc);
    CStringT &operator=(PCYSTR pszSrc);
    CStringT &operator=(const unsigned char *pszSrc);
    CStringT &operator=(XCHAR ch);
    CStringT &operator=(YCHAR ch);
    CStringT &operator=(const CStringT<YCHAR> &strSrc);

    CStringT &operator+=(const CStringT &str) { Append(str.GetString(), str.GetLength()); return *this; }
    CStringT &operator+=(PCXSTR psz) { Append(psz); return *this; }
    CStringT &operator+=(PCYSTR psz);
    CStringT &operator+=(XCHAR ch) { AppendChar(ch); return *this; }
    CStringT &operator+=(YCHAR ch);

    // Length and access.
    int GetLength() const noexcept { return GetData()->nDataLength; }
    int GetAllocLength() const noexcept { return GetData()->nAllocLength; }
    bool IsEmpty() const noexcept { return GetData()->nDataLength == 0; }
    void Empty() noexcept;
    XCHAR GetAt(int iChar) const { return m_pszData[CheckIndex(iChar)]; }
    void SetAt(int iChar, XCHAR ch);
    XCHAR operator[](int iChar) const { return m_pszData[CheckIndex(iChar)]; }
    operator PCXSTR() const noexcept { return m_pszData; }
    PCXSTR GetString() const noexcept { return m_pszData; }

    // Direct buffer access: write into the buffer, then ReleaseBuffer with
    // the new length (-1: up to the terminator).
    PXSTR GetBuffer();
    PXSTR GetBuffer(int nMinBufferLength);
    PXSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength);
    PXSTR LockBuffer();
    void UnlockBuffer() noexcept;
    void Preallocate(int nLength);
    void FreeExtra();
    void Truncate(int nNewLength);

    // Building.
    void SetString(PCXSTR pszSrc);
    void SetString(PCXSTR pszSrc, int nLength);
    void Append(PCXSTR pszSrc);
    void Append(PCXSTR pszSrc, int nLength);
    void Append(const CStringT &strSrc) { Append(strSrc.GetString(), strSrc.GetLength()); }
    void AppendChar(XCHAR ch);
    int Insert(int iIndex, PCXSTR psz);
    int Insert(int iIndex, XCHAR ch);
    int Delete(int iIndex, int nCount = 1);
    int Replace(XCHAR chOld, XCHAR chNew);
    int Replace(PCXSTR pszOld, PCXSTR pszNew);
    int Remove(XCHAR chRemove);

    // Comparison.
    int Compare(PCXSTR psz) const;
    int CompareNoCase(PCXSTR psz) const;
    int Collate(PCXSTR psz) const;
    int CollateNoCase(PCXSTR psz) const;

    // Searching.
    int Find(XCHAR ch, int iStart = 0) const noexcept;
    int Find(PCXSTR pszSub, int iStart = 0) const noexcept;
    int FindOneOf(PCXSTR pszCharSet) const noexcept;
    int ReverseFind(XCHAR ch) const noexcept;

    // Pieces.
    CStringT Mid(int iFirst) const;
    CStringT Mid(int iFirst, int nCount) const;
    CStringT Left(int nCount) const;
    CStringT Right(int nCount) const;
    CStringT SpanIncluding(PCXSTR pszCharSet) const;
    CStringT SpanExcluding(PCXSTR pszCharSet) const;
    CStringT Tokenize(PCXSTR pszTokens, int &iStart) const;

    // Case, order and white space.
    CStringT &MakeUpper();
    CStringT &MakeLower();
    CStringT &MakeReverse();
    CStringT &Trim();
    CStringT &Trim(XCHAR chTarget);
    CStringT &Trim(PCXSTR pszTargets);
    CStringT &TrimLeft();
    CStringT &TrimLeft(XCHAR chTarget);
    CStringT &TrimLeft(PCXSTR pszTargets);
    CStringT &TrimRight();
    CStringT &TrimRight(XCHAR chTarget);
    CStringT &TrimRight(PCXSTR pszTargets);

    // Formatting, with the printf forms of the original run time: in a wide
    // string %s is wide text and %S 8-bit text (the other way round in an
    // 8-bit string); 'l' is 32 bits; I64, I32 and I size prefixes. A CString
    // argument goes as its text, as with the original's one-pointer CString.
    template <typename... Args> void Format(PCXSTR pszFormat, const Args &...args)
    {
        FormatVarArgs(pszFormat, AfxFormatArg(args)...);
    }
    template <typename... Args> void Format(UINT nFormatID, const Args &...args)
    {
        FormatIdVarArgs(nFormatID, AfxFormatArg(args)...);
    }
    template <typename... Args> void AppendFormat(PCXSTR pszFormat, const Args &...args)
    {
        AppendFormatVarArgs(pszFormat, AfxFormatArg(args)...);
    }
    template <typename... Args> void AppendFormat(UINT nFormatID, const Args &...args)
    {
        AppendFormatIdVarArgs(nFormatID, AfxFormatArg(args)...);
    }
    void FormatV(PCXSTR pszFormat, va_list args);
    void AppendFormatV(PCXSTR pszFormat, va_list args);
    // %1 ... %99 inserts, each with an optional !printf-form! (default !s!).
    template <typename... Args> void FormatMessage(PCXSTR pszFormat, const Args &...args)
    {
        FormatMessageVarArgs(pszFormat, AfxFormatArg(args)...);
    }
    template <typename... Args> void FormatMessage(UINT nFormatID, const Args &...args)
    {
        FormatMessageIdVarArgs(nFormatID, AfxFormatArg(args)...);
    }
    void FormatMessageV(PCXSTR pszFormat, va_list *pArgList);

    // The C variadic forms behind the above.
    void AFX_CDECL FormatVarArgs(PCXSTR pszFormat, ...);
    void AFX_CDECL FormatIdVarArgs(UINT nFormatID, ...);
    void AFX_CDECL AppendFormatVarArgs(PCXSTR pszFormat, ...);
    void AFX_CDECL AppendFormatIdVarArgs(UINT nFormatID, ...);
    void AFX_CDECL FormatMessageVarArgs(PCXSTR pszFormat, ...);
    void AFX_CDECL FormatMessageIdVarArgs(UINT nFormatID, ...);

    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    // Non-members, found through the string.
    friend CStringT operator+(const CStringT &str1, const CStringT &str2) { return Concat(str1.GetString(), str1.GetLength(), str2.GetString(), str2.GetLength()); }
    friend CStringT operator+(const CStringT &str1, PCXSTR psz2) { return Concat(str1.GetString(), str1.GetLength(), psz2, StringLength(psz2)); }
    friend CStringT operator+(PCXSTR psz1, const CStringT &str2) { return Concat(psz1, StringLength(psz1), str2.GetString(), str2.GetLength()); }
    friend CStringT operator+(const CStringT &str1, XCHAR ch2) { return Concat(str1.GetString(), str1.GetLength(), &ch2, 1); }
    friend CStringT operator+(XCHAR ch1, const CStringT &str2) { return Concat(&ch1, 1, str2.GetString(), str2.GetLength()); }
    friend CStringT operator+(const CStringT &str1, YCHAR ch2) { return str1 + CStringT(ch2); }
    friend CStringT operator+(YCHAR ch1, const CStringT &str2) { return CStringT(ch1) + str2; }

    friend bool operator==(const CStringT &a, const CStringT &b) noexcept { return a.GetLength() == b.GetLength() && a.Compare(b.GetString()) == 0; }
    friend bool operator==(const CStringT &a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT &b) { return b.Compare(a) == 0; }
    friend bool operator==(const CStringT &a, XCHAR b) { return a.GetLength() == 1 && a.m_pszData[0] == b; }
    friend bool operator==(XCHAR a, const CStringT &b) { return b.GetLength() == 1 && b.m_pszData[0] == a; }
    friend bool operator!=(const CStringT &a, const CStringT &b) noexcept { return !(a == b); }
    friend bool operator!=(const CStringT &a, PCXSTR b) { return a.Compare(b) != 0; }
    friend bool operator!=(PCXSTR a, const CStringT &b) { return b.Compare(a) != 0; }
    friend bool operator!=(const CStringT &a, XCHAR b) { return !(a == b); }
    friend bool operator!=(XCHAR a, const CStringT &b) { return !(b == a); }
    friend bool operator<(const CStringT &a, const CStringT &b) { return a.Compare(b.GetString()) < 0; }
    friend bool operator<(const CStringT &a, PCXSTR b) { return a.Compare(b) < 0; }
    friend bool operator<(PCXSTR a, const CStringT &b) { return b.Compare(a) > 0; }
    friend bool operator>(const CStringT &a, const CStringT &b) { return a.Compare(b.GetString()) > 0; }
    friend bool operator>(const CStringT &a, PCXSTR b) { return a.Compare(b) > 0; }
    friend bool operator>(PCXSTR a, const CStringT &b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CStringT &a, const CStringT &b) { return a.Compare(b.GetString()) <= 0; }
    friend bool operator<=(const CStringT &a, PCXSTR b) { return a.Compare(b) <= 0; }
    friend bool operator<=(PCXSTR a, const CStringT &b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CStringT &a, const CStringT &b) { return a.Compare(b.GetString()) >= 0; }
    friend bool operator>=(const CStringT &a, PCXSTR b) { return a.Compare(b) >= 0; }
    friend bool operator>=(PCXSTR a, const CStringT &b) { return b.Compare(a) <= 0; }

    static int StringLength(PCXSTR psz) noexcept;

private:
    PXSTR m_pszData;

    CStringData *GetData() const noexcept { return reinterpret_cast<CStringData *>(m_pszData) - 1; }
    static PXSTR NilData() noexcept;
    static PXSTR CloneData(CStringData *pData);
    static void Release(CStringData *pData) noexcept;
    static CStringT Concat(PCXSTR p1, int n1, PCXSTR p2, int n2);
    int CheckIndex(int iChar) const;
    PXSTR PrepareWrite(int nLength);
    void Reallocate(int nLength);
    void SetLength(int nLength);
    void Fork(int nLength);
};

template <> inline wchar_t *CStringT<wchar_t>::NilData() noexcept { return g_afxNilStringW.terminator; }
template <> inline char *CStringT<char>::NilData() noexcept { return g_afxNilStringA.terminator; }

template <typename BaseType>
inline typename CStringT<BaseType>::PXSTR CStringT<BaseType>::CloneData(CStringData *pData)
{
    // A locked buffer (one whose GetBuffer pointer is held) is never shared.
    if (pData->nAllocLength == 0) return NilData();
    if (__atomic_load_n(&pData->nRefs, __ATOMIC_RELAXED) < 0) {
        CStringT copy(static_cast<PCXSTR>(pData->data()), pData->nDataLength);
        PXSTR p = copy.m_pszData;
        copy.m_pszData = NilData();
        return p;
    }
    __atomic_fetch_add(&pData->nRefs, 1, __ATOMIC_RELAXED);
    return static_cast<PXSTR>(pData->data());
}

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
typedef CStringW CString;

// FNV-1a over the characters.
template <typename T>
struct std::hash<CStringT<T>> {
    size_t operator()(const CStringT<T> &s) const noexcept
    {
        size_t h = 14695981039346656037ULL;
        const T *p = s.GetString();
        for (int i = 0, n = s.GetLength(); i < n; ++i) {
            h ^= static_cast<size_t>(static_cast<std::make_unsigned_t<T>>(p[i]));
            h *= 1099511628211ULL;
        }
        return h;
    }
};

#ifdef VN_DEBUG
template <typename... Args> void AfxTrace(const wchar_t *lpszFormat, const Args &...args)
{
    AfxTraceVarArgs(lpszFormat, AfxFormatArg(args)...);
}
#endif

// The n-th piece of a string separated by chSep; FALSE past the last one.
BOOL AFXAPI AfxExtractSubString(CString &rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep = L'\n');
// Loads a format string and puts the texts in for %1 (and %2).
void AFXAPI AfxFormatString1(CString &rString, UINT nIDS, LPCTSTR lpsz1);
void AFXAPI AfxFormatString2(CString &rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);
void AFXAPI AfxFormatStrings(CString &rString, UINT nIDS, LPCTSTR const *rglpsz, int nString);
void AFXAPI AfxFormatStrings(CString &rString, LPCTSTR lpszFormat, LPCTSTR const *rglpsz, int nString);
