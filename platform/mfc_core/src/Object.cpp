/*
 * Keeps the run-time class information: a registry of classes by name, creation of objects from
 * it, and the class record in an archive. AFX_CLASSINIT objects enter their class when constructed
 * and remove it when destroyed; FromName searches the registry, and Load and the CreateObject
 * overloads that take a name build on it. One mutex guards the registry. The rest are CObject's
 * default methods and the checking and tracing helpers.
 */
#include "afx.h"
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include <vntext.h>

// Schema 0xFFFF marks a class that cannot be serialized, which IsSerializable tests. The null
// pointers mean no creation function and no base class, where the walk in IsDerivedFrom ends.
const CRuntimeClass CObject::classCObject = { "CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr };
static const AFX_CLASSINIT _afx_init_CObject(RUNTIME_CLASS(CObject));

CDumpContext afxDump;

namespace {

// Every class of every loaded module, by its literal name. Classes of the
// same name from several modules stack up; the first loaded one answers.
struct ClassRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, std::vector<CRuntimeClass *>> byName;
};

// Built on first use, so classes can register during static initialization whatever the order of
// the source files.
ClassRegistry &Registry()
{
    // Never destroyed: modules unload (and unregister) after static
    // destruction has begun.
    static ClassRegistry *registry = new ClassRegistry;
    return *registry;
}

} // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass *pNewClass) : m_pClass(pNewClass)
{
    ClassRegistry &r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Appending keeps the class that registered first at the front, where FromName looks. The
    // registry stores just the pointer, so the class must stay alive until it is removed.
    r.byName[pNewClass->m_lpszClassName].push_back(pNewClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT()
{
    ClassRegistry &r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(m_pClass->m_lpszClassName);
    if (it == r.byName.end()) return;
    std::erase(it->second, m_pClass);
    // An empty list must not stay behind, because FromName calls front() without a test. If two
    // classes named "CDoc" are registered and the first is removed, FromName answers with the
    // second.
    if (it->second.empty()) r.byName.erase(it);
}

// The lookup is exact, including case. The lock covers just the search, so the result is usable
// only as long as the class's module stays loaded.
CRuntimeClass *PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (lpszClassName == nullptr) return nullptr;
    ClassRegistry &r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(lpszClassName);
    return it == r.byName.end() ? nullptr : it->second.front();
}

CRuntimeClass *PASCAL CRuntimeClass::FromName(LPCWSTR lpszClassName)
{
    if (lpszClassName == nullptr) return nullptr;
    std::string name;
    for (const wchar_t *p = lpszClassName; *p; ++p) name += VnWideCharToAnsi(*p);
    return FromName(name.c_str());
}

// Null means either that the class has no creation function or that creating threw a CException.
// The exception is caught by pointer and deleted here; exceptions of other types pass through.
CObject *CRuntimeClass::CreateObject() const
{
    if (m_pfnCreateObject == nullptr) return nullptr;
    try {
        return (*m_pfnCreateObject)();
    } catch (CException *e) {
        e->Delete();
        return nullptr;
    }
}

CObject *PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass *pClass = FromName(lpszClassName);
    return pClass ? pClass->CreateObject() : nullptr;
}

CObject *PASCAL CRuntimeClass::CreateObject(LPCWSTR lpszClassName)
{
    CRuntimeClass *pClass = FromName(lpszClassName);
    return pClass ? pClass->CreateObject() : nullptr;
}

// A class counts as derived from itself. Addresses are compared, not names, so classes of the same
// name from two modules are different.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass *pBaseClass) const
{
    for (const CRuntimeClass *p = this; p != nullptr; p = p->m_pBaseClass)
        if (p == pBaseClass) return TRUE;
    return FALSE;
}

namespace {
// Names from 64 bytes on do not fit the reader's name buffer of the
// original format, so neither side accepts them.
constexpr WORD kMaxClassName = 64;
} // namespace

// Writes the schema, the length and the name without a terminating zero: "CDoc" with schema 1 is
// stored as the words 1 and 4 and then four bytes. The length is checked before anything is
// written.
void CRuntimeClass::Store(CArchive &ar) const
{
    size_t nLen = strlen(m_lpszClassName);
    if (nLen >= kMaxClassName) AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    ar << static_cast<WORD>(m_wSchema) << static_cast<WORD>(nLen);
    ar.Write(m_lpszClassName, static_cast<UINT>(nLen));
}

// Null means a malformed or unknown name; the schema is handed back even then. pwSchemaNum must
// not be null.
CRuntimeClass *PASCAL CRuntimeClass::Load(CArchive &ar, UINT *pwSchemaNum)
{
    WORD wSchema, nLen;
    ar >> wSchema >> nLen;
    *pwSchemaNum = wSchema;
    // At most 63 bytes pass, which leaves room for the terminating zero. A longer name is left
    // unread in the archive.
    if (nLen >= kMaxClassName) return nullptr;
    char szClassName[kMaxClassName];
    ar.EnsureRead(szClassName, nLen);
    szClassName[nLen] = 0;
    if (strlen(szClassName) != nLen) return nullptr;  // a zero byte inside the name
    return FromName(szClassName);
}

// ---------------------------------------------------------------------------

CRuntimeClass *PASCAL CObject::GetThisClass() { return RUNTIME_CLASS(CObject); }
CObject::~CObject() { CArchive::ForgetDestroyedObject(this); }

CRuntimeClass *CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

// Relies on derived classes overriding GetRuntimeClass to return their own class.
BOOL CObject::IsKindOf(const CRuntimeClass *pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

void CObject::Serialize(CArchive &) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext &) const {}

CObject *AFXAPI AfxDynamicDownCast(CRuntimeClass *pClass, CObject *pObject)
{
    return pObject != nullptr && pObject->IsKindOf(pClass) ? pObject : nullptr;
}

// Tests only for null, which passes when nBytes is 0. The flag plays no part, and the memory is
// not touched.
BOOL AFXAPI AfxIsValidAddress(const void *lp, UINT_PTR nBytes, BOOL)
{
    return lp != nullptr || nBytes == 0;
}

BOOL AFXAPI AfxIsValidString(const wchar_t *lpsz, int) { return lpsz != nullptr; }
BOOL AFXAPI AfxIsValidString(const char *lpsz, int) { return lpsz != nullptr; }

#ifdef VN_DEBUG
// Reports and returns; the program continues after a failed assertion.
void AFXAPI AfxAssertFailedLine(const char *lpszFileName, int nLine)
{
    fprintf(stderr, "Assertion failed: %s(%d)\n", lpszFileName, nLine);
}

// Writes the formatted text to stderr as UTF-8 and adds no line end.
void AFX_CDECL AfxTraceVarArgs(const wchar_t *lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    CString text;
    text.FormatV(lpszFormat, args);
    va_end(args);
    fputs(VnWideToUtf8(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength()))).c_str(), stderr);
}

void AFXAPI AfxAssertValidObject(const CObject *pOb, LPCSTR lpszFileName, int nLine)
{
    if (pOb == nullptr) AfxAssertFailedLine(lpszFileName, nLine);
    else pOb->AssertValid();
}
#endif
