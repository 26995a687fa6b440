// The framework's fixed collections: arrays, lists and maps of pointers,
// objects, strings and small integers. Each is built on the templates of
// afxtempl.h (instantiated once, in the library) and keeps its framework
// class name, run-time class and archive form:
//   CByteArray, CWordArray, CDWordArray  count, then the raw values
//   CStringArray, CStringList            count, then the strings
//   CObArray, CObList                    count, then the objects
//   CMapStringToString / ToOb            count, then key and value pairs
//   CMapWordToOb                         count, then WORD key and object pairs
// (the templates' own Serialize writes exactly these forms). The pointer
// collections and CUIntArray are not serialisable.
#pragma once
#include "afxtempl.h"

// The hashes the fixed maps have always used: text as hash * 33 + character,
// WORD keys and pointers shifted by four.
struct AfxStringHash {
    static UINT Hash(LPCTSTR key) noexcept { return AfxColl::HashString(key); }
};
struct AfxWordHash {
    static UINT Hash(WORD key) noexcept { return static_cast<UINT>(key) >> 4; }
};
struct AfxPtrHash {
    static UINT Hash(void *key) noexcept { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(key) >> 4); }
};

// The library holds the one instance of each.
extern template class CArray<CObject *, CObject *>;
extern template class CArray<void *, void *>;
extern template class CArray<BYTE, BYTE>;
extern template class CArray<WORD, WORD>;
extern template class CArray<DWORD, DWORD>;
extern template class CArray<CString, const CString &>;
extern template class CList<CObject *, CObject *>;
extern template class CList<void *, void *>;
extern template class CList<CString, const CString &>;
extern template class CMapImpl<CString, LPCTSTR, void *, void *, AfxStringHash>;
extern template class CMapImpl<CString, LPCTSTR, CObject *, CObject *, AfxStringHash>;
extern template class CMapImpl<CString, LPCTSTR, CString, LPCTSTR, AfxStringHash>;
extern template class CMapImpl<void *, void *, void *, void *, AfxPtrHash>;
extern template class CMapImpl<void *, void *, WORD, WORD, AfxPtrHash>;
extern template class CMapImpl<WORD, WORD, void *, void *, AfxWordHash>;
extern template class CMapImpl<WORD, WORD, CObject *, CObject *, AfxWordHash>;

// --- Arrays ----------------------------------------------------------------

class CObArray : public CArray<CObject *, CObject *> {
    DECLARE_SERIAL(CObArray)
public:
    typedef CObject *BASE_TYPE;
    typedef CObject *BASE_ARG_TYPE;
    CObArray() noexcept = default;
};

class CPtrArray : public CArray<void *, void *> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    typedef void *BASE_TYPE;
    typedef void *BASE_ARG_TYPE;
    CPtrArray() noexcept = default;
    // Not serialisable: writes and reads nothing, as the framework's.
    void Serialize(CArchive &) override {}
};

class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
public:
    typedef BYTE BASE_TYPE;
    typedef BYTE BASE_ARG_TYPE;
    CByteArray() noexcept = default;
};

class CWordArray : public CArray<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
public:
    typedef WORD BASE_TYPE;
    typedef WORD BASE_ARG_TYPE;
    CWordArray() noexcept = default;
};

class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
public:
    typedef DWORD BASE_TYPE;
    typedef DWORD BASE_ARG_TYPE;
    CDWordArray() noexcept = default;
};

class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
public:
    typedef UINT BASE_TYPE;
    typedef UINT BASE_ARG_TYPE;
    CUIntArray() noexcept = default;
    // Not serialisable: writes and reads nothing, as the framework's.
    void Serialize(CArchive &) override {}
};

class CStringArray : public CArray<CString, const CString &> {
    DECLARE_SERIAL(CStringArray)
public:
    typedef CString BASE_TYPE;
    typedef LPCTSTR BASE_ARG_TYPE;
    CStringArray() noexcept = default;
};

// --- Lists -----------------------------------------------------------------

class CObList : public CList<CObject *, CObject *> {
    DECLARE_SERIAL(CObList)
public:
    typedef CObject *BASE_TYPE;
    typedef CObject *BASE_ARG_TYPE;
    explicit CObList(INT_PTR nBlockSize = 10) noexcept : CList(nBlockSize) {}
};

class CPtrList : public CList<void *, void *> {
    DECLARE_DYNAMIC(CPtrList)
public:
    typedef void *BASE_TYPE;
    typedef void *BASE_ARG_TYPE;
    explicit CPtrList(INT_PTR nBlockSize = 10) noexcept : CList(nBlockSize) {}
    // Not serialisable: writes and reads nothing, as the framework's.
    void Serialize(CArchive &) override {}
};

class CStringList : public CList<CString, const CString &> {
    DECLARE_SERIAL(CStringList)
public:
    typedef CString BASE_TYPE;
    typedef LPCTSTR BASE_ARG_TYPE;
    explicit CStringList(INT_PTR nBlockSize = 10) noexcept : CList(nBlockSize) {}
};

