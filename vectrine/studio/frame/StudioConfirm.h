// The question before a studio pane deletes something the user made (a
// colour, a gallery entry, a palette, a category); holding the left Ctrl key
// skips it.
#pragma once

#include <afxstr.h>

// True when the deletion may go ahead.
bool ConfirmStudioDelete(const CString& prompt);
