/*
 * Gives the target classes their path hash and a test of whether a file's write time still matches
 * a recorded one.
 */
#include "readers/mine/requests/MineRequestTarget.h"

#include <Common/FileName.h>

#include <afxcoll.h>

namespace QuarnAV {

UINT CMineRequestTarget::PathHash() const
{
    return AfxStringHash::Hash(m_path);
}

bool CMineRequestTarget::FileChangedSince(const CString& path, const FILETIME& recorded)
{
    FILETIME created {}, accessed {}, written {};
    if (!QCFileName::GetFileTime(path, &created, &accessed, &written))
        return true;
    // Any difference counts, so a file replaced by an older one has changed too.
    return written.dwLowDateTime != recorded.dwLowDateTime || written.dwHighDateTime != recorded.dwHighDateTime;
}

} // namespace QuarnAV
