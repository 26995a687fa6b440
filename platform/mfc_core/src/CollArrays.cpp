/*
 * Emits the array template code for six element types and the runtime class data of the array
 * classes; those declared serial can be created from an archive.
 */
#include <afxcoll.h>

template class CArray<CObject *, CObject *>;
template class CArray<void *, void *>;
template class CArray<BYTE, BYTE>;
template class CArray<WORD, WORD>;
template class CArray<DWORD, DWORD>;
template class CArray<CString, const CString &>;

IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
