// The windows of this user's other processes, reached over local sockets.
#include <user/RemoteWindows.h>
#include <user/Window.h>

#include <vnfolders.h>
#include <vnlocalsocket.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vn::user {
namespace {

using namespace vn::win32;

// Each request: magic, kind, body size, body; each answer: body size, body.
constexpr char kMagic[4] = { 'V', 'N', 'W', 'D' };
// The numbers travel between processes, so both ends must agree on them. The body is empty for
// kList, an 8-byte handle for kExists, and 28 fixed bytes plus data for kSend.
enum Kind : uint32_t { kList = 1, kExists = 2, kSend = 3 };
// 64 MiB. Both ends check a received length against this before they allocate room for it.
constexpr uint32_t kMaxBody = 64u << 20;
constexpr int kQuickMs = 3000;  // listing, asking (a loaded machine answers slowly)
constexpr int kSendMs = 10000;  // a message handled by the other program
// Thread ids of other processes are numbered apart from this process's.
constexpr DWORD kRemoteThreadBit = 0x80000000u;

// Empty when there is no runtime folder; callers then act as if no other process had windows.
std::string Folder()
{
    const std::string runtime = VnGetUserFolder(VnUserFolder::RuntimeDir);
    return runtime.empty() ? std::string() : runtime + "/vn-windows";
}

std::string SocketOf(const std::string &folder, DWORD processId)
{
    return folder + "/" + std::to_string(processId) + ".sock";
}

// ---------------------------------------------------------------------------
// Stand-in handles: 2 modulo 4, where this process's windows are 0 modulo 4.

struct Remote {
    DWORD processId;
    // The handle's value in the owning process; it means nothing as a window here.
    uint64_t handle;
    // The id as the owner reported it, without kRemoteThreadBit. It is 0 while the window is known
    // only as the sender of a message.
    DWORD threadId;
};

struct Proxies {
    std::mutex mutex;
    std::unordered_map<HWND, Remote> byHandle;
    std::map<std::pair<DWORD, uint64_t>, HWND> byRemote;
    // 0x10002 is 2 modulo 4 and steps of 4 keep it so; Lookup relies on that.
    uintptr_t next { 0x10002 };
};

// Allocated once and not destroyed, so the detached answering thread can still use it while the
// process's static objects are torn down at exit.
Proxies &P()
{
    static Proxies *proxies = new Proxies;
    return *proxies;
}

HWND ProxyFor(DWORD processId, uint64_t handle, DWORD threadId)
{
    Proxies &p = P();
    std::lock_guard lock(p.mutex);
    auto it = p.byRemote.find({ processId, handle });
    if (it != p.byRemote.end()) {
        // A thread id of 0 means unknown and must not wipe out one learned from an earlier
        // listing.
        if (threadId)
            p.byHandle[it->second].threadId = threadId;
        return it->second;
    }
    HWND proxy = reinterpret_cast<HWND>(p.next);
    p.next += 4;
    p.byHandle.emplace(proxy, Remote { processId, handle, threadId });
    p.byRemote.emplace(std::make_pair(processId, handle), proxy);
    return proxy;
}

bool Lookup(HWND hwnd, Remote &out)
{
    // Turns away null and this process's own windows without taking the lock.
    if ((reinterpret_cast<uintptr_t>(hwnd) & 3) != 2)
        return false;
    Proxies &p = P();
    std::lock_guard lock(p.mutex);
    auto it = p.byHandle.find(hwnd);
    if (it == p.byHandle.end())
        return false;
    out = it->second;
    return true;
}

// ---------------------------------------------------------------------------
// Asking another process

bool Exchange(DWORD processId, Kind kind, const std::string &body, int timeoutMs, std::string &answer)
{
    const std::string folder = Folder();
    // A process does not ask itself; its own windows are reached directly.
    if (folder.empty() || processId == static_cast<DWORD>(getpid()))
        return false;
    const int fd = LocalConnect(SocketOf(folder, processId));
    if (fd < 0)
        return false;
    LocalSocketTimeouts(fd, timeoutMs);
    int peer = 0;
    // The header is 12 bytes, so a kExists request with its 8-byte handle is 20 bytes in all.
    // ReadRequest takes it apart in the same order.
    std::string request(kMagic, 4);
    PutLe32(request, kind);
    PutLe32(request, static_cast<uint32_t>(body.size()));
    request += body;
    unsigned char size[4];
    // Only a process of this user answering for that process id is heard.
    bool ok = LocalPeerIsUs(fd, &peer) && static_cast<DWORD>(peer) == processId
              && LocalSendAll(fd, request.data(), request.size()) && LocalReceiveAll(fd, size, 4);
    if (ok) {
        const uint32_t length = GetLe32(size);
        // The length comes from the other process, so it is checked before the string grows to it.
        ok = length <= kMaxBody;
        if (ok) {
            answer.assign(length, '\0');
            ok = LocalReceiveAll(fd, answer.data(), length);
        }
    }
    close(fd);
    return ok;
}

// The process ids that answer here; sockets of processes that ended go.
std::vector<DWORD> OtherProcesses()
{
    std::vector<DWORD> found;
    const std::string folder = Folder();
    if (folder.empty())
        return found;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return found;
    while (dirent *entry = readdir(dir)) {
        char *end = nullptr;
        const unsigned long id = std::strtoul(entry->d_name, &end, 10);
        // Accepts only digits followed by exactly ".sock": "1234.sock" passes, "1234.sock.old" and
        // ".sock" do not. The upper bound keeps the id positive as a pid_t, since kill gives zero
        // and negative ids other meanings.
        if (end == entry->d_name || std::strcmp(end, ".sock") != 0 || id == 0 || id > 0x7fffffffUL)
            continue;
        const auto processId = static_cast<DWORD>(id);
        if (processId == static_cast<DWORD>(getpid()))
            continue;
        // Signal 0 delivers nothing and only tests for the process. Only ESRCH proves it is gone;
        // EPERM, for one, means it exists, and its socket must stay.
        if (kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH) {
            unlink(SocketOf(folder, processId).c_str());
            continue;
        }
        found.push_back(processId);
    }
    closedir(dir);
    return found;
}

// An unreachable process, a short answer and a false count all give an empty list, the same as a
// process without windows.
std::vector<Remote> ListWindows(DWORD processId)
{
    std::vector<Remote> windows;
    std::string answer;
    if (!Exchange(processId, kList, {}, kQuickMs, answer) || answer.size() < 4)
        return windows;
    const auto *p = reinterpret_cast<const unsigned char *>(answer.data());
    const uint32_t count = GetLe32(p);
    // Each entry is 12 bytes, an 8-byte handle and a 4-byte thread id, after a 4-byte count.
    // Dividing avoids the overflow that 12 * count could have; a 28-byte answer allows (28 - 4) /
    // 12 = 2 entries.
    if (count > (answer.size() - 4) / 12)
        return windows;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char *entry = p + 4 + 12 * i;
        windows.push_back({ processId, GetLe64(entry), GetLe32(entry + 8) });
    }
    return windows;
}

