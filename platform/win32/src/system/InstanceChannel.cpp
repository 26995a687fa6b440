// The single-instance guard: a lock file and a local socket in the user's
// runtime folder.
#include <vnfolders.h>
#include <vninstance.h>
#include <vnlocalsocket.h>
#include <vntext.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vn::win32 {
namespace {

// Each message: magic, version, byte count of the body, little-endian; the
// body is the sender's. The holder answers one byte once it has heard it.
constexpr char kChannelMagic[4] = { 'V', 'N', 'S', 'I' };
constexpr uint32_t kChannelVersion = 1;
constexpr uint32_t kMaxMessage = 1u << 20;
constexpr int kIoTimeoutMs = 3000;
// The waits add up to 60 * 50 ms = 3 s, the time a sender grants a holder to start listening.
constexpr int kConnectTries = 60;  // 50 ms apart

// Works on UTF-8 bytes and turns each one outside the set into '_', so no slash can lead out of
// the folder: "My App/2" becomes "My_App_2". Names that map alike share one guard, and an empty
// name becomes "program".
std::string SafeName(std::wstring_view name)
{
    std::string out;
    for (char c : VnWideToUtf8(name))
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
    return out.empty() ? std::string("program") : out;
}

// Empty when there is no runtime folder; Open then reports NoGuard and Send fails.
std::string BasePath(std::wstring_view name)
{
    const std::string folder = VnGetUserFolder(VnUserFolder::RuntimeDir);
    return folder.empty() ? std::string() : folder + "/" + SafeName(name);
}

void SetTimeouts(int fd)
{
    LocalSocketTimeouts(fd, kIoTimeoutMs);
}

void CloseFd(int &fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

} // namespace

// lockFd alone tells whether the guard is held; the other descriptors and the thread exist only
// when the socket could be set up too. The descriptors are set before the thread starts and closed
// after it is joined, so only the receiver needs the mutex.
struct InstanceChannel::State {
    std::mutex mutex;  // guards receiver
    Receiver receiver;
    int lockFd { -1 };
    int listenFd { -1 };
    int wakeRead { -1 };
    int wakeWrite { -1 };
    std::string socketPath;
    std::thread listener;

    void Listen();
    void Serve(int fd);
};

// Waits without a timeout on the socket and on the wake pipe; a byte in the pipe is how Close ends
// the loop. Clients are served one after another on this thread.
void InstanceChannel::State::Listen()
{
    for (;;) {
        pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Serve(fd);
        close(fd);
    }
}

// An early return sends no answer. Listen then closes the connection, the sender's wait for the
// byte ends, and its Send returns false.
void InstanceChannel::State::Serve(int fd)
{
    if (!LocalPeerIsUs(fd))
        return;
    SetTimeouts(fd);
    unsigned char header[12];
    if (!LocalReceiveAll(fd, header, sizeof header) || std::memcmp(header, kChannelMagic, 4) != 0
        || GetLe32(header + 4) != kChannelVersion)
        return;
    const uint32_t size = GetLe32(header + 8);
    // Checked before the body is allocated, so a header cannot ask for more than 1 MiB.
    if (size > kMaxMessage)
        return;
    std::string body(size, '\0');
    if (!LocalReceiveAll(fd, body.data(), size))
        return;
    // The copy lets the receiver run outside the lock. It runs on the listener's thread, so it
    // must not call Close, which joins that thread.
    Receiver heard;
    {
        std::lock_guard lock(mutex);
        heard = receiver;
    }
    bool taken = false;
    // A failing receiver must not end the channel's thread, nor the program.
    try {
        taken = heard && heard(body);
    } catch (...) {
        taken = false;
    }
    if (taken) {
        const char ack = 1;
        LocalSendAll(fd, &ack, 1);
    }
}

InstanceChannel::InstanceChannel() : m_state(std::make_unique<State>()) {}

InstanceChannel::~InstanceChannel()
{
    Close();
}

std::string InstanceChannel::SocketPath(std::wstring_view name)
{
    const std::string base = BasePath(name);
    return base.empty() ? std::string() : base + ".sock";
}

// The lock decides who is first; the socket only carries messages. The kernel drops the lock when
// the holder's process ends, even by a crash, so a leftover .lock file keeps nobody out. On an
// open channel the call returns First and the earlier receiver stays.
InstanceChannel::Result InstanceChannel::Open(std::wstring_view name, Receiver receiver)
{
    State &s = *m_state;
    if (s.lockFd >= 0)
        return Result::First;
    const std::string base = BasePath(name);
    sockaddr_un address;
    if (base.empty() || !LocalSocketAddress(base + ".sock", address))
        return Result::NoGuard;
    const int lockFd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return Result::NoGuard;
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may change errno.
        const int error = errno;
        close(lockFd);
        return error == EWOULDBLOCK ? Result::Another : Result::NoGuard;
    }
    {
        std::lock_guard lock(s.mutex);
        s.receiver = std::move(receiver);
    }

    // Ours: whatever socket lies there was left by a holder that ended.
    s.lockFd = lockFd;
    s.socketPath = base + ".sock";
    int wake[2];
    const int fd = LocalListen(s.socketPath);
    // Without a socket or pipe the guard still holds: the caller is First, but no thread runs and
    // no message arrives. The cleared path tells Close that there is nothing to unlink.
    if (fd < 0 || pipe2(wake, O_CLOEXEC) != 0) {
        if (fd >= 0)
            close(fd);
        unlink(s.socketPath.c_str());
        s.socketPath.clear();
        return Result::First;
    }
    s.listenFd = fd;
    s.wakeRead = wake[0];
    s.wakeWrite = wake[1];
    s.listener = std::thread([&s] { s.Listen(); });
    return Result::First;
}

bool InstanceChannel::IsOpen() const
{
    return m_state->lockFd >= 0;
}

// The order matters: wake the thread, join it, close what it polled, and give up the lock last.
// The descriptors end as -1, so a second call does nothing and Open can be used again.
void InstanceChannel::Close()
{
    State &s = *m_state;
    if (s.listener.joinable()) {
        const char stop = 1;
        while (write(s.wakeWrite, &stop, 1) < 0 && errno == EINTR) {
        }
        s.listener.join();
    }
    CloseFd(s.listenFd);
    CloseFd(s.wakeRead);
    CloseFd(s.wakeWrite);
    // Removed while the lock is still held, so that it is never another
    // holder's socket.
    if (!s.socketPath.empty()) {
        unlink(s.socketPath.c_str());
        s.socketPath.clear();
    }
    CloseFd(s.lockFd);
}

// Only the connect is retried, for a holder that has the lock but does not listen yet; once
// connected, the outcome of the exchange is final. The message "hi" travels as 12 + 2 = 14 bytes.
bool InstanceChannel::Send(std::wstring_view name, const std::string &message)
{
    sockaddr_un address;
    if (message.size() > kMaxMessage || !LocalSocketAddress(SocketPath(name), address))
        return false;
    std::string framed(kChannelMagic, 4);
    PutLe32(framed, kChannelVersion);
    PutLe32(framed, static_cast<uint32_t>(message.size()));
    framed += message;
    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            char ack = 0;
            SetTimeouts(fd);
            // The holder must be this user's too: the message is not for
            // anyone else's ears.
            const bool ok = LocalPeerIsUs(fd) && LocalSendAll(fd, framed.data(), framed.size()) && LocalReceiveAll(fd, &ack, 1)
                            && ack == 1;
            close(fd);
            return ok;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace vn::win32
