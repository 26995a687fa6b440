// CClipartBrowser: the program's handle on the separate clip-art browser
// program, started on demand once per process and sent short commands as
// WM_COPYDATA messages (codes 0 to 4). The browser is registered as the
// server of "ZELBrowser" among the classes.
#pragma once

#include "browser/RemoteProcess.h"

#include <afxstr.h>

class CClipartBrowser : public CRemoteProcess
{
public:
    // The process-wide browser, made on first use; at exit it closes a
    // browser still running.
    static CClipartBrowser& Instance();

    // Starts the browser unless it runs (then true at once) and sends it
    // command 0; false when it is not registered or does not start.
    bool Launch();
    // Command 1.
    void Show();
    // Commands 2, 3 and 4: the text in UTF-16 with its terminating null.
    void SendText1(const CString& text) { SendText(2, text); }
    void SendText2(const CString& text) { SendText(3, text); }
    void SendText3(const CString& text) { SendText(4, text); }

    // The registered program, empty when none.
    static CString GetProgram();
    // The command line the browser is started with: the program (quoted, so
    // a path with spaces stays one argument) and the owner window.
    static CString CommandLine(const CString& program, HWND owner);

    enum Command : DWORD { Launched = 0, Shown = 1, Text1 = 2, Text2 = 3, Text3 = 4 };

private:
    CClipartBrowser() = default;
    void SendText(DWORD code, const CString& text);
};
