// Files the program needs from its installation.
#pragma once

#include <afxstr.h>

// The installation's folder of required files: the machine registry's
// "Directories"/"RequiredDir" when set, else "Required" in the installation
// folder.
CString GetRequiredFilesFolder();
// The CMYK mapping table in that folder.
CString GetCmykMappingTablePath();