// ---------------------------------------------------------------------------
// Answering

bool IsOurTopLevel(HWND hwnd)
{
    // A handle from another process is only compared with the list by value, and is used as a
    // window only once found there.
    for (HWND top : TopLevelWindows())
        if (top == hwnd)
            return IsWindow(hwnd) != FALSE;
    return false;
}

std::string Answer(int peer, uint32_t kind, const std::string &body)
{
    std::string out;
    const auto *p = reinterpret_cast<const unsigned char *>(body.data());
    switch (kind) {
    case kList: {
        // Gathered first because the count goes ahead of the entries and must match them.
        std::vector<HWND> windows;
        for (HWND top : TopLevelWindows())
            if (IsWindow(top))
                windows.push_back(top);
        PutLe32(out, static_cast<uint32_t>(windows.size()));
        for (HWND top : windows) {
            PutLe64(out, reinterpret_cast<uintptr_t>(top));
            PutLe32(out, GetWindowThreadProcessId(top, nullptr));
        }
        break;
    }
    case kExists:
        // The size is tested first, so GetLe64 does not read past a short body.
        PutLe32(out, body.size() == 8 && IsOurTopLevel(reinterpret_cast<HWND>(GetLe64(p))) ? 1 : 0);
        break;
    case kSend: {
        // window, message, the sender's window, the data's kind, the data
        LRESULT result = 0;
        // The fixed part is 8 + 4 + 8 + 8 = 28 bytes, with the data from offset 28. A shorter
        // body, an unknown window, another message or a timeout all answer 0.
        if (body.size() >= 28) {
            const auto target = reinterpret_cast<HWND>(GetLe64(p));
            const uint32_t message = GetLe32(p + 8);
            const uint64_t sender = GetLe64(p + 12);
            if (IsOurTopLevel(target)) {
                // Bounded as the asking side is: a program that does not
                // answer never holds up the answers to other requests.
                DWORD_PTR answered = 0;
                if (message == WM_CLOSE) {
                    if (SendMessageTimeoutW(target, WM_CLOSE, 0, 0, SMTO_NORMAL, kSendMs, &answered))
                        result = static_cast<LRESULT>(answered);
                } else if (message == WM_COPYDATA) {
                    HWND from = sender ? ProxyFor(static_cast<DWORD>(peer), sender, 0) : nullptr;
                    COPYDATASTRUCT data {};
                    data.dwData = static_cast<ULONG_PTR>(GetLe64(p + 20));
                    data.cbData = static_cast<DWORD>(body.size() - 28);
                    // Points into the request body, so it holds good only while the message is
                    // being handled.
                    data.lpData = data.cbData ? const_cast<char *>(body.data() + 28) : nullptr;
                    if (SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                                            reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, kSendMs, &answered))
                        result = static_cast<LRESULT>(answered);
                }
            }
        }
        PutLe64(out, static_cast<uint64_t>(result));
        break;
    }
    default:
        // An unknown kind gets an empty body, which the asking side's size checks take as no
        // answer.
        break;
    }
    return out;
}

