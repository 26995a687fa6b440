/*
 * Emits the list template code and the runtime class data of three list classes.
 */
#include <afxcoll.h>

template class CList<CObject *, CObject *>;
template class CList<void *, void *>;
template class CList<CString, const CString &>;

IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
