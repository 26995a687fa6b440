// A predefined border design of the library: its name, the picture files of
// its corner and edge pieces, their size (document units) and style flags.
#pragma once

#include <afxstr.h>

struct CBorderEntry {
    CString name;
    CString cornerFile;
    CString edgeFile;
    int size { 0 };
    int styleFlags { 0 };
};
