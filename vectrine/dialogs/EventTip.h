// An event tip: a short hint shown the moment the user does something that
// needs explaining (Group with one object), unless tips are switched off.
#pragma once

#include <afxwin.h>

// The tip's text and title are string resources. True when it was shown.
bool ShowEventTip(UINT tipId, UINT titleId, CWnd* pOwner);
