/*
 * Loads string resources by id, giving an empty string when loading fails.
 */
#include "Common/ResString.h"

#include <afx.h>

QCResString::QCResString(UINT id)
{
    if (!LoadString(id))
        Empty();
}

CString QCLoadString(HINSTANCE module, UINT id)
{
    CString text;
    if (!text.LoadString(module, id))
        text.Empty();
    return text;
}
