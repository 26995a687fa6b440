// The program's command line: the framework's switches and file name, and
// the authoring switch ("/Wizard..." or "-Wizard...") that turns on the
// wizard-authoring mode.
#pragma once

#include <afxwin.h>

class CVectrineCli : public CCommandLineInfo
{
public:
    CVectrineCli() = default;

    void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) override;

    bool m_bAuthoringMode { false };
};
