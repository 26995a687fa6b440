#include "Common/RecordExceptionInfo.h"

#include "Common/AppRegistry.h"
#include "Common/AppUserFile.h"
#include "Common/FileName.h"

#include <afx.h>
#include <vnpath.h>
#include <vntext.h>
#include <winreg.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Everything on the way from a signal to the record's header and backtrace is
// async-signal-safe: no allocation, no locks, plain write(2). The registry
// dumps need both, so a crash has them written by a forked child that is
// given a few seconds and then killed, so that a lock held by the crashed
// thread can cost the dumps but never hang the program's end.

namespace {

constexpr int kMaxDepth = 16;
constexpr int kMaxValues = 5000;
constexpr int kMaxText = 512;
constexpr unsigned kDumpSeconds = 3;

// A small fixed-size text buffer for the safe path.
class CLine
{
public:
    CLine& operator<<(const char* text)
    {
        while (text && *text && m_length + 1 < sizeof m_text)
            m_text[m_length++] = *text++;
        return *this;
    }
    CLine& Number(unsigned long long value, int base = 10, int width = 0)
    {
        char digits[32];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % static_cast<unsigned>(base)];
            value /= static_cast<unsigned>(base);
        } while (value && count < 32);
        while (count < width && count < 32)
            digits[count++] = '0';
        while (count > 0 && m_length + 1 < sizeof m_text)
            m_text[m_length++] = digits[--count];
        return *this;
    }
    const char* c_str()
    {
        m_text[m_length] = '\0';
        return m_text;
    }
    void WriteTo(int fd)
    {
        size_t done = 0;
        while (done < m_length) {
            const ssize_t n = write(fd, m_text + done, m_length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        m_length = 0;
    }

private:
    char m_text[4400];
    size_t m_length { 0 };
};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "signal";
    }
}

// Civil date of a day count since 1970 (Howard Hinnant's algorithm), safe in
// a signal handler where gmtime is not.
void CivilFromDays(long long days, long long& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<long long>(yoe) + era * 400 + (month <= 2);
}

// "YYYYMMDD-HHMMSS" or "YYYY-MM-DD HH:MM:SS".
void AppendTime(CLine& line, time_t now, bool forName)
{
    long long year;
    unsigned month, day;
    const long long seconds = static_cast<long long>(now);
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CivilFromDays(days, year, month, day);
    const auto part = [&](unsigned long long v, int width) { line.Number(v, 10, width); };
    part(static_cast<unsigned long long>(year), 4);
    line << (forName ? "" : "-");
    part(month, 2);
    line << (forName ? "" : "-");
    part(day, 2);
    line << (forName ? "-" : " ");
    part(static_cast<unsigned long long>(rest / 3600), 2);
    line << (forName ? "" : ":");
    part(static_cast<unsigned long long>(rest % 3600 / 60), 2);
    line << (forName ? "" : ":");
    part(static_cast<unsigned long long>(rest % 60), 2);
}

// What the safe path needs, made ready when the recorder is installed.
struct Prepared {
    char folder[4096] {};
    char keys[2048] {};
    char program[256] {};
};
Prepared g_prepared;
std::atomic<bool> g_inHandler { false };

int OpenRecord(const char* folder, time_t now)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        CLine path;
        path << folder << "/crash-";
        AppendTime(path, now, true);
        path << "-";
        path.Number(static_cast<unsigned long long>(getpid()));
        if (attempt > 0) {
            path << "-";
            path.Number(static_cast<unsigned long long>(attempt));
        }
        path << ".txt";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void WriteHeader(int fd, const QCExceptionInfo* info, time_t now, const char* program)
{
    CLine line;
    line << (program && *program ? program : "program") << " crash record\n";
    line << "Time: ";
    AppendTime(line, now, false);
    line << " UTC\nProcess: ";
    line.Number(static_cast<unsigned long long>(getpid()));
    line << "\n";
    if (info && info->signal) {
        line << "Signal: ";
        line.Number(static_cast<unsigned long long>(info->signal));
        line << " " << SignalName(info->signal) << ", code ";
        if (info->code < 0)
            line << "-";
        line.Number(static_cast<unsigned long long>(info->code < 0 ? -static_cast<long long>(info->code) : info->code));
        // Only a fault the kernel reports (positive codes) has an address.
        if (info->code > 0) {
            line << ", address 0x";
            line.Number(reinterpret_cast<uintptr_t>(info->address), 16);
        }
        line << "\n";
    }
    if (info && info->what) {
        line << "Exception: ";
        // One line of at most a few hundred printable characters.
        char what[400];
        size_t length = 0;
        for (const char* p = info->what; *p && length + 1 < sizeof what; ++p)
            what[length++] = static_cast<unsigned char>(*p) < 0x20 ? ' ' : *p;
        what[length] = '\0';
        line << what << "\n";
    }
    line << "Backtrace:\n";
    line.WriteTo(fd);
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
}

