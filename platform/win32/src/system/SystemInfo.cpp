// Environment variables, system and memory information, names of the
// machine and the user, the version, and debugger output.
#include <vnfolders.h>
#include <vnpath.h>
#include <vntext.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/sysinfo.h>
#include <unistd.h>

extern char **environ;

namespace {

// Copies a result the way GetEnvironmentVariable and its kin do: the length
// without the null when it fits, else the size needed with it.
DWORD ReturnValue(const std::wstring &value, LPWSTR buffer, DWORD size)
{
    // "abc" needs a size of 4: with 4 or more the result is 3, with less it is 4 and nothing is
    // written. A result below the size thus means success.
    if (!buffer || size < value.size() + 1)
        return static_cast<DWORD>(value.size() + 1);
    std::wmemcpy(buffer, value.c_str(), value.size() + 1);
    return static_cast<DWORD>(value.size());
}

// b comes with a length because FindVariable passes the start of a "NAME=value" entry, where no
// null follows the name.
bool SameNameNoCase(const std::string &a, const char *b, size_t bLength)
{
    if (a.size() != bLength)
        return false;
    for (size_t i = 0; i < bLength; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The environment's variable of that name, matched without case as Windows
// does when there is no exact match.
const char *FindVariable(const std::string &name)
{
    if (const char *value = std::getenv(name.c_str()))
        return value;
    // When several entries differ from the name only in case, the first in environ's order wins.
    // The result points into the environment itself, so Lookup converts it at once.
    for (char **entry = environ; entry && *entry; ++entry) {
        const char *equals = std::strchr(*entry, '=');
        if (equals && SameNameNoCase(name, *entry, static_cast<size_t>(equals - *entry)))
            return equals + 1;
    }
    return nullptr;
}

// The account entry of the effective user comes first, the USER variable second and a fixed word
// last, so there is a name even without an account entry. The returned string is a copy, as
// pw_name points into the local buffer.
std::string UserName()
{
    passwd pw;
    passwd *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    if (const char *user = std::getenv("USER"))
        return user;
    return "user";
}

// Keeps the part before the first dot, in upper case and cut to the length Windows allows, which
// is 15: "build-machine-042.lan" becomes "BUILD-MACHINE-0".
std::wstring ComputerName()
{
    char host[256] = {};
    // The array starts zeroed and its last byte is never offered, so even a truncated name ends in
    // a null.
    if (gethostname(host, sizeof host - 1) != 0 || !*host)
        std::strcpy(host, "localhost");
    std::string name(host);
    name = name.substr(0, name.find('.'));
    std::wstring wide = VnUtf8ToWide(name);
    for (wchar_t &c : wide)
        c = VnToUpper(c);
    return wide.substr(0, MAX_COMPUTERNAME_LENGTH);
}

// Variables a Windows program takes for granted, in their Windows form.
bool WindowsDefault(const std::string &name, std::wstring &value)
{
    auto is = [&](const char *n) { return SameNameNoCase(name, n, std::strlen(n)); };
    if (is("TEMP") || is("TMP")) {
        wchar_t buffer[MAX_PATH];
        // On success the count leaves out the null but includes the trailing backslash, hence n -
        // 1 below. A failure or a path too long for the buffer leaves the value empty, and the
        // variable counts as missing.
        DWORD n = GetTempPathW(MAX_PATH, buffer);
        value.assign(buffer, n > 0 && n < MAX_PATH ? n - 1 : 0);  // without the trailing backslash
        return !value.empty();
    }
    if (is("USERPROFILE") || is("HOMEPATH")) {
        // Without a home the variable is missing, as it would be on Windows
        // without a profile: nothing stands in for it.
        const std::string home = VnGetUserFolder(VnUserFolder::Home);
        if (home.empty())
            return false;
        value = VnFromNativePath(home);
        return true;
    }
    if (is("USERNAME")) {
        value = VnUtf8ToWide(UserName());
        return true;
    }
    if (is("COMPUTERNAME")) {
        value = ComputerName();
        return true;
    }
    return false;
}

// The real environment comes before the Windows defaults, so a TEMP set by the user wins over the
// computed one. A name with '=' is refused, since '=' ends the name in an environment entry.
bool Lookup(const std::wstring &name, std::wstring &value)
{
    std::string utf8 = VnWideToUtf8(name);
    if (utf8.empty() || utf8.find('=') != std::string::npos)
        return false;
    if (const char *found = FindVariable(utf8)) {
        value = VnUtf8ToWide(found);
        return true;
    }
    return WindowsDefault(utf8, value);
}

// Reads lines such as "MemAvailable:  2048 kB". The colon test keeps a key like "Swap" from
// matching "SwapTotal", the number ends at " kB", and the factor turns it into bytes: 2048 * 1024
// = 2097152. Zero also stands for a missing file or line.
uint64_t MeminfoValue(const char *key)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    size_t keyLength = std::strlen(key);
    while (std::getline(meminfo, line)) {
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':')
            return std::strtoull(line.c_str() + keyLength + 1, nullptr, 10) * 1024;
    }
    return 0;
}

// The address space in use, in bytes. On failure it is zero, and GlobalMemoryStatusEx then reports
// the whole range as available.
uint64_t VirtualSize()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 7, "VmSize:") == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    }
    return 0;
}

} // namespace

DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize)
{
    std::wstring value;
    if (!lpName || !Lookup(lpName, value)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // An empty value copied to a buffer returns 0, just as a missing variable does. Only the last
    // error tells the two apart, so an older error must be cleared here.
    if (value.empty())
        SetLastError(ERROR_SUCCESS);
    if (!value.empty() || (lpBuffer && nSize > 0))
        return ReturnValue(value, lpBuffer, nSize);
    // An empty value without a buffer still needs one character, for the null.
    return 1;
}

// A null value removes the variable, while an empty string sets it to empty. The change goes to
// the same environment that FindVariable reads, so later lookups in the process see it.
BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue)
{
    std::string name = lpName ? VnWideToUtf8(lpName) : std::string();
    if (name.empty() || name.find('=') != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int rc = lpValue ? setenv(name.c_str(), VnWideToUtf8(lpValue).c_str(), 1) : unsetenv(name.c_str());
    if (rc != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

// Scans the source once from left to right; inserted values are not expanded again. With A set to
// 1 and B unknown, "%A%-%B%" gives "1-%B%": "%A%" is replaced, "%B" is kept, and the last '%' has
// no partner and is copied alone.
DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize)
{
    if (!lpSrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring source = lpSrc, result;
    for (size_t i = 0; i < source.size();) {
        if (source[i] == L'%') {
            size_t close = source.find(L'%', i + 1);
            std::wstring value;
            // The test close > i + 1 passes over "%%", which holds no name: the first '%' is
            // copied as it is and the second may open a name.
            if (close != std::wstring::npos && close > i + 1 && Lookup(source.substr(i + 1, close - i - 1), value)) {
                result += value;
                i = close + 1;
                continue;
            }
            // An unknown name stays as written; its closing '%' may open the next.
            if (close != std::wstring::npos && close > i + 1) {
                result.append(source, i, close - i);
                i = close;
                continue;
            }
        }
        result += source[i++];
    }
    // The size counts the terminating null, whether or not it fits.
    if (lpDst && nSize >= result.size() + 1)
        std::wmemcpy(lpDst, result.c_str(), result.size() + 1);
    return static_cast<DWORD>(result.size() + 1);
}

// On success the count leaves out the null, on a short buffer it includes it: for "BOX" that is 3
// and 4.
BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize)
{
    if (!nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring name = ComputerName();
    if (!lpBuffer || *nSize < name.size() + 1) {
        *nSize = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::wmemcpy(lpBuffer, name.c_str(), name.size() + 1);
    *nSize = static_cast<DWORD>(name.size());
    return TRUE;
}

// Unlike in GetComputerNameW, the count includes the null on success as well: "user" gives 5
// either way. The error code for a short buffer differs too.
BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer)
{
    if (!pcbBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring name = VnUtf8ToWide(UserName());
    if (!lpBuffer || *pcbBuffer < name.size() + 1) {
        *pcbBuffer = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::wmemcpy(lpBuffer, name.c_str(), name.size() + 1);
    *pcbBuffer = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

// The structure must not be null. Clearing it first leaves zero in the fields that are not set
// below.
void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    SYSTEM_INFO &info = *lpSystemInfo;
    info = {};
    info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    info.dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    info.lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info.lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x00007FFFFFFEFFFFull);
    cpu_set_t set;
    int count = 0;
    // Counts the processors this process may run on, which can be fewer than the machine has. If
    // the query fails, the number online is used, and at least 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        count = CPU_COUNT(&set);
    if (count <= 0)
        count = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    // The mask has one bit for each processor, so the count may not exceed its width, 64 in a
    // 64-bit program.
    count = std::min(count, static_cast<int>(sizeof(DWORD_PTR) * 8));
    info.dwNumberOfProcessors = static_cast<DWORD>(count);
    // Four processors give (1 << 4) - 1 = 0xF. The full width is a case of its own because
    // shifting by all the bits of a type is undefined. The bits run from 0 up, whatever numbers
    // the affinity set holds.
    info.dwActiveProcessorMask = count >= static_cast<int>(sizeof(DWORD_PTR) * 8) ? ~DWORD_PTR(0)
                                                                                   : (DWORD_PTR(1) << count) - 1;
    info.dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    info.dwAllocationGranularity = 65536;
    info.wProcessorLevel = 6;
}

void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    GetSystemInfo(lpSystemInfo);
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer)
{
    // The caller must fill in dwLength before the call; any other size is refused and nothing is
    // written.
    if (!lpBuffer || lpBuffer->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct sysinfo si;
    if (sysinfo(&si) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    // sysinfo reports its amounts in units of mem_unit bytes, so each one has to be multiplied.
    const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    uint64_t total = static_cast<uint64_t>(si.totalram) * unit;
    uint64_t available = MeminfoValue("MemAvailable");
    // MemAvailable also counts caches that the kernel can give back, so it is preferred; free
    // memory plus buffers is the rougher substitute.
    if (available == 0)
        available = (static_cast<uint64_t>(si.freeram) + si.bufferram) * unit;
    // Without this limit the unsigned subtraction for the load could wrap around. With 16 GB in
    // all and 4 GB available the load is 100 - 25 = 75.
    available = std::min(available, total);
    uint64_t swapTotal = static_cast<uint64_t>(si.totalswap) * unit;
    uint64_t swapFree = static_cast<uint64_t>(si.freeswap) * unit;
    const uint64_t addressSpace = 0x00007FFFFFFE0000ull;
    lpBuffer->dwMemoryLoad = total ? static_cast<DWORD>(100 - (available * 100) / total) : 0;
    lpBuffer->ullTotalPhys = total;
    lpBuffer->ullAvailPhys = available;
    // The page file figures are memory and swap together, not swap alone.
    lpBuffer->ullTotalPageFile = total + swapTotal;
    lpBuffer->ullAvailPageFile = available + swapFree;
    lpBuffer->ullTotalVirtual = addressSpace;
    // The minimum keeps the subtraction from going below zero.
    lpBuffer->ullAvailVirtual = addressSpace - std::min(addressSpace, VirtualSize());
    lpBuffer->ullAvailExtendedVirtual = 0;
    return TRUE;
}

// Takes its figures from GlobalMemoryStatusEx and cuts each amount to 0x7FFFFFFF, the largest
// signed 32-bit number, so 8 GB reads as 2147483647. If that call fails, ex keeps its zeros and
// they are what the caller gets.
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer)
{
    MEMORYSTATUSEX ex = {};
    ex.dwLength = sizeof ex;
    GlobalMemoryStatusEx(&ex);
    const DWORDLONG cap = 0x7FFFFFFF;
    lpBuffer->dwLength = sizeof(MEMORYSTATUS);
    lpBuffer->dwMemoryLoad = ex.dwMemoryLoad;
    lpBuffer->dwTotalPhys = static_cast<SIZE_T>(std::min(cap, ex.ullTotalPhys));
    lpBuffer->dwAvailPhys = static_cast<SIZE_T>(std::min(cap, ex.ullAvailPhys));
    lpBuffer->dwTotalPageFile = static_cast<SIZE_T>(std::min(cap, ex.ullTotalPageFile));
    lpBuffer->dwAvailPageFile = static_cast<SIZE_T>(std::min(cap, ex.ullAvailPageFile));
    lpBuffer->dwTotalVirtual = static_cast<SIZE_T>(std::min(cap, ex.ullTotalVirtual));
    lpBuffer->dwAvailVirtual = static_cast<SIZE_T>(std::min(cap, ex.ullAvailVirtual));
}

// The caller names the structure it passed through its size field, and any other size is refused.
// Both forms begin with the same fields, so the extra ones are written only when the size says
// there is room for them.
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation)
{
    if (!lpVersionInformation || (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                                  lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    OSVERSIONINFOW &info = *lpVersionInformation;
    info.dwMajorVersion = 5;
    info.dwMinorVersion = 1;
    info.dwBuildNumber = 2600;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::wmemset(info.szCSDVersion, 0, 128);
    std::wcscpy(info.szCSDVersion, L"Service Pack 3");
    if (info.dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
        auto &ex = reinterpret_cast<OSVERSIONINFOEXW &>(info);
        ex.wServicePackMajor = 3;
        ex.wServicePackMinor = 0;
        ex.wSuiteMask = 0x0100;  // single user terminal services
        ex.wProductType = VER_NT_WORKSTATION;
        ex.wReserved = 0;
    }
    return TRUE;
}

// Packs the version that GetVersionExW reports: major in the low byte, minor in the next, build in
// the high word. 5.1.2600 gives 0x0A280105; the clear top bit marks the NT family.
DWORD GetVersion()
{
    return (2600u << 16) | (1u << 8) | 5u;
}

void OutputDebugStringW(LPCWSTR lpOutputString)
{
    // Read once, at the first call, so setting VN_DEBUG later changes nothing. Being set is
    // enough, even to an empty value.
    static const bool enabled = std::getenv("VN_DEBUG") != nullptr;
    if (enabled && lpOutputString) {
        std::string text = VnWideToUtf8(lpOutputString);
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

void OutputDebugStringA(LPCSTR lpOutputString)
{
    if (lpOutputString)
        OutputDebugStringW(VnAnsiToWide(lpOutputString).c_str());
}

void DebugBreak()
{
    // Without a debugger or a handler, SIGTRAP ends the process.
    std::raise(SIGTRAP);
}

// TracerPid is the process id of the tracer, or 0 when nobody traces this process.
BOOL IsDebuggerPresent()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 10, "TracerPid:") == 0)
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    return FALSE;
}

// The first line of /proc/stat counts every processor's time in clock ticks:
// user, nice, system, idle, iowait, irq, softirq, steal. Waiting for input
// and output counts as idle, and kernel time holds the idle time.
BOOL GetSystemTimes(LPFILETIME lpIdleTime, LPFILETIME lpKernelTime, LPFILETIME lpUserTime)
{
    std::ifstream stat("/proc/stat");
    std::string name;
    unsigned long long field[8] = {};
    if (!(stat >> name) || name != "cpu") {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // Once a read fails the stream stays failed, so on a shorter line the remaining fields all
    // become 0.
    for (unsigned long long& value : field)
        if (!(stat >> value))
            value = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const auto store = [ticks](LPFILETIME time, unsigned long long count) {
        if (!time)
            return;
        // Converts clock ticks to units of 100 ns. Whole seconds and the rest are converted apart
        // so that a large count is not multiplied by ten million at once. With 100 ticks per
        // second, 250 gives 2 * 10000000 + 50 * 10000000 / 100 = 25000000, or 2.5 s.
        const unsigned long long units = count / ticks * 10000000ull + count % ticks * 10000000ull / ticks;
        time->dwLowDateTime = static_cast<DWORD>(units);
        time->dwHighDateTime = static_cast<DWORD>(units >> 32);
    };
    const unsigned long long idle = field[3] + field[4];
    store(lpIdleTime, idle);
    // As the idle time is included, a caller finds the busy time as kernel plus user minus idle.
    store(lpKernelTime, field[2] + field[5] + field[6] + idle);
    store(lpUserTime, field[0] + field[1]);
    return TRUE;
}
