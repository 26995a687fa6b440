// Shared pieces of the file code.
#pragma once
#include <vndrives.h>
#include <vnpath.h>
#include <windows.h>

#include <string>
#include <sys/stat.h>

namespace vn::files {

// The Windows path as a native one by name alone (no look at the disk).
bool ToNativeLexical(std::wstring_view path, std::string &out, DWORD &error);
// The type of a drive letter given a folder by VnMapDrive (0 for none), and
// one bit per such letter.
UINT MappedDriveType(wchar_t letter);
DWORD MappedDriveBits();
// Replaces components that do not exist by ones that match without case.
std::string ResolveCase(const std::string &nativePath);
// The same for every component but the last, which stays as given.
std::string ResolveParentCase(const std::string &nativePath);
// The entry of a folder whose name equals name without case ("" if none);
// an exact match wins.
std::string FindNoCase(const std::string &folder, const std::string &name);
bool EqualNoCase(const std::string &a, const std::string &b);

std::string ParentOf(const std::string &nativePath);
std::string LeafOf(const std::string &nativePath);
std::string Join(const std::string &folder, const std::string &name);

FILETIME ToFileTime(const struct timespec &ts);
struct timespec ToTimespec(const FILETIME &ft);
// The Windows attributes of a file with that name and status.
DWORD AttributesOf(const std::string &leaf, const struct stat &st);
// Creation time where the file system keeps one, else the last change.
FILETIME CreationTimeOf(const std::string &nativePath, const struct stat &st, int fd = -1);
// What the find data and the attribute data of a file share: attributes,
// times and size (none for a folder).
template <typename Data>
void FillFileFacts(Data &data, const std::string &leaf, const std::string &nativePath, const struct stat &st)
{
    data.dwFileAttributes = AttributesOf(leaf, st);
    data.ftCreationTime = CreationTimeOf(nativePath, st);
    data.ftLastAccessTime = ToFileTime(st.st_atim);
    data.ftLastWriteTime = ToFileTime(st.st_mtim);
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
}

// A Windows path from the program, in the wide or the ANSI form, converted
// and case-resolved; "" with the last error set when it cannot be.
std::string NativeArg(LPCWSTR path, bool resolveCase = true);
std::string NativeArgA(LPCSTR path, bool resolveCase = true);

} // namespace vn::files
