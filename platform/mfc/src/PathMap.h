// Windows paths to native ones: the one place the framework's file classes
// convert a path. Internal to the library.
#pragma once
#include <string>

namespace mfcimpl {

// Backslashes become slashes, a drive ("C:\", "C:") the root, and the text
// UTF-8. "\\server\share" paths become "//server/share".
std::string NativePath(const wchar_t *lpszPath);

} // namespace mfcimpl
