/*
 * Loads a string and expands it; a missing one expands as empty.
 */
#include "model/base/VersionString.h"

#include <Common/VersionString.h>

CString LoadVersionString(UINT nID)
{
    CString text;
    text.LoadString(nID);
    return QCVersionString::Expand(text);
}