// Value and key names that may hold what others must not read.
bool IsSecretName(const std::wstring& name)
{
    static const wchar_t* const kWords[] = { L"pass", L"pwd", L"secret", L"token", L"credential", L"serial",
                                             L"licen", L"auth", L"cookie", L"session", L"private", L"apikey" };
    std::wstring lower;
    for (wchar_t c : name)
        lower += VnToLower(c);
    for (const wchar_t* word : kWords)
        if (lower.find(word) != std::wstring::npos)
            return true;
    return false;
}

std::string Printable(const std::wstring& text)
{
    std::wstring cut = text.size() > kMaxText ? text.substr(0, kMaxText) + L"..." : text;
    for (wchar_t& c : cut)
        if (c < 0x20)
            c = L'?';
    return VnWideToUtf8(cut);
}

class CDumper
{
public:
    explicit CDumper(std::string& out) : m_out(out) {}

    void Key(HKEY root, const std::wstring& path, const std::wstring& shown, int depth)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            m_out += "[" + Printable(shown) + "] (missing)\n";
            return;
        }
        m_out += "[" + Printable(shown) + "]\n";
        // Buffers live on the heap: a crash is dumped on the small signal stack.
        std::vector<BYTE> data;
        std::vector<wchar_t> name(16384);
        for (DWORD index = 0; m_values < kMaxValues; ++index) {
            DWORD nameLength = 16384, type = 0, size = 0;
            if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
                break;
            ++m_values;
            const std::wstring valueName(name.data(), nameLength);
            m_out += valueName.empty() ? std::string("@") : "\"" + Printable(valueName) + "\"";
            m_out += "=";
            if (IsSecretName(valueName)) {
                m_out += "(withheld)\n";
                continue;
            }
            data.assign(size + sizeof(wchar_t), 0);
            nameLength = 16384;
            if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size) !=
                ERROR_SUCCESS) {
                m_out += "(unreadable)\n";
                continue;
            }
            Value(type, data.data(), size);
        }
        std::vector<std::wstring> subKeys;
        for (DWORD index = 0;; ++index) {
            DWORD length = 256;
            if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            subKeys.emplace_back(name.data(), length);
        }
        RegCloseKey(key);
        for (const std::wstring& sub : subKeys) {
            if (IsSecretName(sub)) {
                m_out += "[" + Printable(shown + L"\\" + sub) + "] (withheld)\n";
                continue;
            }
            if (depth < kMaxDepth && m_values < kMaxValues)
                Key(root, path + L"\\" + sub, shown + L"\\" + sub, depth + 1);
        }
    }

private:
    void Value(DWORD type, const BYTE* data, DWORD size)
    {
        char number[64];
        switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
            text = text.substr(0, text.find(L'\0'));
            m_out += "\"" + Printable(text) + "\"\n";
            break;
        }
        case REG_DWORD:
            if (size >= 4) {
                DWORD value;
                std::memcpy(&value, data, 4);
                std::snprintf(number, sizeof number, "dword:%08x (%u)\n", value, value);
                m_out += number;
                break;
            }
            [[fallthrough]];
        default:
            std::snprintf(number, sizeof number, "(type %u, %u bytes)\n", type, size);
            m_out += number;
            break;
        }
    }

    std::string& m_out;
    int m_values { 0 };
};