struct Request {
    int fd { -1 };
    // The process id given by the socket itself, not by the request; Answer uses it to name the
    // sender's process.
    int peer { 0 };
    uint32_t kind { 0 };
    std::string body;
};

// Reads one request; false (nothing to answer) for anything else.
bool ReadRequest(int fd, Request &request)
{
    request.fd = fd;
    if (!LocalPeerIsUs(fd, &request.peer))
        return false;
    // The short limit keeps a client that connects and sends nothing from blocking the single
    // answering thread for long.
    LocalSocketTimeouts(fd, kQuickMs);
    unsigned char header[12];
    if (!LocalReceiveAll(fd, header, sizeof header) || std::memcmp(header, kMagic, 4) != 0)
        return false;
    request.kind = GetLe32(header + 4);
    const uint32_t size = GetLe32(header + 8);
    if (size > kMaxBody)
        return false;
    request.body.assign(size, '\0');
    return LocalReceiveAll(fd, request.body.data(), size);
}

void Reply(const Request &request)
{
    const std::string answer = Answer(request.peer, request.kind, request.body);
    std::string reply;
    PutLe32(reply, static_cast<uint32_t>(answer.size()));
    reply += answer;
    LocalSocketTimeouts(request.fd, kSendMs);
    LocalSendAll(request.fd, reply.data(), reply.size());
}

// Set once, before RemovePublished is registered; empty when nothing was published.
std::string g_published;  // our socket, removed at exit

void RemovePublished()
{
    if (!g_published.empty())
        unlink(g_published.c_str());
}

} // namespace

void PublishWindows()
{
    static std::once_flag once;
    // An early return counts as done too, so a failed attempt is not repeated by later calls.
    std::call_once(once, [] {
        const std::string folder = Folder();
        // An existing folder is accepted here, and its owner and mode are checked below.
        if (folder.empty() || (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST))
            return;
        struct stat info {};
        // The folder must be ours alone: a socket there is taken for ours.
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()
            || (info.st_mode & 077) != 0)
            return;
        const std::string path = SocketOf(folder, static_cast<DWORD>(getpid()));
        const int fd = LocalListen(path);
        if (fd < 0)
            return;
        g_published = path;
        std::atexit(RemovePublished);
        // Lives as long as the process; one request at a time.
        std::thread([fd] {
            for (;;) {
                const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) {
                    // A signal or a client that gave up concerns one accept only; other errors end
                    // the thread.
                    if (errno == EINTR || errno == ECONNABORTED)
                        continue;
                    return;
                }
                Request request;
                if (ReadRequest(client, request))
                    Reply(request);
                close(client);
            }
        }).detach();
    });
}

bool IsRemoteHandle(HWND hwnd)
{
    Remote remote {};
    return Lookup(hwnd, remote);
}

