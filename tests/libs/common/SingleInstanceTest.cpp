// The single-instance guard: a second start hands its command line to the
// first; a guard left by a crashed instance is taken over; strangers and
// garbage are not heard.
#include "CommonTestSupport.h"

#include <Common/SingleInstance.h>

#include <afx.h>
#include <vnpath.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Received {
    std::mutex mutex;
    int count { 0 };
    std::vector<std::wstring> arguments;
    std::wstring folder;

    QCSingleInstance::Handler Handler()
    {
        return [this](const std::vector<CString>& args, const CString& from) {
            std::lock_guard lock(mutex);
            ++count;
            arguments.clear();
            for (const CString& arg : args)
                arguments.emplace_back(arg.GetString());
            folder = from.GetString();
        };
    }
};

// Connects to the guard's socket as a client of our own making.
int Connect(const CString& socketPath)
{
    const std::string native = VnToNativePath(socketPath);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, native.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

using SingleInstanceTest = CommonTest;

TEST_F(SingleInstanceTest, SecondStartHandsItsCommandLineToTheFirst)
{
    Received received;
    QCSingleInstance first;
    first.SetName(L"GuardTest");
    first.SetHandler(received.Handler());
    ASSERT_TRUE(first.Create(128));
    EXPECT_TRUE(first.IsGuarding());

    QCSingleInstance second;
    second.SetName(L"GuardTest");
    second.SetCommandLine({ CString(L"/dde"), CString(L"Dr\u00E4wing \U0001F600.vnd") });
    EXPECT_FALSE(second.Create(128));
    EXPECT_FALSE(second.IsGuarding());

    std::lock_guard lock(received.mutex);
    EXPECT_EQ(received.count, 1);
    EXPECT_EQ(received.arguments, (std::vector<std::wstring> { L"/dde", L"Dr\u00E4wing \U0001F600.vnd" }));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(received.folder, VnFromNativePath(cwd));

    // Other ids and names are other guards; one allowed to run beside us does.
    QCSingleInstance other;
    other.SetName(L"GuardTest");
    EXPECT_TRUE(other.Create(129));
    QCSingleInstance beside;
    beside.SetName(L"GuardTest");
    EXPECT_TRUE(beside.Create(128, TRUE, TRUE));
    EXPECT_FALSE(beside.IsGuarding());

    // The guard lives in the private runtime folder, for its owner only.
    struct stat st;
    ASSERT_EQ(stat(VnToNativePath(QCSingleInstance::GetSocketPath(L"GuardTest", 128)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(SingleInstanceTest, GuardOfACrashedInstanceIsTakenOver)
{
    // An instance that ends without closing its guard leaves its socket.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QCSingleInstance crashed;
        crashed.SetName(L"CrashTest");
        _exit(crashed.Create(7) && crashed.IsGuarding() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const CString socketPath = QCSingleInstance::GetSocketPath(L"CrashTest", 7);
    ASSERT_TRUE(std::filesystem::exists(VnToNativePath(socketPath))) << "the stale socket is there";

    Received received;
    QCSingleInstance next;
    next.SetName(L"CrashTest");
    next.SetHandler(received.Handler());
    ASSERT_TRUE(next.Create(7)) << "a dead instance's guard does not stop a new start";

    QCSingleInstance second;
    second.SetName(L"CrashTest");
    second.SetCommandLine({ CString(L"a.vnd") });
    EXPECT_FALSE(second.Create(7));
    std::lock_guard lock(received.mutex);
    EXPECT_EQ(received.count, 1);
}

TEST_F(SingleInstanceTest, GarbageAndStrangersAreNotHeard)
{
    Received received;
    QCSingleInstance first;
    first.SetName(L"NoiseTest");
    first.SetHandler(received.Handler());
    ASSERT_TRUE(first.Create(1));
    const CString socketPath = QCSingleInstance::GetSocketPath(L"NoiseTest", 1);

    const std::string garbage[] = {
        std::string("hello"),
        std::string("VNSI\x01\x00\x00\x00\xFF\xFF\xFF\x7F", 12),  // a body larger than allowed
        std::string("VNSI\x01\x00\x00\x00\x08\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\x00\x00", 20),  // string longer than the body
    };
    for (const std::string& message : garbage) {
        const int fd = Connect(socketPath);
        ASSERT_GE(fd, 0);
        send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        char ack = 0;
        EXPECT_LE(recv(fd, &ack, 1, 0), 0) << "no acknowledgement for garbage";
        close(fd);
    }

    // Another user is not heard even where the file system would let it in:
    // the guard asks the kernel who is calling.
    if (geteuid() == 0) {
        chmod(m_root.c_str(), 0711);
        chmod((m_root / "runtime").c_str(), 0711);
        chmod(VnToNativePath(socketPath).c_str(), 0666);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            const int fd = Connect(socketPath);
            if (fd < 0)
                _exit(3);
            // A well-formed hand-over of one empty folder and the argument "x".
            const std::string message("VNSI\x01\x00\x00\x00\x0E\x00\x00\x00"
                                      "\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00x\x00",
                                      26);
            send(fd, message.data(), message.size(), MSG_NOSIGNAL);
            char ack = 0;
            const bool heard = recv(fd, &ack, 1, 0) == 1;
            close(fd);
            _exit(heard ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a stranger was heard; 3: it could not connect";
        chmod((m_root / "runtime").c_str(), 0700);
        chmod(m_root.c_str(), 0700);
    }
    {
        std::lock_guard lock(received.mutex);
        EXPECT_EQ(received.count, 0);
    }

    QCSingleInstance second;
    second.SetName(L"NoiseTest");
    second.SetCommandLine({ CString(L"after the noise") });
    EXPECT_FALSE(second.Create(1));
    std::lock_guard lock(received.mutex);
    EXPECT_EQ(received.count, 1);
    EXPECT_EQ(received.arguments, (std::vector<std::wstring> { L"after the noise" }));
}