// "<file>;<root>\<key>;..." into the dump text.
std::string DumpRegistries(const char* keys)
{
    std::string out;
    if (!keys)
        return out;
    const std::string all(keys);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t semi = all.find(';', pos);
        const std::string file = all.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        if (semi == std::string::npos)
            break;
        pos = semi + 1;
        semi = all.find(';', pos);
        const std::string key = all.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        pos = semi == std::string::npos ? all.size() : semi + 1;

        const std::wstring wide = VnUtf8ToWide(key);
        const size_t slash = wide.find(L'\\');
        const std::wstring rootName = wide.substr(0, slash);
        const std::wstring path = slash == std::wstring::npos ? std::wstring() : wide.substr(slash + 1);
        HKEY root = nullptr;
        std::wstring shownRoot;
        if (VnEqualNoCase(rootName, L"HKCU") || VnEqualNoCase(rootName, L"HKEY_CURRENT_USER")) {
            root = HKEY_CURRENT_USER;
            shownRoot = L"HKEY_CURRENT_USER";
        } else if (VnEqualNoCase(rootName, L"HKLM") || VnEqualNoCase(rootName, L"HKEY_LOCAL_MACHINE")) {
            root = HKEY_LOCAL_MACHINE;
            shownRoot = L"HKEY_LOCAL_MACHINE";
        }
        out += "\n== " + Printable(VnUtf8ToWide(file)) + " ==\n";
        // Only the program's own keys: a whole root is not the program's to show.
        if (!root || path.empty()) {
            out += "(not dumped)\n";
            continue;
        }
        CDumper(out).Key(root, path, shownRoot + L"\\" + path, 0);
    }
    return out;
}

void WriteText(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}

std::string ProgramName()
{
    QCAppRegistry& app = QCAppRegistry::Instance();
    if (app.IsInitialised())
        return VnWideToUtf8((app.GetProduct() + L" " + app.GetVersion()).GetString());
    return program_invocation_short_name;
}

void OnFatalSignal(int signal, siginfo_t* si, void*)
{
    if (!g_inHandler.exchange(true)) {
        const time_t now = time(nullptr);
        const int fd = OpenRecord(g_prepared.folder, now);
        if (fd >= 0) {
            QCExceptionInfo info;
            info.signal = signal;
            info.code = si ? si->si_code : 0;
            info.address = si ? si->si_addr : nullptr;
            WriteHeader(fd, &info, now, g_prepared.program);
            // A plain fork would run the process's fork handlers, which take
            // locks the crashed thread may hold.
            const long child = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
            if (child == 0) {
                sigset_t alarmOnly;
                sigemptyset(&alarmOnly);
                sigaddset(&alarmOnly, SIGALRM);
                std::signal(SIGALRM, SIG_DFL);
                sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
                alarm(kDumpSeconds);
                WriteText(fd, DumpRegistries(g_prepared.keys));
                _exit(0);
            }
            if (child > 0) {
                int status = 0;
                while (waitpid(static_cast<pid_t>(child), &status, 0) < 0 && errno == EINTR) {
                }
            }
            close(fd);
        }
    }
    // The handler was reset on entry: the signal now ends the process as it
    // would have without us (a fault repeats when the handler returns).
    std::signal(signal, SIG_DFL);
    raise(signal);
}

bool CopyText(char* target, size_t size, const std::string& text)
{
    if (text.size() >= size)
        return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

CString QCGetCrashRecordFolder()
{
    CString folder;
    if (QCAppUserFile::Instance().GetUserFolderName(L"Crash Records", folder, TRUE))
        return folder;
    return QCFileName::GetTempPathName();
}

LONG QCRecordExceptionInfo(const QCExceptionInfo* info, const char* registryKeys)
{
    const CString folder = QCGetCrashRecordFolder();
    const std::string native = folder.IsEmpty() ? std::string() : VnToNativePath(folder);
    if (native.empty())
        return EXCEPTION_EXECUTE_HANDLER;
    const time_t now = time(nullptr);
    const int fd = OpenRecord(native.c_str(), now);
    if (fd < 0)
        return EXCEPTION_EXECUTE_HANDLER;
    WriteHeader(fd, info, now, ProgramName().c_str());
    WriteText(fd, DumpRegistries(registryKeys));
    close(fd);
    return EXCEPTION_EXECUTE_HANDLER;
}

BOOL QCInstallCrashRecorder(const char* registryKeys)
{
    const CString folder = QCGetCrashRecordFolder();
    const std::string native = folder.IsEmpty() ? std::string() : VnToNativePath(folder);
    if (native.empty() || !CopyText(g_prepared.folder, sizeof g_prepared.folder, native) ||
        !CopyText(g_prepared.keys, sizeof g_prepared.keys, registryKeys ? registryKeys : "") ||
        !CopyText(g_prepared.program, sizeof g_prepared.program, ProgramName().substr(0, 200)))
        return FALSE;
    // backtrace loads its unwinder on first use; that must not happen in the handler.
    void* frames[4];
    backtrace(frames, 4);

    static char alternateStack[1 << 18];
    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigfillset(&action.sa_mask);
    for (int signal : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
        if (sigaction(signal, &action, nullptr) != 0)
            return FALSE;
    return TRUE;
}