// --- Maps ------------------------------------------------------------------

class CMapStringToPtr : public CMapImpl<CString, LPCTSTR, void *, void *, AfxStringHash> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    typedef CString BASE_KEY;
    typedef LPCTSTR BASE_ARG_KEY;
    typedef void *BASE_VALUE;
    typedef void *BASE_ARG_VALUE;
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10) noexcept : CMapImpl(nBlockSize) {}
    UINT HashKey(LPCTSTR key) const { return AfxStringHash::Hash(key); }
    // The map's own copy of the key.
    BOOL LookupKey(LPCTSTR key, LPCTSTR &rKey) const
    {
        const CPair *pPair = PLookup(key);
        if (!pPair) return FALSE;
        rKey = pPair->key.GetString();
        return TRUE;
    }
    // Not serialisable: writes and reads nothing, as the framework's.
    void Serialize(CArchive &) override {}
};

class CMapStringToOb : public CMapImpl<CString, LPCTSTR, CObject *, CObject *, AfxStringHash> {
    DECLARE_SERIAL(CMapStringToOb)
public:
    typedef CString BASE_KEY;
    typedef LPCTSTR BASE_ARG_KEY;
    typedef CObject *BASE_VALUE;
    typedef CObject *BASE_ARG_VALUE;
    explicit CMapStringToOb(INT_PTR nBlockSize = 10) noexcept : CMapImpl(nBlockSize) {}
    UINT HashKey(LPCTSTR key) const { return AfxStringHash::Hash(key); }
    // The map's own copy of the key.
    BOOL LookupKey(LPCTSTR key, LPCTSTR &rKey) const
    {
        const CPair *pPair = PLookup(key);
        if (!pPair) return FALSE;
        rKey = pPair->key.GetString();
        return TRUE;
    }
};

class CMapStringToString : public CMapImpl<CString, LPCTSTR, CString, LPCTSTR, AfxStringHash> {
    DECLARE_SERIAL(CMapStringToString)
public:
    typedef CString BASE_KEY;
    typedef LPCTSTR BASE_ARG_KEY;
    typedef CString BASE_VALUE;
    typedef LPCTSTR BASE_ARG_VALUE;
    explicit CMapStringToString(INT_PTR nBlockSize = 10) noexcept : CMapImpl(nBlockSize) {}
    UINT HashKey(LPCTSTR key) const { return AfxStringHash::Hash(key); }
    // The map's own copy of the key.
    BOOL LookupKey(LPCTSTR key, LPCTSTR &rKey) const
    {
        const CPair *pPair = PLookup(key);
        if (!pPair) return FALSE;
        rKey = pPair->key.GetString();
        return TRUE;
    }
};

class CMapPtrToPtr : public CMapImpl<void *, void *, void *, void *, AfxPtrHash> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    typedef void *BASE_KEY;
    typedef void *BASE_ARG_KEY;
    typedef void *BASE_VALUE;
    typedef void *BASE_ARG_VALUE;
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) noexcept : CMapImpl(nBlockSize) {}
    UINT HashKey(void *key) const { return AfxPtrHash::Hash(key); }
    // Not serialisable: writes and reads nothing, as the framework's.
    void Serialize(CArchive &) override {}
};

class CMapPtrToWord : public CMapImpl<void *, void *, WORD, WORD, AfxPtrHash> {
    DECLARE_DYNAMIC(CMapPtrToWord)
public:
    typedef void *BASE_KEY;
    typedef void *BASE_ARG_KEY;
    typedef WORD BASE_VALUE;
    typedef WORD BASE_ARG_VALUE;
    explicit CMapPtrToWord(INT_PTR nBlockSize = 10) noexcept : CMapImpl(nBlockSize) {}
    UINT HashKey(void *key) const { return AfxPtrHash::Hash(key); }
    // Not serialisable: writes and reads nothing, as the framework's.
    void Serialize(CArchive &) override {}
};

class CMapWordToPtr : public CMapImpl<WORD, WORD, void *, void *, AfxWordHash> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    typedef WORD BASE_KEY;
    typedef WORD BASE_ARG_KEY;
    typedef void *BASE_VALUE;
    typedef void *BASE_ARG_VALUE;
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10) noexcept : CMapImpl(nBlockSize) {}
    UINT HashKey(WORD key) const { return AfxWordHash::Hash(key); }
    // Not serialisable: writes and reads nothing, as the framework's.
    void Serialize(CArchive &) override {}
};

class CMapWordToOb : public CMapImpl<WORD, WORD, CObject *, CObject *, AfxWordHash> {
    DECLARE_SERIAL(CMapWordToOb)
public:
    typedef WORD BASE_KEY;
    typedef WORD BASE_ARG_KEY;
    typedef CObject *BASE_VALUE;
    typedef CObject *BASE_ARG_VALUE;
    explicit CMapWordToOb(INT_PTR nBlockSize = 10) noexcept : CMapImpl(nBlockSize) {}
    UINT HashKey(WORD key) const { return AfxWordHash::Hash(key); }
};
