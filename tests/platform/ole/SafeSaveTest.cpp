// Saving never damages the file on disk: a process killed between writes,
// before or during its commit, or a disk that fills up, leaves the previous
// file whole.
#include "OleTestUtil.h"
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The storages are in direct mode and are released on return, so the file is complete for the
// caller. The two streams take different routes in a compound file: 20000 bytes lie above the 4096
// byte limit for small streams, the 11 bytes of "version one" below it.
void MakeOriginal(const std::wstring &path)
{
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &spRoot), S_OK);
    ASSERT_EQ(WriteStream(spRoot, L"Contents", Pattern(20000, 1)), S_OK);
    CComPtr<IStorage> spItem;
    ASSERT_EQ(spRoot->CreateStorage(L"Item", kCreate, 0, 0, &spItem), S_OK);
    ASSERT_EQ(WriteStream(spItem, L"Data", "version one"), S_OK);
}

// Tells the parent how far the child got: one byte a step.
void Step(int fd, char c)
{
    // A signal can interrupt write before the byte is out, and only then is it tried again. Any
    // other failure ends the loop, and the parent notices the missing byte.
    ssize_t n;
    do {
        n = write(fd, &c, 1);
    } while (n < 0 && errno == EINTR);
}

int ScratchFilesBeside(const TempFolder &dir)
{
    int n = 0;
    // Matches the marker anywhere in a name, so scratch files of other documents count too.
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename().string().find(".save-") != std::string::npos) ++n;
    return n;
}

} // namespace

TEST(SafeSave, KilledBetweenWritesOrBeforeCommitTheFileIsThePreviousOne)
{
    TempFolder dir;
    std::wstring path = dir.Wide("doc.vn");
    MakeOriginal(path);
    const std::string before = ReadFileBytes(dir.Native("doc.vn"));
    const TreeMap beforeTree = DumpFile(path);

    // The child stops after the given step: 1 and 2 are writes, 3 is all
    // written with the commit still to come.
    for (char killAfter : { '1', '2', '3' }) {
        SCOPED_TRACE(killAfter);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            // A plain pointer, since the child leaves through _exit or a kill and no destructor
            // runs. It reports by pipe and exit code and must not return into the test runner.
            IStorage *pRoot = nullptr;
            if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE, nullptr, 0, &pRoot)))
                _exit(2);
            WriteStream(pRoot, L"Contents", Pattern(300000, 2));
            Step(pipeFds[1], '1');
            pRoot->DestroyElement(L"Item");
            WriteStream(pRoot, L"New", "version two");
            Step(pipeFds[1], '2');
            pRoot->SetClass(IID_IStorage);
            Step(pipeFds[1], '3');
            // Keeps the child alive and uncommitted until the parent kills it.
            pause();
            pRoot->Commit(STGC_DEFAULT);
            _exit(0);
        }
        // The parent has to close its copy of the writing end. Otherwise a child that dies early
        // would leave the read below waiting forever instead of returning 0.
        close(pipeFds[1]);
        char c = 0;
        // For '2' this reads '1', goes on, reads '2' and stops. The child does not wait between
        // steps, so the kill lands at the awaited step or somewhat after it.
        while (read(pipeFds[0], &c, 1) == 1 && c != killAfter) {}
        EXPECT_EQ(c, killAfter);
        kill(pid, SIGKILL);
        int status = 0;
        // Once the child is reaped, its open files and locks are gone and cannot affect the
        // checks.
        waitpid(pid, &status, 0);
        close(pipeFds[0]);
        // Tells a child that was killed from one that left by itself with code 2.
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_TRUE(ReadFileBytes(dir.Native("doc.vn")) == before);
        EXPECT_EQ(DumpFile(path), beforeTree);
        EXPECT_EQ(ScratchFilesBeside(dir), 0);
    }
}

