/*
 * Keeps one string alive between calls; an identifier that cannot be loaded gives an empty string.
 */
#include "model/base/LoadStringStatic.h"

LPCTSTR LoadStringStatic(UINT nID)
{
    static CString s_strLoaded;
    if (!s_strLoaded.LoadString(nID))
        s_strLoaded.Empty();
    return s_strLoaded;
}
