// SIGTERM and SIGHUP as calls on a thread of ours. A signal handler may do
// little more than write, so it writes the request to a pipe and a thread
// that reads the pipe calls the program.
#include <vnsignals.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

struct EndRequests {
    std::recursive_mutex mutex;  // guards proc and context, and is held while proc runs
    VNENDREQUESTPROC proc { nullptr };
    LPVOID context { nullptr };
    int pipe[2] { -1, -1 };
    pid_t readerProcess { 0 };  // the process whose thread reads the pipe
};

EndRequests &TheRequests()
{
    static auto *requests = new EndRequests;  // the reader thread may outlive static destruction
    return *requests;
}

int g_writeEnd = -1;

int SignalOf(UINT request)
{
    return request == VN_END_HANGUP ? SIGHUP : SIGTERM;
}

void OnEndSignal(int signal)
{
    const int saved = errno;
    const char request = signal == SIGHUP ? VN_END_HANGUP : VN_END_TERMINATE;
    if (g_writeEnd >= 0)
        [[maybe_unused]] const ssize_t n = ::write(g_writeEnd, &request, 1);
    errno = saved;
}

void SetDisposition(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void Deliver(EndRequests &requests, UINT request)
{
    std::lock_guard lock(requests.mutex);
    if (requests.proc) {
        requests.proc(request, requests.context);
        return;
    }
    // Nobody listens any more: the request takes the effect it would have
    // had, now that the default disposition is back.
    raise(SignalOf(request));
}

bool StartReader(EndRequests &requests)
{
    if (requests.readerProcess == getpid())
        return true;
    if (pipe2(requests.pipe, O_CLOEXEC) != 0)
        return false;
    requests.readerProcess = getpid();
    // A flood of signals must never block the handler.
    fcntl(requests.pipe[1], F_SETFL, fcntl(requests.pipe[1], F_GETFL) | O_NONBLOCK);
    g_writeEnd = requests.pipe[1];
    // A forked copy has no reader: its requests are its own, and end it.
    static const int registered = pthread_atfork(nullptr, nullptr, [] {
        g_writeEnd = -1;
        SetDisposition(SIG_DFL);
    });
    (void)registered;
    std::thread([&requests, readEnd = requests.pipe[0]] {
        for (;;) {
            char request = 0;
            const ssize_t n = ::read(readEnd, &request, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1)
                return;
            Deliver(requests, static_cast<UINT>(request));
        }
    }).detach();
    return true;
}

} // namespace

BOOL VnSetEndRequestHandler(VNENDREQUESTPROC proc, LPVOID context)
{
    EndRequests &requests = TheRequests();
    std::lock_guard lock(requests.mutex);
    if (proc && !StartReader(requests)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    requests.proc = proc;
    requests.context = context;
    SetDisposition(proc ? &OnEndSignal : SIG_DFL);
    return TRUE;
}
