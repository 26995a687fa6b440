// CObject, run-time classes and the DECLARE_/IMPLEMENT_ macros.
//
// A class is known by the literal name given to its IMPLEMENT_ macro. Every
// implemented class registers itself in one process-wide table of the library
// when its module loads (and leaves it when the module unloads), so
// CRuntimeClass::FromName and CArchive find classes of any loaded module.
#pragma once
#include "afxdef.h"

// The schema bit that lets a serial class read older (or newer) versions
// itself, through CArchive::GetObjectSchema.
#define VERSIONABLE_SCHEMA (0x80000000)

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: not serial
    CObject *(PASCAL *m_pfnCreateObject)();
    CRuntimeClass *m_pBaseClass;

    CObject *CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass *pBaseClass) const;
    BOOL IsSerializable() const { return m_wSchema != 0xFFFF; }

    static CRuntimeClass *PASCAL FromName(LPCSTR lpszClassName);
    static CRuntimeClass *PASCAL FromName(LPCWSTR lpszClassName);
    static CObject *PASCAL CreateObject(LPCSTR lpszClassName);
    static CObject *PASCAL CreateObject(LPCWSTR lpszClassName);

    // The class in an archive: WORD schema, WORD name length, 8-bit name.
    void Store(CArchive &ar) const;
    // Null when the name is too long, unreadable or of no loaded class.
    static CRuntimeClass *PASCAL Load(CArchive &ar, UINT *pwSchemaNum);
};

// Registers a class for the lifetime of its module.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass *pNewClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT &) = delete;
    AFX_CLASSINIT &operator=(const AFX_CLASSINIT &) = delete;
    CRuntimeClass *m_pClass;
};

// Diagnostic dumps: accepted and dropped unless VN_DEBUG sends them to stderr.
class CDumpContext {
public:
    CDumpContext() = default;
    int GetDepth() const { return m_nDepth; }
    void SetDepth(int nNewDepth) { m_nDepth = nNewDepth; }
    void Flush() {}
    void HexDump(LPCTSTR, BYTE *, int, int) {}
    template <typename T> CDumpContext &operator<<(const T &) { return *this; }

private:
    int m_nDepth = 0;
};
extern CDumpContext afxDump;

class CObject {
public:
    virtual CRuntimeClass *GetRuntimeClass() const;
    // Leaves the maps of the archives still loading (afxarchive.h).
    virtual ~CObject();

    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass *pClass) const;

    virtual void Serialize(CArchive &ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext &dc) const;

    static const CRuntimeClass classCObject;
    static CRuntimeClass *PASCAL GetThisClass();

protected:
    CObject() = default;

private:
    CObject(const CObject &) = delete;
    CObject &operator=(const CObject &) = delete;
};

// The side of objects that live by a count of references (the kernel's
// shared objects). An archive holds such an object by a reference of its own
// while it reads it, so nothing read inside can end it early. When the read
// fails the archive lets go and the object goes with its last reference: at
// once when nobody else took one (a reference read back and dropped), else
// when the holders that took one let go (afxarchive.h).
class CArchiveCounted {
public:
    virtual ~CArchiveCounted() = default;
    virtual void HoldForRead() const noexcept = 0;
    // Ends the archive's hold. After a failed read the object goes if that
    // was its last reference; after a complete one it stays for the caller,
    // however few references are left.
    virtual void EndReadHold(bool bFailed) const noexcept = 0;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass *>(&class_name::class##class_name))
#define _RUNTIME_CLASS(class_name) RUNTIME_CLASS(class_name)

#define DECLARE_DYNAMIC(class_name) \
public: \
    static const CRuntimeClass class##class_name; \
    static CRuntimeClass *PASCAL GetThisClass(); \
    virtual CRuntimeClass *GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name) \
    static CObject *PASCAL CreateObject();

#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNCREATE(class_name) \
    friend CArchive &AFXAPI operator>>(CArchive &ar, class_name *&pOb);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew) \
    const CRuntimeClass class_name::class##class_name = { \
        #class_name, static_cast<int>(sizeof(class class_name)), static_cast<UINT>(wSchema), pfnNew, \
        RUNTIME_CLASS(base_class_name) }; \
    CRuntimeClass *PASCAL class_name::GetThisClass() { return RUNTIME_CLASS(class_name); } \
    CRuntimeClass *class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); } \
    static const AFX_CLASSINIT _afx_init_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject *PASCAL class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema) \
    CObject *PASCAL class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
    CArchive &AFXAPI operator>>(CArchive &ar, class_name *&pOb) \
    { \
        pOb = static_cast<class_name *>(ar.ReadObject(RUNTIME_CLASS(class_name))); \
        return ar; \
    }

CObject *AFXAPI AfxDynamicDownCast(CRuntimeClass *pClass, CObject *pObject);
#define DYNAMIC_DOWNCAST(class_name, object) \
    ((class_name *)AfxDynamicDownCast(RUNTIME_CLASS(class_name), (CObject *)(object)))
#define STATIC_DOWNCAST(class_name, object) ((class_name *)(object))
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))

#ifdef VN_DEBUG
void AFXAPI AfxAssertValidObject(const CObject *pOb, LPCSTR lpszFileName, int nLine);
#define ASSERT_VALID(pOb) (AfxAssertValidObject((pOb), __FILE__, __LINE__))
#else
#define ASSERT_VALID(pOb) ((void)0)
#endif
