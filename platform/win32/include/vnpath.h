// Windows paths to paths on this system and back. Every layer that turns a
// path from the program into a file name uses these.
//
// To native: backslashes become slashes, any drive letter ("C:\") is the
// root, "\\?\" is dropped, "." and ".." are resolved by name as Windows does,
// and UNC or device paths are refused (empty result, ERROR_BAD_NETPATH or
// ERROR_BAD_PATHNAME). With resolveCase, a component that does not exist
// exactly is looked up without case in its folder, so "Software.DAT" finds
// "software.dat". Names are UTF-8 on disk; bytes that are not UTF-8 travel
// through wide text as U+DC80..U+DCFF and come back unchanged.
#pragma once
#include "windef.h"
#include <string>
#include <string_view>

std::string VnToNativePath(const wchar_t *path, bool resolveCase = true);
std::string VnToNativePath(std::wstring_view path, bool resolveCase = true);
// Absolute native paths come back as "C:\...".
std::wstring VnFromNativePath(std::string_view nativePath);
// A path of the program's as its user knows it on this system, for messages,
// titles and dialogs: "C:\tmp\doc.vnd" shows as "/tmp/doc.vnd". A path with
// no native form shows as it is.
std::wstring VnDisplayPath(std::wstring_view path);

// Whether a file name matches a pattern of FindFirstFile: '*' and '?', by
// default without case, with the old DOS rules Windows keeps ("*.*" is
// everything; "name.*" and "name." also find "name" without an extension).
bool VnMatchesFileSpec(std::wstring_view pattern, std::wstring_view name, bool caseSensitive = false);

// The Win32 error for an errno value of a file operation on nativePath:
// ENOENT is ERROR_FILE_NOT_FOUND when the folder exists (or no path is
// given) and ERROR_PATH_NOT_FOUND when not.
DWORD VnErrorFromErrno(int err, const std::string &nativePath = std::string());
// Sets the last error to VnErrorFromErrno(err, nativePath).
void VnSetLastErrorFromErrno(int err, const std::string &nativePath = std::string());
