// The Windows programming interface as far as this system uses it.
#pragma once
#include "windef.h"
#include "winerror.h"
#include "errhandlingapi.h"
#include "winbase.h"
#include "winnls.h"
#include "libloaderapi.h"
#include "winreg.h"
#include "winuser.h"
#include "shellapi.h"
#include "tchar.h"
