#include "Common/SingleInstance.h"

#include "Common/AppRegistry.h"

#include <afx.h>
#include <vnpath.h>
#include <vntext.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kMagic[4] = { 'V', 'N', 'S', 'I' };
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxStrings = 4096;
constexpr uint32_t kMaxMessage = 1u << 20;
constexpr int kIoTimeoutMs = 3000;
constexpr int kConnectTries = 60;  // 50 ms apart: the first instance may be between lock and listen

// A folder only this user can enter: ours, a folder, no link, no access for others.
bool IsPrivateFolder(const std::string& folder)
{
    struct stat st;
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

std::string RuntimeFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/' && IsPrivateFolder(runtime))
        return runtime;
    const std::string fallback = "/tmp/quarn-" + std::to_string(getuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return IsPrivateFolder(fallback) ? fallback : std::string();
}

std::string SafeName(const CString& name)
{
    std::string out;
    for (char c : VnWideToUtf8(name.GetString()))
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
    return out.empty() ? std::string("program") : out;
}

std::string BasePath(const CString& name, UINT id)
{
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return std::string();
    return folder + "/" + SafeName(name) + "-" + std::to_string(id);
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsUs(int fd)
{
    ucred cred {};
    socklen_t length = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == getuid();
}

void SetTimeouts(int fd)
{
    timeval tv { kIoTimeoutMs / 1000, (kIoTimeoutMs % 1000) * 1000 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool SendAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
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

bool ReceiveAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

uint32_t GetU32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// magic, version, byte count of the rest; then the count of strings and each
// as its UTF-16 unit count and units, little-endian.
std::string Encode(const std::vector<CString>& strings)
{
    std::string body;
    PutU32(body, static_cast<uint32_t>(strings.size()));
    for (const CString& text : strings) {
        const std::u16string units = VnWideToUtf16(std::wstring_view(text.GetString(), text.GetLength()));
        PutU32(body, static_cast<uint32_t>(units.size()));
        for (char16_t unit : units) {
            body += static_cast<char>(unit & 0xFF);
            body += static_cast<char>(unit >> 8);
        }
    }
    std::string message(kMagic, 4);
    PutU32(message, kVersion);
    PutU32(message, static_cast<uint32_t>(body.size()));
    return message + body;
}

bool Decode(const std::string& body, std::vector<CString>& strings)
{
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    size_t left = body.size();
    if (left < 4)
        return false;
    const uint32_t count = GetU32(p);
    p += 4;
    left -= 4;
    if (count == 0 || count > kMaxStrings)
        return false;
    strings.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (left < 4)
            return false;
        const uint32_t units = GetU32(p);
        p += 4;
        left -= 4;
        if (units > left / 2)
            return false;
        std::u16string text(units, u'\0');
        for (uint32_t k = 0; k < units; ++k)
            text[k] = static_cast<char16_t>(p[2 * k] | p[2 * k + 1] << 8);
        p += 2 * static_cast<size_t>(units);
        left -= 2 * static_cast<size_t>(units);
        const std::wstring wide = VnUtf16ToWide(text);
        strings.emplace_back(wide.c_str(), static_cast<int>(wide.size()));
    }
    return left == 0;
}

std::vector<CString> OwnArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<CString> arguments;
    size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        if (!first) {
            const std::wstring wide = VnUtf8ToWide(std::string_view(all).substr(start, end - start));
            arguments.emplace_back(wide.c_str(), static_cast<int>(wide.size()));
        }
        first = false;
        start = end + 1;
    }
    return arguments;
}

CString WorkingFolder()
{
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer))
        return CString();
    return CString(VnFromNativePath(buffer).c_str());
}

CString DefaultName()
{
    QCAppRegistry& app = QCAppRegistry::Instance();
    if (app.IsInitialised()) {
        CString name = app.GetMakerKey();
        const int slash = name.ReverseFind(L'\\');
        name = name.Mid(slash + 1) + L"-" + app.GetProduct();
        if (!app.GetVersion().IsEmpty())
            name += L"-" + app.GetVersion();
        return name;
    }
    return CString(VnUtf8ToWide(program_invocation_short_name).c_str());
}

} // namespace

struct QCSingleInstance::State {
    std::mutex mutex;  // guards handler and arguments
    Handler handler;
    bool argumentsSet { false };
    std::vector<CString> arguments;
    CString name;

    int lockFd { -1 };
    int listenFd { -1 };
    int wakeRead { -1 };
    int wakeWrite { -1 };
    std::string socketPath;
    std::thread listener;

    void Listen();
    void Serve(int fd);
    bool HandOver(const std::string& path, const std::vector<CString>& strings);
};

void QCSingleInstance::State::Listen()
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

