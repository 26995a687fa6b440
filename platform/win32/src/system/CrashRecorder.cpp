// Crash records from fatal signals and from exceptions.
//
// Everything on the way from a signal to the record's header and backtrace is
// async-signal-safe: no allocation, no locks, plain write(2). The program's
// detail needs both, so after a fault it is written by a child made with a
// raw clone, given a few seconds and then killed.
#include <vncrash.h>
#include <vnpath.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr unsigned kDetailSeconds = 3;

// A small fixed-size text buffer for the safe path.
class CLine
{
public:
    CLine &operator<<(const char *text)
    {
        while (text && *text && m_length + 1 < sizeof m_text)
            m_text[m_length++] = *text++;
        return *this;
    }
    CLine &Number(unsigned long long value, int base = 10, int width = 0)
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
    const char *c_str()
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

const char *SignalName(int signal)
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
void CivilFromDays(long long days, long long &year, unsigned &month, unsigned &day)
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
void AppendTime(CLine &line, time_t now, bool forName)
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
    char program[256] {};
    VNCRASHDETAILPROC detail { nullptr };
};
Prepared g_prepared;
std::atomic<bool> g_inHandler { false };

int OpenRecord(const char *folder, time_t now)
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

void WriteHeader(int fd, const VnCrashInfo &info, time_t now, const char *program)
{
    CLine line;
    line << (program && *program ? program : "program") << " crash record\n";
    line << "Time: ";
    AppendTime(line, now, false);
    line << " UTC\nProcess: ";
    line.Number(static_cast<unsigned long long>(getpid()));
    line << "\n";
    if (info.signal) {
        line << "Signal: ";
        line.Number(static_cast<unsigned long long>(info.signal));
        line << " " << SignalName(info.signal) << ", code ";
        if (info.code < 0)
            line << "-";
        line.Number(static_cast<unsigned long long>(info.code < 0 ? -static_cast<long long>(info.code) : info.code));
        // Only a fault the kernel reports (positive codes) has an address.
        if (info.code > 0) {
            line << ", address 0x";
            line.Number(reinterpret_cast<uintptr_t>(info.address), 16);
        }
        line << "\n";
    }
    if (info.what) {
        line << "Exception: ";
        // One line of at most a few hundred printable characters.
        char what[400];
        size_t length = 0;
        for (const char *p = info.what; *p && length + 1 < sizeof what; ++p)
            what[length++] = static_cast<unsigned char>(*p) < 0x20 ? ' ' : *p;
        what[length] = '\0';
        line << what << "\n";
    }
    line << "Backtrace:\n";
    line.WriteTo(fd);
    void *frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
}

void WriteText(int fd, const std::string &text)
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

void OnFatalSignal(int signal, siginfo_t *si, void *)
{
    if (!g_inHandler.exchange(true)) {
        const time_t now = time(nullptr);
        const int fd = OpenRecord(g_prepared.folder, now);
        if (fd >= 0) {
            VnCrashInfo info;
            info.signal = signal;
            info.code = si ? si->si_code : 0;
            info.address = si ? si->si_addr : nullptr;
            WriteHeader(fd, info, now, g_prepared.program);
            // A plain fork would run the process's fork handlers, which take
            // locks the crashed thread may hold.
            const long child = g_prepared.detail ? syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0) : -1;
            if (child == 0) {
                sigset_t alarmOnly;
                sigemptyset(&alarmOnly);
                sigaddset(&alarmOnly, SIGALRM);
                std::signal(SIGALRM, SIG_DFL);
                sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
                alarm(kDetailSeconds);
                WriteText(fd, g_prepared.detail());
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

bool CopyText(char *target, size_t size, const std::string &text)
{
    if (text.size() >= size)
        return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

std::string NativeFolder(LPCWSTR folder)
{
    return folder && *folder ? VnToNativePath(folder) : std::string();
}

} // namespace

BOOL VnWriteCrashRecord(LPCWSTR folder, LPCSTR program, const VnCrashInfo &info, const std::string &detail)
{
    const std::string native = NativeFolder(folder);
    if (native.empty())
        return FALSE;
    const time_t now = time(nullptr);
    const int fd = OpenRecord(native.c_str(), now);
    if (fd < 0) {
        VnSetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    WriteHeader(fd, info, now, program);
    WriteText(fd, detail);
    close(fd);
    return TRUE;
}

BOOL VnInstallCrashRecorder(LPCWSTR folder, LPCSTR program, VNCRASHDETAILPROC detail)
{
    const std::string native = NativeFolder(folder);
    if (native.empty() || !CopyText(g_prepared.folder, sizeof g_prepared.folder, native)
        || !CopyText(g_prepared.program, sizeof g_prepared.program, program ? program : "")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_prepared.detail = detail;
    // backtrace loads its unwinder on first use; that must not happen in the handler.
    void *frames[4];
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
        if (sigaction(signal, &action, nullptr) != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    return TRUE;
}
