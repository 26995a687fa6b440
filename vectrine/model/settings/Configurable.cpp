#include "model/settings/Configurable.h"

const CString g_strKeyMisc(L"Misc");
const CString g_strKeyDirectories(L"Directories");
