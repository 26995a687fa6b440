// FindFirstFile and FindNextFile: a folder's entries matched against a
// pattern with '*' and '?' without case, in a stable order.
#include "FileObject.h"

#include <vntext.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

using namespace vn::files;

namespace {

// The state behind a find handle: a list of matching names made once by FindFirst, and the place
// reached in it. Entries added to the folder later do not appear.
class Search : public vn::kernel::Object {
public:
    Search() : Object(vn::kernel::Kind::Find) {}
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

bool CharsEqual(wchar_t a, wchar_t b, bool caseSensitive)
{
    return a == b || (!caseSensitive && VnToLower(a) == VnToLower(b));
}

// Matches without recursion by remembering only the latest star. For "*ab" and "aab" the star
// first takes nothing, "a" matches, then "b" fails on the second "a"; the star takes one character
// and the rest matches.
bool Glob(std::wstring_view pattern, std::wstring_view name, bool caseSensitive)
{
    size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || CharsEqual(pattern[p], name[n], caseSensitive))) {
            ++p;
            ++n;
        } else if (starP != std::wstring_view::npos) {
            // Goes back to just after the star and lets it swallow one more character. Earlier
            // stars need no second try, as the latest one can absorb whatever they could.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, which match nothing
    // at all.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// Folding to one case makes the order independent of spelling and of the order in which the file
// system lists its entries.
std::wstring SortKey(const std::string &name)
{
    std::wstring key = VnFileNameToWide(name);
    for (wchar_t &c : key)
        c = VnToUpper(c);
    return key;
}

// Reads the facts at delivery, not when the folder was listed. False means that the entry has
// vanished since or that its name does not fit cFileName, and Advance passes over it.
bool Fill(const Search &search, const std::string &name, WIN32_FIND_DATAW &data)
{
    std::string path = Join(search.folder, name);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0)
        return false;
    std::wstring wide = VnFromNativePath(name);
    if (wide.size() >= MAX_PATH)
        return false;
    data = {};
    FillFileFacts(data, name, path, st);
    std::wmemcpy(data.cFileName, wide.c_str(), wide.size() + 1);
    return true;
}

// Fills data from the next entry that can still be read; false at the end.
bool Advance(Search &search, WIN32_FIND_DATAW &data)
{
    while (search.next < search.names.size()) {
        // The index moves on before the entry is tried, so one that cannot be read is not tried
        // again.
        if (Fill(search, search.names[search.next++], data))
            return true;
    }
    return false;
}

HANDLE FindFirst(LPCWSTR lpFileName, WIN32_FIND_DATAW *data, bool directoriesOnly, bool caseSensitive)
{
    if (!lpFileName || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring_view request = lpFileName;
    // Only the last component is a pattern: "C:\logs\*.txt" splits into the folder "C:\logs\" and
    // "*.txt". Keeping the separator makes "\*" search the root instead of an empty path.
    size_t split = request.find_last_of(L"\\/");
    std::wstring folderPart;
    std::wstring_view pattern;
    if (split != std::wstring_view::npos) {
        folderPart = request.substr(0, split + 1);
        pattern = request.substr(split + 1);
    } else if (request.size() >= 2 && request[1] == L':') {
        folderPart = request.substr(0, 2);
        pattern = request.substr(2);
    } else {
        folderPart = L".";
        pattern = request;
    }
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<Search>();
    search->folder = NativeArg(folderPart.c_str());
    if (search->folder.empty())
        return INVALID_HANDLE_VALUE;
    DIR *dir = opendir(search->folder.c_str());
    if (!dir) {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool root = search->folder == "/";
    std::vector<std::pair<std::wstring, std::string>> found;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        // A drive's root has no "." and "..", other folders list them first.
        if (root && (name == "." || name == ".."))
            continue;
        if (!VnMatchesFileSpec(pattern, VnFileNameToWide(name), caseSensitive))
            continue;
        // Entries of unknown type and links may be folders, so they pass. Callers still have to
        // check the attributes.
        if (directoriesOnly && entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
            continue;
        // The empty key puts "." first and the character 1 puts ".." next, ahead of ordinary
        // names. Names with equal keys, such as a and A, are ordered by their native spelling,
        // since pairs are compared whole.
        std::wstring key = name == "." ? L"" : name == ".." ? std::wstring(1, L'\x01') : SortKey(name);
        found.emplace_back(std::move(key), std::move(name));
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    for (auto &entry : found)
        search->names.push_back(std::move(entry.second));
    // The first entry is delivered before a handle exists, so a search without results has nothing
    // to close.
    if (!Advance(*search, *data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = vn::kernel::InsertHandle(search);
    return h ? h : INVALID_HANDLE_VALUE;
}

} // namespace

bool VnMatchesFileSpec(std::wstring_view pattern, std::wstring_view name, bool caseSensitive)
{
    // "*.*" means everything, even names without a dot, which a literal match would miss.
    if (pattern == L"*.*" || pattern == L"*")
        return true;
    if (Glob(pattern, name, caseSensitive))
        return true;
    const bool noExtension = name.find(L'.') == std::wstring_view::npos;
    // A name without a dot is treated as having an empty extension, so "read.*" also matches
    // "read".
    if (noExtension && pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*")
        return Glob(pattern.substr(0, pattern.size() - 2), name, caseSensitive);
    // A final dot asks for names without an extension: "read*." matches "readme" but not
    // "readme.txt".
    if (noExtension && pattern.size() >= 1 && pattern.back() == L'.')
        return Glob(pattern.substr(0, pattern.size() - 1), name, caseSensitive);
    return false;
}

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    return FindFirst(lpFileName, lpFindFileData, false, false);
}

HANDLE FindFirstFileExW(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, LPVOID lpFindFileData,
                        FINDEX_SEARCH_OPS fSearchOp, LPVOID, DWORD dwAdditionalFlags)
{
    if (fInfoLevelId >= FindExInfoMaxInfoLevel || fSearchOp >= FindExSearchLimitToDevices) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return FindFirst(lpFileName, static_cast<WIN32_FIND_DATAW *>(lpFindFileData),
                     fSearchOp == FindExSearchLimitToDirectories, dwAdditionalFlags & FIND_FIRST_EX_CASE_SENSITIVE);
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    auto search = vn::kernel::ResolveAs<Search>(hFindFile, vn::kernel::Kind::Find);
    if (!search)
        return FALSE;
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Advance(*search, *lpFindFileData)) {
        // The position stays at the end, so further calls give this same error.
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    return vn::kernel::RemoveHandle(hFindFile, vn::kernel::Kind::Find) ? TRUE : FALSE;
}
