// Texts with the program's version placeholders ("%=ProductName%",
// "%=FileExtensionDocument%" ...) replaced by their values. A placeholder
// without a value, or a lone "%=", is left as written.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>

class QCVersionString : public CString
{
public:
    // A string resource (through the current resource handle), expanded.
    explicit QCVersionString(UINT id);
    explicit QCVersionString(LPCTSTR text);

    const CString& AsCString() const { return *this; }

    static CString Expand(const CString& text);
    // The values come from the program's version block; a program may set its
    // own at start-up. Names compare without case.
    static void SetValue(LPCTSTR name, LPCTSTR value);
    // False when the name has no value.
    static bool GetValue(LPCTSTR name, CString& value);
};
