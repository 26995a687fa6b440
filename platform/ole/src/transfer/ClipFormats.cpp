// Clipboard formats registered by name, shared by the whole process.
#include "com/ComInternal.h"
#include <winuserclip.h>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <vector>

namespace {

// Gives each distinct name a format number, its index in a process-wide table plus 0xC000, and
// maps numbers back to names. Names are only appended, so a number stays valid for the life of the
// process. Both public functions work under the table's mutex.
constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

struct FormatTable {
    std::mutex mutex;
    std::vector<std::wstring> names;  // index + kFirstRegistered is the format
};

FormatTable &Formats()
{
    // Never deleted, so the table remains usable while static objects are destroyed at exit.
    static FormatTable *s_table = new FormatTable;
    return *s_table;
}

// Ignores case: a pair of characters matches if either its lower or its upper forms agree.
bool SameName(const std::wstring &a, LPCWSTR b)
{
    size_t n = wcslen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (towlower(a[i]) != towlower(b[i]) && towupper(a[i]) != towupper(b[i])) return false;
    return true;
}

} // namespace

UINT RegisterClipboardFormatW(LPCWSTR lpszFormat)
{
    if (lpszFormat == nullptr || *lpszFormat == 0) return 0;
    FormatTable &table = Formats();
    // Search and append share one lock; otherwise two threads could give the same name two
    // numbers.
    std::lock_guard<std::mutex> lock(table.mutex);
    for (size_t i = 0; i < table.names.size(); ++i)
        if (SameName(table.names[i], lpszFormat)) return kFirstRegistered + static_cast<UINT>(i);
    // The range holds 0x4000 names; after that new names get 0, while known ones are still found
    // above.
    if (kFirstRegistered + table.names.size() > kLastRegistered) return 0;
    table.names.emplace_back(lpszFormat);
    return kFirstRegistered + static_cast<UINT>(table.names.size() - 1);
}

int GetClipboardFormatNameW(UINT format, LPWSTR lpszFormatName, int cchMaxCount)
{
    if (lpszFormatName == nullptr || cchMaxCount <= 0 || format < kFirstRegistered) return 0;
    FormatTable &table = Formats();
    std::lock_guard<std::mutex> lock(table.mutex);
    size_t index = format - kFirstRegistered;
    if (index >= table.names.size()) return 0;
    const std::wstring &name = table.names[index];
    // Leaves room for the terminator: a nine-character name with cchMaxCount 5 gives four
    // characters and returns 4.
    size_t n = std::min(name.size(), static_cast<size_t>(cchMaxCount - 1));
    wmemcpy(lpszFormatName, name.c_str(), n);
    lpszFormatName[n] = 0;
    return static_cast<int>(n);
}