bool RemoteWindowExists(HWND hwnd)
{
    Remote remote {};
    if (!Lookup(hwnd, remote))
        return false;
    std::string body;
    PutLe64(body, remote.handle);
    std::string answer;
    // An answer that arrives decides the matter, and one of the wrong size counts as no. Only a
    // failed exchange goes on to the checks below.
    if (Exchange(remote.processId, kExists, body, kQuickMs, answer))
        return answer.size() == 4 && GetLe32(reinterpret_cast<const unsigned char *>(answer.data())) == 1;
    // A process too busy to answer still has its windows; only one that
    // has ended, or no longer answers for windows at all, has none.
    const std::string folder = Folder();
    struct stat info {};
    return !folder.empty() && kill(static_cast<pid_t>(remote.processId), 0) == 0
           && stat(SocketOf(folder, remote.processId).c_str(), &info) == 0;
}

bool RemoteWindowOwner(HWND hwnd, DWORD *processId, DWORD *threadId)
{
    Remote remote {};
    if (!Lookup(hwnd, remote))
        return false;
    if (processId)
        *processId = remote.processId;
    if (threadId)
        *threadId = remote.threadId | kRemoteThreadBit;
    return true;
}

bool EnumRemoteWindows(const std::function<bool(HWND)> &visit)
{
    // Every process is asked at once, so one slow to answer costs its own
    // time limit, not one for each process before it.
    const std::vector<DWORD> processes = OtherProcesses();
    std::vector<std::future<std::vector<Remote>>> lists;
    lists.reserve(processes.size());
    for (DWORD processId : processes)
        lists.push_back(std::async(std::launch::async, [processId] { return ListWindows(processId); }));
    bool going = true;
    for (auto &list : lists) {
        const std::vector<Remote> windows = list.get();
        for (const Remote &window : windows)
            if (going && !visit(ProxyFor(window.processId, window.handle, window.threadId)))
                going = false;
    }
    return going;
}

LRESULT SendToRemoteWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Remote remote {};
    // Other messages are not carried across, since their parameters may hold pointers that mean
    // nothing in another process.
    if (!Lookup(hwnd, remote) || (message != WM_COPYDATA && message != WM_CLOSE))
        return 0;
    std::string body;
    PutLe64(body, remote.handle);
    PutLe32(body, message);
    const auto sender = reinterpret_cast<HWND>(wParam);
    // Only a window found in this process is named as sender; otherwise 0 is sent, which the
    // receiver sees as a null window.
    PutLe64(body, message == WM_COPYDATA && Find(sender) ? reinterpret_cast<uintptr_t>(sender) : 0);
    if (message == WM_COPYDATA) {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        // Leaves room for the 28 fixed bytes: at most 67108864 - 28 = 67108836 bytes of data. A
        // count without a pointer is refused, as append would read from null.
        if (!data || data->cbData > kMaxBody - 28 || (data->cbData && !data->lpData))
            return 0;
        PutLe64(body, data->dwData);
        body.append(static_cast<const char *>(data->lpData), data->cbData);
    } else {
        // WM_CLOSE has no data, but the receiver expects all 28 fixed bytes, so dwData's place is
        // filled.
        PutLe64(body, 0);
    }
    std::string answer;
    if (!Exchange(remote.processId, kSend, body, kSendMs, answer) || answer.size() != 8)
        return 0;
    return static_cast<LRESULT>(GetLe64(reinterpret_cast<const unsigned char *>(answer.data())));
}

// False also when the process does not answer in time, so a caller that waits has to ask again.
bool ProcessHasWindows(DWORD processId)
{
    return !ListWindows(processId).empty();
}

} // namespace vn::user

using namespace vn::user;

// Takes the first listed top-level window as the sign that the process is ready, and polls for it
// until the process ends or the time is up.
DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds)
{
    const DWORD processId = GetProcessId(hProcess);
    if (processId == 0)
        return WAIT_FAILED;
    if (processId == static_cast<DWORD>(getpid()))
        return 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Asked before the time is checked, so a limit of 0 still gets one look.
        if (ProcessHasWindows(processId))
            return 0;
        // A zero wait only tests whether the process has ended; without it, INFINITE would loop
        // forever on a process that exits without a window.
        if (WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0)
            return WAIT_FAILED;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start).count();
        if (dwMilliseconds != INFINITE && waited >= static_cast<long long>(dwMilliseconds))
            return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
