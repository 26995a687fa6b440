/*
 * Streams CPersist objects through their Serialize, after checking that the archive runs in the
 * operator's direction; a mismatch throws before the object is touched.
 */
#include "Kernel/Persist.h"

#include <afx.h>

CArchive& operator<<(CArchive& ar, const CPersist& object)
{
    if (!ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly, ar.m_strFileName);
    // Serialize only reads the object while storing.
    const_cast<CPersist&>(object).Serialize(ar);
    return ar;
}

CArchive& operator>>(CArchive& ar, CPersist& object)
{
    if (!ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, ar.m_strFileName);
    object.Serialize(ar);
    return ar;
}
