// Debugger output: written to stderr when VN_DEBUG is set, dropped otherwise.
#pragma once
#include "windef.h"

void OutputDebugStringW(LPCWSTR lpOutputString);
void OutputDebugStringA(LPCSTR lpOutputString);
BOOL IsDebuggerPresent();

#define OutputDebugString OutputDebugStringW
