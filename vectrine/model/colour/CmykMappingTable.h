// Files the program needs from its installation.
#pragma once

#include <afxstr.h>

// The installation's folder of required files: the machine registry's
// "Directories"/"RequiredDir" when set, else "Required" in the installation
// folder.
CString GetRequiredFilesFolder();
// The name of mapping table n: the user's "Misc" value "MappingTable" (n 0)
// or "MappingTable<n>"; without it table 0 is "cmyk.map" and any other n
// has none (false).
bool GetMappingTableName(CString& name, int n);
// Mapping table 0 in that folder.
CString GetCmykMappingTablePath();