void QCSingleInstance::State::Serve(int fd)
{
    if (!PeerIsUs(fd))
        return;
    SetTimeouts(fd);
    unsigned char header[12];
    if (!ReceiveAll(fd, header, sizeof header) || std::memcmp(header, kMagic, 4) != 0 || GetU32(header + 4) != kVersion)
        return;
    const uint32_t size = GetU32(header + 8);
    if (size > kMaxMessage)
        return;
    std::string body(size, '\0');
    std::vector<CString> strings;
    if (!ReceiveAll(fd, body.data(), size) || !Decode(body, strings))
        return;
    Handler handler;
    {
        std::lock_guard lock(mutex);
        handler = this->handler;
    }
    const CString folder = strings.front();
    strings.erase(strings.begin());
    if (handler) {
        // A failing handler must not end the guard's thread, nor the program.
        try {
            handler(strings, folder);
        } catch (...) {
            return;
        }
    }
    const char ack = 1;
    SendAll(fd, &ack, 1);
}

bool QCSingleInstance::State::HandOver(const std::string& path, const std::vector<CString>& strings)
{
    sockaddr_un address;
    if (!FillAddress(path, address))
        return false;
    const std::string message = Encode(strings);
    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            char ack = 0;
            SetTimeouts(fd);
            // The listener must be this user's too: the command line is not
            // for anyone else's ears.
            const bool ok = PeerIsUs(fd) && SendAll(fd, message.data(), message.size()) &&
                            ReceiveAll(fd, &ack, 1) && ack == 1;
            close(fd);
            return ok;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

QCSingleInstance& QCSingleInstance::Instance()
{
    static QCSingleInstance instance;
    return instance;
}

QCSingleInstance::QCSingleInstance() : m_state(std::make_unique<State>()) {}

QCSingleInstance::~QCSingleInstance()
{
    Close();
}

void QCSingleInstance::SetName(LPCTSTR name)
{
    m_state->name = name ? name : L"";
}

void QCSingleInstance::SetHandler(Handler handler)
{
    std::lock_guard lock(m_state->mutex);
    m_state->handler = std::move(handler);
}

void QCSingleInstance::SetCommandLine(const std::vector<CString>& arguments)
{
    std::lock_guard lock(m_state->mutex);
    m_state->arguments = arguments;
    m_state->argumentsSet = true;
}

CString QCSingleInstance::GetSocketPath(LPCTSTR name, UINT id)
{
    const std::string base = BasePath(name && *name ? CString(name) : DefaultName(), id);
    return base.empty() ? CString() : CString(VnFromNativePath(base + ".sock").c_str());
}

BOOL QCSingleInstance::Create(UINT id, BOOL handOver, BOOL allowSecond)
{
    State& s = *m_state;
    if (s.lockFd >= 0)
        return TRUE;
    const std::string base = BasePath(s.name.IsEmpty() ? DefaultName() : s.name, id);
    sockaddr_un address;
    // Without a safe place for the guard the program runs unguarded rather
    // than not at all.
    if (base.empty() || !FillAddress(base + ".sock", address))
        return TRUE;
    const int lockFd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return TRUE;
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(lockFd);
        if (error != EWOULDBLOCK)
            return TRUE;
        if (allowSecond)
            return TRUE;
        if (handOver) {
            std::vector<CString> strings { WorkingFolder() };
            {
                std::lock_guard lock(s.mutex);
                const std::vector<CString> arguments = s.argumentsSet ? s.arguments : OwnArguments();
                strings.insert(strings.end(), arguments.begin(), arguments.end());
            }
            s.HandOver(base + ".sock", strings);
        }
        return FALSE;
    }

    // Ours: whatever socket lies there was left by an instance that ended.
    s.lockFd = lockFd;
    s.socketPath = base + ".sock";
    unlink(s.socketPath.c_str());
    int wake[2];
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(s.socketPath.c_str(), 0600) != 0 || listen(fd, 8) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
        // Still the only instance: the guard holds, no one can hand over.
        if (fd >= 0)
            close(fd);
        unlink(s.socketPath.c_str());
        s.socketPath.clear();
        return TRUE;
    }
    s.listenFd = fd;
    s.wakeRead = wake[0];
    s.wakeWrite = wake[1];
    s.listener = std::thread([&s] { s.Listen(); });
    return TRUE;
}

bool QCSingleInstance::IsGuarding() const
{
    return m_state->lockFd >= 0;
}

void QCSingleInstance::Close()
{
    State& s = *m_state;
    if (s.listener.joinable()) {
        const char stop = 1;
        while (write(s.wakeWrite, &stop, 1) < 0 && errno == EINTR) {
        }
        s.listener.join();
    }
    for (int* fd : { &s.listenFd, &s.wakeRead, &s.wakeWrite })
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    // Removed while the lock is still held, so that it is never another
    // instance's socket.
    if (!s.socketPath.empty()) {
        unlink(s.socketPath.c_str());
        s.socketPath.clear();
    }
    if (s.lockFd >= 0) {
        close(s.lockFd);
        s.lockFd = -1;
    }
}
