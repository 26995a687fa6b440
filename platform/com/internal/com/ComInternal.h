// What the COM parts of the library share. Internal.
#pragma once
#include <objbase.h>
#include <string>

namespace oleimpl {

// True when this thread may create objects: it has initialised COM, or
// some thread of the process has entered the multithreaded apartment.
bool ComUsableOnThisThread();

// A copy of the text in task memory (CoTaskMemAlloc), null when out of memory.
LPOLESTR TaskStringDup(const wchar_t *psz, size_t n);
inline LPOLESTR TaskStringDup(const std::wstring &s) { return TaskStringDup(s.c_str(), s.size()); }

// The braced text of an identifier, and back (false for bad text).
std::wstring GuidText(REFGUID guid);
bool ParseGuidText(const wchar_t *psz, GUID &guid);

// ASCII letters folded, for ProgIDs and other registry-style names.
bool EqualNoCaseAscii(const wchar_t *a, const wchar_t *b);

} // namespace oleimpl
