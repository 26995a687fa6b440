// The plug-in's resource module: its localised library when that loaded at
// start-up, else the plug-in itself.
#pragma once

#include <afxstr.h>
#include <windef.h>

namespace QuarnHPGL {

HINSTANCE GetResourceModule();
// The plug-in library's own module.
HINSTANCE GetPluginModule();
CString LoadHPGLString(UINT id);
// The start-up's choice: the localised library of that name when it loads,
// else the plug-in's own module.
HINSTANCE LoadResourceModule(HINSTANCE own, LPCWSTR localisedName);

} // namespace QuarnHPGL
