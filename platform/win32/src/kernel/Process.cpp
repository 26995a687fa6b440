// Processes this one starts, GetExitCodeProcess, and this process's own
// arguments.
#include "Kernel.h"

#include <vnpath.h>
#include <vnprocess.h>
#include <vntext.h>
#include <shellapi.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace vn::kernel {
namespace {

// A path as the program may give it, or a bare name for the search path.
std::string NativeProgram(const std::wstring &program)
{
    // With no slash and no drive colon it is a bare name: "xdg-open" is left for the search, while
    // "C:tool" and "bin\tool" go through the path conversion.
    if (program.find_first_of(L"\\/") == std::wstring::npos && !(program.size() > 1 && program[1] == L':'))
        return VnWideToFileName(program);
    return VnToNativePath(program);
}

// Turns a waitpid status into one exit code: what the program returned, or 128 plus the number of
// the signal that ended it, as shells do, so SIGKILL (9) reads 137.
DWORD ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return static_cast<DWORD>(128 + WTERMSIG(status));
    return 0;
}

// One thread per started process waits for its end, so that the handle is
// signalled without anyone polling.
void WatchForEnd(std::shared_ptr<Process> process, pid_t pid)
{
    // The thread is detached and holds a reference, so the child is reaped and the Process stays
    // alive even after the program has closed its handle.
    std::thread([process = std::move(process), pid] {
        int status = 0;
        pid_t ended;
        while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // The guard ends with the lambda's body, before the captured reference goes, so this
        // thread does not destroy the Process with WaitLock held.
        std::lock_guard guard(WaitLock());
        process->m_exitCode = ended == pid ? ExitCodeOf(status) : 0;
        process->m_exited = true;
        process->WakeWaiters();
    }).detach();
}

class SpawnAttributes {
public:
    SpawnAttributes()
    {
        posix_spawnattr_init(&m_attributes);
        // The new program starts with every signal at its default and none
        // blocked, whatever this thread had set.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        // Without these flags posix_spawn ignores the signal set and the mask stored above.
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes &) = delete;
    SpawnAttributes &operator=(const SpawnAttributes &) = delete;
    const posix_spawnattr_t *get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

} // namespace
} // namespace vn::kernel

using namespace vn::kernel;

