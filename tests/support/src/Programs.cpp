/*
 * Runs other programs as child processes and exchanges text with them over pipes. RunProgram sees
 * one through from start to exit status. A Child is started, then spoken to with Say and ReadLine,
 * then ended with Wait; a VirtualDisplay learns its display number from the server it starts. Both
 * keep the process id while the process is theirs to end, and their destructors stop and reap it.
 */
#include <TestSupport/Programs.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

bool HasProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry, which a shell would take as the current folder, is passed over.
        if (folder.empty())
            continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

int RunProgram(const std::vector<std::string>& args, std::string* output)
{
    if (args.empty())
        return -1;
    int fds[2];
    // Both ends close on exec; only the copy that dup2 makes as descriptor 1 stays open in the
    // program.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our write end has to go first, or the loop below would never see the end of the output.
    close(fds[1]);
    char buffer[4096];
    ssize_t got = 0;
    // The pipe is drained even when nobody wants the output, and before waitpid: a program that
    // fills the pipe would otherwise block and never exit.
    while (started == 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0)
        if (output != nullptr)
            output->append(buffer, size_t(got));
    close(fds[0]);
    if (started != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// --- processes that talk, and a display to share ---------------------------------

bool Child::Start(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        return false;
    pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        // putenv keeps the pointer it is given; the strings live on in the forked copy until execv
        // replaces it.
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stream buffers inherited from the test program. Start
        // has already succeeded by then, so a failed exec shows up as status 127 from Wait.
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
    return pid > 0;
}

std::string Child::ReadLine(int timeoutMs)
{
    for (;;) {
        // One read may bring several lines or part of one: after "a\nb" the call returns "a" and
        // keeps "b" for the next. The time limit applies to each wait for more data.
        const size_t nl = buffered.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffered.substr(0, nl);
            buffered.erase(0, nl + 1);
            return line;
        }
        pollfd pfd = { out, POLLIN, 0 };
        if (poll(&pfd, 1, timeoutMs) <= 0)
            return std::string();
        char buf[4096];
        const ssize_t n = read(out, buf, sizeof(buf));
        if (n <= 0)
            return std::string();
        buffered.append(buf, static_cast<size_t>(n));
    }
}

void Child::Say(const std::string& line) { (void)!write(in, (line + "\n").data(), line.size() + 1); }

int Child::Wait()
{
    // The closed pipe gives the child the end of its input, its sign to finish.
    if (in >= 0)
        close(in);
    in = -1;
    int status = 0;
    // 200 rounds of 50 ms make the ten seconds.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // Cleared once reaped, so that the destructor does not signal an id the system may
            // have given to another process.
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
}

Child::~Child()
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
}

bool VirtualDisplay::Start()
{
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        return false;
    int fds[2];
    // Without close-on-exec, since the server must inherit the write end whose number -displayfd
    // names.
    if (pipe(fds) != 0)
        return false;
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24", nullptr);
        _exit(127);
    }
    // With our copy closed, the read below ends if the server dies before it reports.
    close(fds[1]);
    std::string number;
    pollfd pfd = { fds[0], POLLIN, 0 };
    char c;
    // The server sends its display number and a newline once it is ready; "99" becomes ":99". Each
    // byte may take up to ten seconds.
    while (poll(&pfd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return false;
    display = ":" + number;
    return true;
}

VirtualDisplay::~VirtualDisplay()
{
    if (pid > 0) {
        // SIGTERM rather than SIGKILL lets the server remove its lock and socket files.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace TestSupport
