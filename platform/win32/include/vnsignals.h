// Requests from outside to end the program. On this system they come as
// signals: SIGTERM (a kill, the service or session manager) and SIGHUP (the
// terminal or session that started the program went away). The program hears
// them as calls on a thread of the platform, never inside a signal handler,
// so that it can post a window message; CWinApp::Run turns them into
// WM_CLOSE to the main window.
#pragma once
#include "windef.h"

#define VN_END_TERMINATE 1  // SIGTERM
#define VN_END_HANGUP 2     // SIGHUP

typedef void(CALLBACK *VNENDREQUESTPROC)(UINT request, LPVOID context);

// From now on each request goes to proc, one at a time, on the platform's
// thread. With a null proc the requests end the process again, as they would
// without a handler; a request that arrived just before is not lost but ends
// the process. Once this returns, the previous proc is no longer called.
BOOL VnSetEndRequestHandler(VNENDREQUESTPROC proc, LPVOID context);
