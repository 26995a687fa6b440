// The name the add-to-gallery dialogs propose: the pattern (a string with
// one %d) with the first number from the table's count on that no entry of
// the table has yet.
#pragma once

#include <afxstr.h>

class CFillTableBase;

CString ProposeGalleryEntryName(const CFillTableBase& table, UINT patternId);
