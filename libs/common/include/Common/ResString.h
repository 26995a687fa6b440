// A string-table text read through the framework's current resource handle
// (the localised resource library once start-up has loaded it).
#pragma once

#include "CommonForward.h"

#include <afxstr.h>

class QCResString : public CString
{
public:
    // Empty when no module has the string.
    explicit QCResString(UINT id);

    const CString& AsCString() const { return *this; }
};

// A string of one module's own table (a plug-in's), empty when it has none.
CString QCLoadString(HINSTANCE module, UINT id);