TEST(SafeSave, KilledWhileCommittingTheFileIsEitherTheOldOrTheNewOneWhole)
{
    TempFolder dir;
    std::wstring path = dir.Wide("doc.vn");
    MakeOriginal(path);
    const TreeMap oldTree = DumpFile(path);
    // The child replaces only this one stream, so the new tree is the old one with a single entry
    // changed.
    TreeMap newTree = oldTree;
    // A large stream makes the commit last longer, so more of the delays fall inside it.
    const std::string bigNew = Pattern(24 * 1024 * 1024, 3);
    newTree[L"/Contents"] = bigNew;

    int sawOld = 0, sawNew = 0;
    // Kill at a spread of moments from the start of the commit on.
    for (int delayUs : { 0, 2000, 5000, 10000, 20000, 40000, 80000, 160000 }) {
        SCOPED_TRACE(delayUs);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            IStorage *pRoot = nullptr;
            if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE, nullptr, 0, &pRoot)))
                _exit(2);
            WriteStream(pRoot, L"Contents", bigNew);
            Step(pipeFds[1], 'c');
            HRESULT hr = pRoot->Commit(STGC_DEFAULT);
            _exit(SUCCEEDED(hr) ? 0 : 3);
        }
        close(pipeFds[1]);
        char c = 0;
        ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
        usleep(static_cast<useconds_t>(delayUs));
        // A child that has already finished is not reaped yet, so its pid is still valid and the
        // kill does nothing. That round should then find the new tree, which is why the exit
        // status is not checked.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(pipeFds[0]);
        HRESULT hr;
        TreeMap now = DumpFile(path, &hr);
        ASSERT_EQ(hr, S_OK);
        if (now == oldTree) ++sawOld;
        else if (now == newTree) ++sawNew;
        else ADD_FAILURE() << "the file is neither the old nor the new one";
        // Put the old one back for the next round.
        if (now == newTree) {
            CComPtr<IStorage> spRoot;
            ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &spRoot), S_OK);
            ASSERT_EQ(WriteStream(spRoot, L"Contents", Pattern(20000, 1)), S_OK);
            ASSERT_EQ(spRoot->Commit(STGC_DEFAULT), S_OK);
        }
        // Opening the document again cleared away what the killed save left.
        EXPECT_EQ(ScratchFilesBeside(dir), 0);
    }
    // Each of the eight rounds must count once. How they divide depends on the speed of the
    // machine, so it is not checked.
    EXPECT_EQ(sawOld + sawNew, 8);
}

