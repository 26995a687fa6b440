/*
 * Emits the map template code for seven key and value pairings, and the runtime class data of the
 * map classes.
 */
#include <afxcoll.h>

template class CMapImpl<CString, LPCTSTR, void *, void *, AfxStringHash>;
template class CMapImpl<CString, LPCTSTR, CObject *, CObject *, AfxStringHash>;
template class CMapImpl<CString, LPCTSTR, CString, LPCTSTR, AfxStringHash>;
template class CMapImpl<void *, void *, void *, void *, AfxPtrHash>;
template class CMapImpl<void *, void *, WORD, WORD, AfxPtrHash>;
template class CMapImpl<WORD, WORD, void *, void *, AfxWordHash>;
template class CMapImpl<WORD, WORD, CObject *, CObject *, AfxWordHash>;

// Maps with a void pointer as key or value are dynamic only: an address means nothing once read
// back from an archive.
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
