// The names the add-to-gallery dialogs start from: the base name of a fill's
// or a transparency's kind, then the first "base n" (n = 1, 2, ...) the
// gallery does not hold yet.
#pragma once

#include <afxstr.h>

#include <QuarnGDI/QuarnGDIForward.h>

class CFillTableBase;

// Empty for a kind without a base name.
CString GalleryBaseName(const QuarnGDI::CFill& fill, bool transparency);
// Empty when the base is.
CString FirstFreeGalleryName(const CFillTableBase& table, const CString& base);