TEST(SafeSave, ScratchFileOfAKilledCommitGoesAtTheNextOpenAndOnlyIt)
{
    TempFolder dir;
    std::wstring path = dir.Wide("doc.vn");
    MakeOriginal(path);
    const TreeMap oldTree = DumpFile(path);
    // Others' files, and one a live save holds, stay.
    const std::vector<std::string> others = { ".doc.vn.save-ABC12", ".doc.vn.save-ABC1234", ".other.vn.save-ABC123",
                                              "doc.vn.save-ABC123", ".doc.vn.save-held00" };
    // The first four names each miss the form ".doc.vn.save-" plus six characters in one way: five
    // characters, seven, another document, no leading dot. The fifth has the right form, so only
    // its lock can protect it.
    for (const std::string &name : others) std::ofstream(dir.Native(name)) << "not mine";
    // The lock belongs to the open file, which the forked child inherits. It ends only when both
    // copies are closed, so the child has to be reaped before close(held) can free it.
    const int held = open(dir.Native(".doc.vn.save-held00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipeFds[0]);
        IStorage *pRoot = nullptr;
        if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE, nullptr, 0, &pRoot)))
            _exit(2);
        WriteStream(pRoot, L"Contents", Pattern(64 * 1024 * 1024, 5));
        Step(pipeFds[1], 'c');
        pRoot->Commit(STGC_DEFAULT);
        _exit(0);
    }
    close(pipeFds[1]);
    char c = 0;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    close(pipeFds[0]);
    // Killed once its scratch file has bytes in it.
    auto scratchOfTheSave = [&] {
        for (const auto &entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            // Some of the prepared names start with the same prefix, so they are ruled out by
            // looking them up in the list.
            if (name.rfind(".doc.vn.save-", 0) == 0 && std::find(others.begin(), others.end(), name) == others.end() &&
                entry.file_size() > 0)
                return true;
        }
        return false;
    };
    // Gives the save about ten seconds, 20000 waits of 500 microseconds, to get its first bytes on
    // disk. If it never does, the assertion after the kill says so.
    for (int i = 0; i < 20000 && !scratchOfTheSave(); ++i) usleep(500);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(scratchOfTheSave()) << "the save was not caught writing";
    // The five prepared files and the one of the killed save, six in all.
    ASSERT_EQ(ScratchFilesBeside(dir), static_cast<int>(others.size()) + 1);

    // This has to come before the next count: opening the document, even just for reading, is what
    // removes the sixth file.
    EXPECT_EQ(DumpFile(path), oldTree);
    EXPECT_EQ(ScratchFilesBeside(dir), static_cast<int>(others.size()));
    for (const std::string &name : others) EXPECT_TRUE(std::filesystem::exists(dir.Native(name))) << name;

    // Once its holder lets go, the held one is left over too; a commit clears it.
    close(held);
    {
        CComPtr<IStorage> spRoot;
        ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &spRoot), S_OK);
        EXPECT_FALSE(std::filesystem::exists(dir.Native(".doc.vn.save-held00")));
        // Made after the opening, which has already cleared the unlocked held00, so only the
        // commit can remove this one.
        std::ofstream(dir.Native(".doc.vn.save-left00")) << "left over";
        ASSERT_EQ(WriteStream(spRoot, L"Contents", Pattern(1000, 6)), S_OK);
        ASSERT_EQ(spRoot->Commit(STGC_DEFAULT), S_OK);
        EXPECT_FALSE(std::filesystem::exists(dir.Native(".doc.vn.save-left00")));
    }
    EXPECT_EQ(DumpFile(path)[L"/Contents"], Pattern(1000, 6));
}

TEST(SafeSave, AFullDiskFailsTheCommitAndKeepsThePreviousFile)
{
    TempFolder dir;
    std::wstring path = dir.Wide("doc.vn");
    MakeOriginal(path);
    const std::string before = ReadFileBytes(dir.Native("doc.vn"));

    // A file size limit stands in for a full disk: writes past it fail.
    for (bool bTransacted : { true, false }) {
        SCOPED_TRACE(bTransacted);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // By default this signal ends the process. Ignored, it lets the write past the limit
            // fail with an error the storage can report.
            signal(SIGXFSZ, SIG_IGN);
            // The limit holds for the child alone. The original of a little over 20000 bytes fits
            // under it, the new stream of 1000000 bytes does not.
            struct rlimit limit = { 200000, 200000 };
            setrlimit(RLIMIT_FSIZE, &limit);
            IStorage *pRoot = nullptr;
            DWORD mode = (bTransacted ? STGM_TRANSACTED : 0) | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
            if (FAILED(StgOpenStorage(path.c_str(), nullptr, mode, nullptr, 0, &pRoot))) _exit(2);
            // Writing the stream has to succeed in both modes, so that the lack of space shows at
            // the commit.
            if (FAILED(WriteStream(pRoot, L"Contents", Pattern(1000000, 4)))) _exit(3);
            HRESULT hr = pRoot->Commit(STGC_DEFAULT);
            // The exit code names the stage: 2 for the opening, 3 for the writing, 4 for a commit
            // with any other result, success included, and 10 for the expected one.
            _exit(hr == STG_E_MEDIUMFULL ? 10 : 4);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 10);
        EXPECT_TRUE(ReadFileBytes(dir.Native("doc.vn")) == before);
        // DumpFile has not opened the document in this round, so the child itself must have left
        // no scratch file behind.
        EXPECT_EQ(ScratchFilesBeside(dir), 0);
    }
}
