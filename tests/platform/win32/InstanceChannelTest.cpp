// The single-instance channel: a later start reaches the holder, a guard left
// by a process that ended is taken over, and garbage and strangers are not
// heard.
#include <vninstance.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using vn::win32::InstanceChannel;

// Gives each test its own runtime folder through XDG_RUNTIME_DIR, so its sockets cannot meet those
// of a running program, and puts the variable back afterwards.
class InstanceChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An unset variable and an empty one are both kept as an empty string, and TearDown unsets
        // the variable for either.
        if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"))
            m_savedRuntime = runtime;
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and
        // m_root can be taken from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "vnchannel-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::create_directory(m_root / "runtime");
        // The mode is set explicitly, since the one create_directory gives depends on the
        // process's umask.
        chmod((m_root / "runtime").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
    }

    void TearDown() override
    {
        if (m_savedRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_savedRuntime.c_str(), 1);
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::filesystem::path m_root;
    std::string m_savedRuntime;
};

namespace {

// Records what a channel delivers. The mutex guards the messages, as the receiver can run on a
// thread other than the test's.
struct Inbox {
    std::mutex mutex;
    std::vector<std::string> messages;
    bool accept { true };

    // The function keeps a pointer to this object, so the Inbox must outlive the channel. The
    // tests declare it before the channel, which destroys it after.
    InstanceChannel::Receiver Receiver()
    {
        return [this](const std::string &message) {
            std::lock_guard lock(mutex);
            // The message is recorded before the answer is given, so refused messages show up in
            // the list too.
            messages.push_back(message);
            return accept;
        };
    }
};

// Connects to the socket as a client of our own making.
int ConnectTo(const std::string &socketPath)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the array, which was zeroed, so the path stays terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // A failure of socket or of connect both end as -1, and a socket that could not connect is
    // closed here. Otherwise the caller owns the descriptor.
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TEST_F(InstanceChannels, LaterStartReachesTheHolderVerbatim)
{
    Inbox inbox;
    InstanceChannel first;
    ASSERT_EQ(first.Open(L"Vn Test/1", inbox.Receiver()), InstanceChannel::Result::First);
    EXPECT_TRUE(first.IsOpen());
    InstanceChannel second;
    EXPECT_EQ(second.Open(L"Vn Test/1", nullptr), InstanceChannel::Result::Another);
    EXPECT_FALSE(second.IsOpen());

    // The explicit length keeps the embedded null from ending the string. The literal has 18
    // characters, so 19 takes in its closing null as well and checks that nulls at the end
    // survive.
    const std::string message("bytes\0with nulls \xFF", 19);
    EXPECT_TRUE(InstanceChannel::Send(L"Vn Test/1", message));
    // A message the holder does not take is not acknowledged.
    inbox.accept = false;
    EXPECT_FALSE(InstanceChannel::Send(L"Vn Test/1", "refused"));
    {
        std::lock_guard lock(inbox.mutex);
        EXPECT_EQ(inbox.messages, (std::vector<std::string> { message, "refused" }));
    }

    // The guard lies in the private runtime folder, for its owner only, under
    // a name reduced to safe characters.
    const std::string socketPath = InstanceChannel::SocketPath(L"Vn Test/1");
    // The space and the slash both became underscores; a slash left in place would have named a
    // subfolder.
    EXPECT_EQ(socketPath, (m_root / "runtime" / "Vn_Test_1.sock").string());
    struct stat st;
    ASSERT_EQ(stat(socketPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    first.Close();
    EXPECT_FALSE(std::filesystem::exists(socketPath));
}

TEST_F(InstanceChannels, GuardOfAnEndedHolderIsTakenOver)
{
    // A holder that ends without closing leaves its socket behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceChannel ended;
        // _exit skips destructors, so the channel is not closed and its socket file stays. The
        // exit code tells the parent whether the child really was the holder.
        _exit(ended.Open(L"Ended", nullptr) == InstanceChannel::Result::First ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without the leftover socket the rest would test just an ordinary first start.
    ASSERT_TRUE(std::filesystem::exists(InstanceChannel::SocketPath(L"Ended"))) << "the stale socket is there";

    Inbox inbox;
    InstanceChannel next;
    ASSERT_EQ(next.Open(L"Ended", inbox.Receiver()), InstanceChannel::Result::First)
        << "an ended holder's guard does not stop a new one";
    EXPECT_TRUE(InstanceChannel::Send(L"Ended", "after"));
    std::lock_guard lock(inbox.mutex);
    EXPECT_EQ(inbox.messages, (std::vector<std::string> { "after" }));
}

TEST_F(InstanceChannels, GarbageAndStrangersAreNotHeard)
{
    Inbox inbox;
    InstanceChannel first;
    ASSERT_EQ(first.Open(L"Noise", inbox.Receiver()), InstanceChannel::Result::First);
    const std::string socketPath = InstanceChannel::SocketPath(L"Noise");

    // The header is four letters, then the version and the body size as four-byte numbers, low
    // byte first. The last entry announces 8 bytes but brings 5, 17 in all. Lengths are explicit
    // because the headers contain nulls.
    const std::string garbage[] = {
        std::string("hello"),
        std::string("VNSI\x02\x00\x00\x00\x00\x00\x00\x00", 12),  // another version
        std::string("VNSI\x01\x00\x00\x00\xFF\xFF\xFF\x7F", 12),  // a body larger than allowed
        std::string("VNSI\x01\x00\x00\x00\x08\x00\x00\x00short", 17),  // a body cut short
    };
    for (const std::string &message : garbage) {
        const int fd = ConnectTo(socketPath);
        ASSERT_GE(fd, 0);
        // The holder may hang up before everything is sent; without MSG_NOSIGNAL that could end
        // the test with SIGPIPE.
        send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        // Signals the end of the data, so a holder waiting for the rest of a short message sees
        // that nothing more will come, while the answer can still be read.
        shutdown(fd, SHUT_WR);
        char ack = 0;
        // Both 0 for a closed connection and -1 for an error mean that no byte came back.
        EXPECT_LE(recv(fd, &ack, 1, 0), 0) << "no acknowledgement for garbage";
        close(fd);
    }

    // Another user is not heard even where the file system would let it in:
    // the holder asks the kernel who is calling.
    if (geteuid() == 0) {
        // Opens the way for another user: search permission on both folders and write permission
        // on the socket, which connecting needs. What then keeps the stranger out is the holder's
        // own check.
        chmod(m_root.c_str(), 0711);
        chmod((m_root / "runtime").c_str(), 0711);
        chmod(socketPath.c_str(), 0666);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, because after setuid the process no longer has the right to
            // change it.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            const int fd = ConnectTo(socketPath);
            if (fd < 0)
                _exit(3);
            // A well-formed message with version 1 and a one-byte body, 13 bytes in all, so the
            // sender's identity is what is left to refuse it for.
            const std::string message("VNSI\x01\x00\x00\x00\x01\x00\x00\x00x", 13);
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
        std::lock_guard lock(inbox.mutex);
        EXPECT_TRUE(inbox.messages.empty());
    }
    // After the refusals the holder must still serve a proper sender.
    EXPECT_TRUE(InstanceChannel::Send(L"Noise", "after the noise"));
    std::lock_guard lock(inbox.mutex);
    EXPECT_EQ(inbox.messages, (std::vector<std::string> { "after the noise" }));
}
