// The engine library's module-wide state: the localised resource library, from
// which every user-visible text of the engine is loaded, and whether the system
// has a real try-lock. The load-time work runs in the library's initialiser.
#pragma once

#include <afxstr.h>
#include <windows.h>

namespace QuarnAV {

// The name of the localised resource library.
inline constexpr LPCWSTR ResourceLibraryName = L"QuarnAVLoc.dll";

// The handle texts are loaded from: the resource library, loaded on first use
// from beside the program or from the installation's library folder; the
// engine library itself when there is none.
HINSTANCE GetResourceHandle();
// The engine library's own module.
HINSTANCE GetEngineModule();
// A text of the engine by identifier; empty when neither module has it.
CString LoadEngineString(UINT id);

// Whether the operating system offers TryEnterCriticalSection.
bool HasTryLock();

} // namespace QuarnAV
