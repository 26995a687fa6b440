// Debugger output: written to stderr when VN_DEBUG is set, dropped otherwise.
#pragma once
#include "windef.h"

void OutputDebugStringW(LPCWSTR lpOutputString);
void OutputDebugStringA(LPCSTR lpOutputString);
BOOL IsDebuggerPresent();
// Stops in the debugger; without one the program ends, as on Windows.
void DebugBreak();

#define OutputDebugString OutputDebugStringW
