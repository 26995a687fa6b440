// Requests to end the program: SIGTERM and SIGHUP reach the handler on a
// thread of the platform, and end the process again once it is gone.
#include <vnsignals.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Collects the requests a handler gets, for a test to wait on. The handler keeps a plain pointer
// to it, so it must outlive the registration.
struct Heard {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<UINT> requests;
    std::thread::id thread;

    static void CALLBACK Proc(UINT request, LPVOID context)
    {
        auto &heard = *static_cast<Heard *>(context);
        std::lock_guard lock(heard.mutex);
        heard.requests.push_back(request);
        heard.thread = std::this_thread::get_id();
        heard.cv.notify_all();
    }

    // Returns false after ten seconds without enough requests. The count is checked under the lock
    // before waiting, so a request that came earlier is not missed.
    bool WaitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return requests.size() >= count; });
    }
};

bool IsDefault(int signal)
{
    // With no new action given, sigaction only reads the current one.
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    // The plain handler field has meaning only without SA_SIGINFO, so the flag is tested first.
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

} // namespace

TEST(EndRequests, SignalsBecomeCallsOnAnotherThread)
{
    Heard heard;
    ASSERT_TRUE(VnSetEndRequestHandler(&Heard::Proc, &heard));
    raise(SIGTERM);
    // Waiting here before the next signal fixes the order of the two requests.
    ASSERT_TRUE(heard.WaitFor(1));
    raise(SIGHUP);
    ASSERT_TRUE(heard.WaitFor(2));
    EXPECT_EQ(heard.requests, (std::vector<UINT> { VN_END_TERMINATE, VN_END_HANGUP }));
    EXPECT_NE(heard.thread, std::this_thread::get_id()) << "never inside the signal handler";

    ASSERT_TRUE(VnSetEndRequestHandler(nullptr, nullptr));
    EXPECT_TRUE(IsDefault(SIGTERM));
    EXPECT_TRUE(IsDefault(SIGHUP));
}

TEST(EndRequests, WithoutAHandlerTheyEndTheProcess)
{
    Heard heard;
    ASSERT_TRUE(VnSetEndRequestHandler(&Heard::Proc, &heard));
    // Removed before the fork, so the child inherits the restored signal actions.
    ASSERT_TRUE(VnSetEndRequestHandler(nullptr, nullptr));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        raise(SIGTERM);
        // Reached only if the signal did not end the child. It then exits normally and WIFSIGNALED
        // is false.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(heard.requests.empty());
}