// Starts a program with arguments already split; arguments[0] is the name the child sees as its
// own. On success the caller owns hProcess, while hThread is null and the thread id 0. On failure
// lpProcessInformation is left untouched.
BOOL VnCreateProcess(LPCWSTR program, const std::vector<std::wstring> &arguments,
                     LPPROCESS_INFORMATION lpProcessInformation)
{
    if (!program || !*program || arguments.empty() || !lpProcessInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string native = NativeProgram(program);
    if (native.empty())
        return FALSE;  // the path conversion said why
    std::vector<std::string> copies;
    copies.reserve(arguments.size());
    for (const std::wstring &argument : arguments)
        copies.push_back(VnWideToFileName(argument));
    // These pointers lead into the strings of copies, which must therefore stay unchanged until
    // the spawn. The closing null pointer marks the end of the list.
    std::vector<char *> argv;
    for (std::string &copy : copies)
        argv.push_back(copy.data());
    argv.push_back(nullptr);

    const bool search = native.find('/') == std::string::npos;
    SpawnAttributes attributes;
    pid_t pid = 0;
    // Both calls return the error number instead of setting errno.
    const int error = search ? posix_spawnp(&pid, native.c_str(), nullptr, attributes.get(), argv.data(), environ)
                             : posix_spawn(&pid, native.c_str(), nullptr, attributes.get(), argv.data(), environ);
    if (error != 0) {
        SetLastError(error == ENOEXEC ? ERROR_BAD_EXE_FORMAT : VnErrorFromErrno(error, search ? std::string() : native));
        return FALSE;
    }
    auto process = std::make_shared<Process>(static_cast<DWORD>(pid));
    HANDLE handle = InsertHandle(process);
    // Runs even when no handle could be made: the child has started and must be reaped.
    WatchForEnd(process, pid);
    if (!handle)
        return FALSE;
    *lpProcessInformation = { handle, nullptr, static_cast<DWORD>(pid), 0 };
    return TRUE;
}

// Splits a command line the Windows way, with rules for the program's name that differ from those
// for the rest. A null or empty line gives an empty list, but leading white space gives an empty
// name: " a" yields an empty string and "a".
std::vector<std::wstring> VnSplitCommandLine(LPCWSTR commandLine)
{
    std::vector<std::wstring> arguments;
    if (!commandLine)
        return arguments;
    const std::wstring line(commandLine);
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    size_t i = 0;
    // The program's name: quoted or up to white space, backslashes as they are.
    std::wstring name;
    if (i < line.size() && line[i] == L'"') {
        const size_t end = line.find(L'"', i + 1);
        name = line.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
        i = end == std::wstring::npos ? line.size() : end + 1;
    } else {
        while (i < line.size() && !blank(line[i]))
            name += line[i++];
    }
    if (name.empty() && line.empty())
        return arguments;
    arguments.push_back(name);
    for (;;) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::wstring argument;
        bool quoted = false;
        // Quotes may sit inside a word, so a" "b is the single argument "a b". A lone pair of
        // quotes still yields an empty argument.
        while (i < line.size() && (quoted || !blank(line[i]))) {
            if (line[i] == L'\\') {
                size_t slashes = 0;
                while (i < line.size() && line[i] == L'\\')
                    ++slashes, ++i;
                // Backslashes are escapes only in front of a quote, where each pair stands for
                // one. Three and a quote give one backslash and a literal quote; two and a quote
                // give one backslash, and the quote is left for the next pass, where it switches
                // quoting. Elsewhere they are all kept.
                if (i < line.size() && line[i] == L'"') {
                    argument.append(slashes / 2, L'\\');
                    if (slashes % 2) {
                        argument += L'"';
                        ++i;
                    }
                } else {
                    argument.append(slashes, L'\\');
                }
            } else if (line[i] == L'"') {
                // Inside quotes a doubled quote is one literal quote and quoting goes on: "a""b"
                // yields a"b.
                if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
                    argument += L'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += line[i++];
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION lpProcessInformation)
{
    if (lpEnvironment || lpCurrentDirectory || (dwCreationFlags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::vector<std::wstring> arguments = VnSplitCommandLine(lpCommandLine);
    // The application name decides which file runs, but the child still gets the command line's
    // first word as its argv[0]. With neither given, program is empty and VnCreateProcess refuses
    // it.
    const std::wstring program = lpApplicationName && *lpApplicationName ? std::wstring(lpApplicationName)
                                 : arguments.empty()                      ? std::wstring()
                                                                          : arguments.front();
    if (arguments.empty())
        arguments.push_back(program);
    return VnCreateProcess(program.c_str(), arguments, lpProcessInformation);
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    auto process = ResolveAs<Process>(hProcess, Kind::Process);
    if (!process)
        return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // m_exitCode starts as STILL_ACTIVE, so asking about a running process succeeds with that
    // value.
    std::lock_guard guard(WaitLock());
    *lpExitCode = process->m_exitCode;
    return TRUE;
}

std::vector<std::wstring> VnGetProcessArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::wstring> arguments;
    // Each argument ends in a NUL, so an empty one shows as two in a row: a, NUL, NUL, b, NUL
    // gives "a", an empty string and "b". The last NUL moves start to the end and adds nothing.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        arguments.push_back(VnFileNameToWide(std::string_view(all).substr(start, end - start)));
        start = end + 1;
    }
    return arguments;
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR, LPCWSTR, INT)
{
    const auto result = [](uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
    if (lpOperation != nullptr && *lpOperation != 0 && std::wstring(lpOperation) != L"open")
        return result(SE_ERR_NOASSOC);
    if (lpFile == nullptr || *lpFile == 0)
        return result(SE_ERR_FNF);
    std::wstring target(lpFile);
    // An address goes to the opener as it stands; a path must exist and
    // goes as this system's file name.
    const bool address = target.find(L"://") != std::wstring::npos || target.rfind(L"mailto:", 0) == 0;
    if (!address) {
        const std::string native = VnToNativePath(target);
        if (native.empty() || ::access(native.c_str(), F_OK) != 0)
            return result(SE_ERR_FNF);
        // Back to wide characters, because VnCreateProcess converts its arguments to file names
        // itself.
        target = VnFileNameToWide(native);
    }
    PROCESS_INFORMATION info {};
    const std::wstring opener = L"xdg-open";
    if (!VnCreateProcess(opener.c_str(), { opener, target }, &info))
        return result(SE_ERR_NOASSOC);
    CloseHandle(info.hProcess);
    // Callers of ShellExecute take a value above 32 as success.
    return result(42);
}
