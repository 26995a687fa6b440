// Locks the whole process shares. g_csGDI is held around drawing that changes
// process-wide drawing state (the polygon fill mode); g_csStory around every
// use of the story text engine, which is not reentrant.
#pragma once

#include <afxmt.h>

extern CCriticalSection g_csGDI;
extern CCriticalSection g_csStory;
