// The library's module: its own resources and the localised resource library
// (QuarnAVUILoc) that, when present, every dialog, message and text of the
// library comes from.
#pragma once

#include <afxstr.h>
#include <windef.h>

namespace QuarnAV::UI {

// The localised resource library when it is loaded, else the library's own module.
HINSTANCE GetResourceInstance();
// The library's own module.
HINSTANCE GetModuleInstance();
// A string of the library's resources; false, with text untouched, when missing.
bool LoadResourceString(CString& text, UINT id);
// The string, empty when missing.
CString ResourceString(UINT id);

// Makes the library's resources the framework's current ones for the scope's
// life and gives back the caller's on the way out, an exception's too.
class CResourceScope
{
public:
    CResourceScope();
    ~CResourceScope();
    CResourceScope(const CResourceScope&) = delete;
    CResourceScope& operator=(const CResourceScope&) = delete;

private:
    HINSTANCE m_saved;
};

} // namespace QuarnAV::UI
