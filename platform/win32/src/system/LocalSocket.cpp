/*
 * Gives stream sockets on file system paths, and the little-endian integers that messages over
 * them carry. A server gets its descriptor from LocalListen and a client from LocalConnect, and
 * the caller owns and closes it. Either end can then check the peer's user, limit its waits and
 * move whole buffers. No state is kept between calls.
 */
#include <vnlocalsocket.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vn::win32 {

bool LocalSocketAddress(const std::string &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path needs room for its null: with Linux's 108-byte sun_path the longest is 107 bytes.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The kernel says who is at the other end; the file system alone could be
// fooled by a folder opened to others.
bool LocalPeerIsUs(int fd, int *pid)
{
    ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != geteuid())
        return false;
    if (pid)
        *pid = cred.pid;
    return true;
}

void LocalSocketTimeouts(int fd, int milliseconds)
{
    // 1500 ms becomes 1 s and 500000 us. An expired wait makes send or recv fail, which ends the
    // loops below with false.
    timeval tv { milliseconds / 1000, (milliseconds % 1000) * 1000 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool LocalSendAll(int fd, const void *data, size_t size)
{
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        // With MSG_NOSIGNAL a closed peer gives an error here instead of a SIGPIPE, which by
        // default would end the program.
        const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool LocalReceiveAll(int fd, void *data, size_t size)
{
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means that the peer closed before all the bytes came.
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

int LocalListen(const std::string &path)
{
    sockaddr_un address;
    if (!LocalSocketAddress(path, address))
        return -1;
    // bind fails on an existing path, so an old socket must go first. The caller has to know that
    // no live server owns it; InstanceChannel holds its lock for that.
    unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The mode is set before listen, so nobody can connect while it is still wider.
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
        close(fd);
        unlink(path.c_str());
        return -1;
    }
    return fd;
}

int LocalConnect(const std::string &path)
{
    sockaddr_un address;
    if (!LocalSocketAddress(path, address))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void PutLe32(std::string &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

void PutLe64(std::string &out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>(value >> (8 * i));
}

uint32_t GetLe32(const unsigned char *p)
{
    // The top byte is widened before the shift, as 0x80 << 24 does not fit a signed int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t GetLe64(const unsigned char *p)
{
    return GetLe32(p) | static_cast<uint64_t>(GetLe32(p + 4)) << 32;
}

} // namespace vn::win32
