// Where the control bars of the program keep their docking state: a subkey
// of the application's registry key, set once by the program before any bar
// saves or loads itself.
#pragma once

#include <afxstr.h>

class QUIControlBarMgr
{
public:
    // The subkey ("QUIControlBarMgrInfo.1") below the program's key.
    static void SetRegSubKey(LPCTSTR subKey);
    static const CString& GetRegSubKey();
    // The full section of one bar's state: subkey\name. Empty when the bar
    // has no name or no subkey was set, so nothing is written anywhere else.
    static CString GetBarSection(LPCTSTR barName);
};
