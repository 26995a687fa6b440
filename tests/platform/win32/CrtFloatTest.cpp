// The floating-point control word: set bits mask exceptions, the status word
// shows what was raised, and a trapped exception raises SIGFPE.
#include <crtfloat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(FloatControl, MasksStatusAndTraps)
{
    const unsigned int before = _controlfp(0, 0);
    EXPECT_EQ(before & _MCW_EM, _MCW_EM) << "every exception masked by default";

    _clearfp();
    volatile double zero = 0.0;
    volatile double result = 1.0 / zero;
    (void)result;
    EXPECT_TRUE(_statusfp() & _SW_ZERODIVIDE);
    EXPECT_TRUE(_clearfp() & _SW_ZERODIVIDE);
    EXPECT_EQ(_statusfp() & _SW_ZERODIVIDE, 0u);

    // Only the bits of the mask change.
    EXPECT_EQ(_controlfp(0, _EM_ZERODIVIDE) & _MCW_EM, _MCW_EM & ~_EM_ZERODIVIDE);
    EXPECT_EQ(_controlfp(~0u, _EM_INEXACT) & _MCW_EM, _MCW_EM & ~_EM_ZERODIVIDE);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A sanitizer's own SIGFPE handler would turn the trap into an exit.
        std::signal(SIGFPE, SIG_DFL);
        volatile double trapped = 1.0 / zero;
        (void)trapped;
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGFPE);
    EXPECT_EQ(_controlfp(before, _MCW_EM) & _MCW_EM, before & _MCW_EM);
}
