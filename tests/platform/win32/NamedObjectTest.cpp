// Named kernel objects: one namespace per user, shared between processes.
#include <vntext.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <spawn.h>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this; RunPeer hands it on so that the peer gets our
// environment.
extern char **environ;

namespace {

// These names are visible to other processes, so the process id separates test runs and the
// counter separates calls, as in "VnTest.event.4711.1". The counter is a plain int: call this from
// the test's own thread.
std::wstring UniqueName(const wchar_t *what)
{
    static int counter = 0;
    return std::wstring(L"VnTest.") + what + L"." + std::to_wstring(getpid()) + L"." + std::to_wstring(++counter);
}

// Runs the peer process and returns its exit code (-1 if it did not run).
int RunPeer(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    std::string program = VN_WIN32_PEER;
    argv.push_back(program.data());
    // argv needs writable strings, so the arguments are copied. The vector must not grow once
    // pointers into it have been taken.
    std::vector<std::string> copies = args;
    for (auto &a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // Blocks until the peer ends, so a test that has to act while the peer runs calls RunPeer from
    // a second thread. A peer killed by a signal counts as -1, not as an exit code.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(NamedObjects, ASecondCreateFindsTheFirstObject)
{
    std::wstring name = UniqueName(L"event");
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    // A create that succeeds also sets the last error, which is the only way to tell a new object
    // from an existing one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The second create's arguments do not matter: it is the same event.
    HANDLE second = CreateEventW(nullptr, FALSE, TRUE, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The second create asked for an event that is already set. Had that been heeded, this wait
    // would succeed.
    EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);  // still manual reset
    // The "Local\" prefix leads to the same object as the bare name.
    HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, (L"Local\\" + name).c_str());
    EXPECT_NE(opened, nullptr);
    CloseHandle(opened);
    CloseHandle(first);
    CloseHandle(second);
    // With the last handle the name is gone.
    SetLastError(0);
    // All three handles have to be closed for this; one left open would keep the name alive.
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(NamedObjects, ANameBelongsToOneKindOfObject)
{
    std::wstring name = UniqueName(L"kind");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    SetLastError(0);
    // The name is taken by a mutex, so the event is refused instead of being made beside it.
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HANDLE again = CreateMutexW(nullptr, TRUE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The second create does not take ownership of an existing mutex.
    EXPECT_FALSE(ReleaseMutex(again));
    CloseHandle(again);
    CloseHandle(mutex);

    std::wstring semName = UniqueName(L"sem");
    HANDLE sem = CreateSemaphoreW(nullptr, 0, 2, semName.c_str());
    HANDLE semAgain = OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, semName.c_str());
    ASSERT_NE(semAgain, nullptr);
    // The count starts at 0, so the wait below can succeed only if this release through one handle
    // is seen through the other.
    ReleaseSemaphore(sem, 1, nullptr);
    EXPECT_EQ(WaitForSingleObject(semAgain, 0), WAIT_OBJECT_0);
    CloseHandle(sem);
    CloseHandle(semAgain);
}

TEST(NamedObjects, AnEventSetInAnotherProcessWakesAWaiterHere)
{
    std::wstring setByPeer = UniqueName(L"peer-sets");
    std::wstring setByUs = UniqueName(L"we-set");
    HANDLE fromPeer = CreateEventW(nullptr, FALSE, FALSE, setByPeer.c_str());
    HANDLE toPeer = CreateEventW(nullptr, FALSE, FALSE, setByUs.c_str());
    ASSERT_TRUE(fromPeer && toPeer);

    int peerResult = -1;
    // RunPeer blocks until the peer exits, and this thread has to wait and signal meanwhile.
    std::thread peer([&] { peerResult = RunPeer({ "event", VnWideToUtf8(setByPeer), VnWideToUtf8(setByUs) }); });
    // The ten-second limit turns a lost wake-up into a failure instead of a hang.
    DWORD woke = WaitForSingleObject(fromPeer, 10000);
    EXPECT_EQ(woke, WAIT_OBJECT_0);
    // The auto-reset event was consumed by our wait alone.
    EXPECT_EQ(WaitForSingleObject(fromPeer, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // Has to come before the join, or a peer waiting for this event would never end.
    SetEvent(toPeer);
    peer.join();
    EXPECT_EQ(peerResult, 0);
    CloseHandle(fromPeer);
    CloseHandle(toPeer);
}

TEST(NamedObjects, ANameLeftByAProcessThatEndedIsNewAgain)
{
    std::wstring name = UniqueName(L"left");
    // RunPeer returns only after the peer has exited, so no live process holds the name any more.
    ASSERT_EQ(RunPeer({ "leave", VnWideToUtf8(name), "-" }), 0);
    // A value no call here would leave behind, which proves that the create really writes
    // ERROR_SUCCESS.
    SetLastError(12345);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "our initial state, not the old one";
    CloseHandle(event);
}

TEST(NamedObjects, ANamedMappingIsSharedWithAnotherProcess)
{
    std::wstring name = UniqueName(L"mapping");
    // INVALID_HANDLE_VALUE asks for a mapping backed by memory and not by a file, so the name is
    // the only way for the peer to reach it.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(mapping, nullptr);
    auto *view = static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    strcpy(view, "from the test");
    EXPECT_EQ(RunPeer({ "mapping", VnWideToUtf8(name), "from the peer" }), 0);
    // Read through the view made before the peer ran, so the peer's text must arrive without
    // mapping again.
    EXPECT_STREQ(view, "from the peer");
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

TEST(NamedObjects, AMutexIsOwnedAcrossProcesses)
{
    std::wstring name = UniqueName(L"mutex");
    // Owned from the start, so the peer's attempt below must fail; its exit code 0 means that it
    // did.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(RunPeer({ "mutex", VnWideToUtf8(name), "try" }), 0) << "ours, so not the peer's";
    ASSERT_TRUE(ReleaseMutex(mutex));

    // The peer takes it and lets go while we wait: the wait ends then.
    std::wstring taken = UniqueName(L"taken");
    HANDLE told = CreateEventW(nullptr, FALSE, FALSE, taken.c_str());
    int peerResult = -1;
    std::thread peer([&] { peerResult = RunPeer({ "mutex", VnWideToUtf8(name), "hold:" + VnWideToUtf8(taken) }); });
    // The peer signals once it holds the mutex. Without this step the zero wait below could run
    // too early and take the mutex itself.
    ASSERT_EQ(WaitForSingleObject(told, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // Blocks until the peer lets go. The wait makes this thread the owner, so this thread must
    // also release it.
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0);
    peer.join();
    EXPECT_EQ(peerResult, 0);
    ASSERT_TRUE(ReleaseMutex(mutex));
    CloseHandle(told);
    CloseHandle(mutex);
}

TEST(NamedObjects, AMutexWhoseOwnerEndedIsAbandoned)
{
    std::wstring name = UniqueName(L"abandoned");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(RunPeer({ "mutex", VnWideToUtf8(name), "leave" }), 0);
    // An abandoned wait still grants ownership, so a release has to follow. The report is given
    // once: the next wait returns plain WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_ABANDONED_0);
    // Ours now, and whole again for the next owner.
    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);

    // A waiter that was already waiting hears of it too.
    std::wstring taken = UniqueName(L"dying");
    HANDLE told = CreateEventW(nullptr, FALSE, FALSE, taken.c_str());
    int peerResult = -1;
    std::thread peer([&] { peerResult = RunPeer({ "mutex", VnWideToUtf8(name), "die:" + VnWideToUtf8(taken) }); });
    // Makes sure that the peer owns the mutex before we start waiting, so that its end reaches a
    // wait on a mutex it held.
    ASSERT_EQ(WaitForSingleObject(told, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_ABANDONED_0);
    peer.join();
    EXPECT_EQ(peerResult, 0);
    ReleaseMutex(mutex);
    CloseHandle(told);
    CloseHandle(mutex);
}

namespace {

// The four kinds of named object, made under one name each.
struct Objects {
    // Each kind gets its own suffix because a name can belong to only one kind of object. Event
    // and semaphore start unsignalled and the mutex unowned, so interference from outside shows in
    // a zero wait.
    explicit Objects(const std::wstring &name)
        : event(CreateEventW(nullptr, TRUE, FALSE, (name + L".event").c_str())),
          semaphore(CreateSemaphoreW(nullptr, 0, 5, (name + L".semaphore").c_str())),
          mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, (name + L".mapping").c_str())),
          mutex(CreateMutexW(nullptr, FALSE, (name + L".mutex").c_str()))
    {
    }
    ~Objects()
    {
        for (HANDLE h : { event, semaphore, mapping, mutex })
            CloseHandle(h);
    }
    HANDLE event, semaphore, mapping, mutex;
};

// Spells out where the implementation keeps an object, so the two must change together. User 1000
// and "VnTest.x.event" give "/dev/shm/vn.1000.VnTest.x.event".
std::string Backing(uid_t uid, const std::wstring &name) { return "/dev/shm/vn." + std::to_string(uid) + "." + VnWideToUtf8(name); }

} // namespace

// What keeps one user's objects from another's: each lies in a shared-memory
// object that only its user may open, under a name of that user's id.
TEST(NamedObjects, BackingObjectsAreTheUsersAloneByModeAndName)
{
    const std::wstring name = UniqueName(L"private");
    Objects objects(name);
    for (const wchar_t *kind : { L".event", L".semaphore", L".mapping", L".mutex" }) {
        struct stat st {};
        const std::string path = Backing(geteuid(), name + kind);
        ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
        // The mask drops the file type but keeps the special bits, so the mode must be exactly
        // read and write for the owner.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
        EXPECT_EQ(st.st_uid, geteuid()) << path;
    }
}

TEST(NamedObjects, ANameMadeByOneUserIsNotTheSameObjectForAnother)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root; the backing objects' modes and names are checked above";
    const std::string other = "65534";
    const std::wstring name = UniqueName(L"user");
    Objects objects(name);
    char *view = static_cast<char *>(MapViewOfFile(objects.mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::strcpy(view, "ours");
    // The peer works under the same names as another user. If it reached our objects, the checks
    // below would find a signalled event or semaphore, changed text, or a mutex that is taken.
    ASSERT_EQ(RunPeer({ "otheruser", other, VnWideToUtf8(name) }), 0);
    EXPECT_EQ(WaitForSingleObject(objects.event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(objects.semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_STREQ(view, "ours");
    // This wait succeeds by taking the mutex, so it is released again.
    EXPECT_EQ(WaitForSingleObject(objects.mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(objects.mutex);
    UnmapViewOfFile(view);

    // A name of ours that another user got to first is refused, not shared.
    const std::wstring squatted = UniqueName(L"squatted");
    const std::string path = Backing(geteuid(), squatted);
    // Has the peer occupy, as the other user, the very path that our next create would use.
    ASSERT_EQ(RunPeer({ "squat", other, path }), 0);
    SetLastError(0);
    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, squatted.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Our create failed, so no handle of ours will clear the file away when it closes.
    unlink(path.c_str());
}
