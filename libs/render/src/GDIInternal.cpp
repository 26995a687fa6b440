#include "GDIInternal.h"

namespace QuarnGDI::Detail {

UINT SerializeSchema(CArchive &ar, UINT current)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(current);
        return current;
    }
    DWORD schema = 0;
    ar >> schema;
    // A newer file than this library knows, or something that is not our record.
    if (schema == 0 || schema > current) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    return schema;
}

UINT ReadBoundedCount(CArchive &ar, UINT max)
{
    DWORD n = 0;
    ar >> n;
    if (n > max) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    return n;
}

}  // namespace QuarnGDI::Detail
