// One share-mode rule under every way of opening a file: CreateFile, CFile
// and compound files refuse each other's conflicting openings, in this
// process and from another one.
#include "OleTestUtil.h"
#include <afx.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

enum class Layer { CreateFile, CFile, Storage };

// One opening: the layer and its flags in that layer's own terms
// (access:share for CreateFile, the open flags for CFile, the mode for a
// storage).
struct Opening {
    Layer layer;
    DWORD flags;
    DWORD share = 0;
};

std::string Describe(const Opening &o)
{
    const char *names[] = { "CreateFile", "CFile", "Storage" };
    char text[64];
    snprintf(text, sizeof text, "%s(0x%x, 0x%x)", names[static_cast<int>(o.layer)], o.flags, o.share);
    return text;
}

// An open file of any layer, closed with it; empty when the opening was
// refused, with sharingViolation telling why.
class Held {
public:
    static std::unique_ptr<Held> Open(const Opening &o, const std::wstring &path, bool &sharingViolation)
    {
        auto held = std::make_unique<Held>();
        sharingViolation = false;
        switch (o.layer) {
        case Layer::CreateFile:
            held->m_handle = CreateFileW(path.c_str(), o.flags, o.share, nullptr, OPEN_EXISTING, 0, nullptr);
            if (held->m_handle != INVALID_HANDLE_VALUE)
                return held;
            sharingViolation = GetLastError() == ERROR_SHARING_VIOLATION;
            return nullptr;
        case Layer::CFile: {
            CFileException e;
            held->m_file = std::make_unique<CFile>();
            if (held->m_file->Open(path.c_str(), o.flags, &e))
                return held;
            sharingViolation = e.m_cause == CFileException::sharingViolation;
            return nullptr;
        }
        case Layer::Storage: {
            const HRESULT hr = StgOpenStorage(path.c_str(), nullptr, o.flags, nullptr, 0, &held->m_storage);
            if (SUCCEEDED(hr))
                return held;
            sharingViolation = hr == STG_E_SHAREVIOLATION;
            return nullptr;
        }
        }
        return nullptr;
    }

    ~Held()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::unique_ptr<CFile> m_file;
    CComPtr<IStorage> m_storage;
};

constexpr DWORD kRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kGenericRW = GENERIC_READ | GENERIC_WRITE;

// A compound file, so that every layer can open it.
std::wstring MakeDocument(const TempFolder &dir)
{
    const std::wstring path = dir.Wide("shared.vnd");
    CComPtr<IStorage> sp;
    EXPECT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &sp), S_OK);
    return path;
}

// Runs the peer's CreateFile with that access and share mode: 0 opened, 1
// refused for sharing.
int PeerOpens(const std::wstring &path, DWORD access, DWORD share)
{
    char modes[32];
    snprintf(modes, sizeof modes, "%x:%x", access, share);
    std::string program = VN_WIN32_PEER, mode = "open", file(path.begin(), path.end()), flags = modes;
    char *argv[] = { program.data(), mode.data(), file.data(), flags.data(), nullptr };
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(FileSharing, EveryLayerRefusesAnotherLayersConflictingOpening)
{
    struct Case {
        Opening first, second;
        bool refused;
    };
    const Case cases[] = {
        // Opened without sharing by one layer, kept from every other.
        { { Layer::CreateFile, kGenericRW, 0 }, { Layer::CFile, CFile::modeRead | CFile::shareDenyNone }, true },
        { { Layer::CFile, CFile::modeReadWrite | CFile::shareExclusive }, { Layer::CreateFile, GENERIC_READ, kRW }, true },
        { { Layer::CFile, CFile::modeRead }, { Layer::CreateFile, GENERIC_READ, kRW }, true },  // shareCompat is exclusive
        { { Layer::Storage, STGM_READWRITE | STGM_SHARE_EXCLUSIVE }, { Layer::CreateFile, GENERIC_READ, kRW }, true },
        { { Layer::CreateFile, GENERIC_READ, 0 }, { Layer::Storage, STGM_READ | STGM_SHARE_DENY_NONE }, true },
        // What one denies, the other may not do, and the other way round.
        { { Layer::CFile, CFile::modeRead | CFile::shareDenyWrite }, { Layer::CreateFile, GENERIC_WRITE, kRW }, true },
        { { Layer::CreateFile, GENERIC_READ, FILE_SHARE_READ },
          { Layer::Storage, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_NONE }, true },
        { { Layer::Storage, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_NONE },
          { Layer::CFile, CFile::modeRead | CFile::shareDenyWrite }, true },
        { { Layer::CreateFile, GENERIC_WRITE, kRW }, { Layer::CFile, CFile::modeRead | CFile::shareDenyRead }, false },
        { { Layer::CreateFile, GENERIC_READ, kRW }, { Layer::CFile, CFile::modeRead | CFile::shareDenyRead }, true },
        // Openings that share what the other does.
        { { Layer::CFile, CFile::modeRead | CFile::shareDenyWrite }, { Layer::CreateFile, GENERIC_READ, FILE_SHARE_READ }, false },
        { { Layer::CreateFile, GENERIC_READ, FILE_SHARE_READ }, { Layer::Storage, STGM_READ | STGM_SHARE_DENY_WRITE }, false },
        { { Layer::Storage, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE },
          { Layer::CFile, CFile::modeRead | CFile::shareDenyNone }, false },
        { { Layer::CreateFile, kGenericRW, kRW }, { Layer::CFile, CFile::modeReadWrite | CFile::shareDenyNone }, false },
    };
    TempFolder dir;
    const std::wstring path = MakeDocument(dir);
    for (const Case &c : cases) {
        SCOPED_TRACE(Describe(c.first) + " then " + Describe(c.second));
        bool violation = false;
        auto first = Held::Open(c.first, path, violation);
        ASSERT_TRUE(first);
        auto second = Held::Open(c.second, path, violation);
        EXPECT_EQ(second == nullptr, c.refused);
        EXPECT_EQ(violation, c.refused);
        // The claim goes with the file that made it.
        second.reset();
        first.reset();
        EXPECT_TRUE(Held::Open(c.second, path, violation));
    }
}

TEST(FileSharing, AnotherProcessIsRefusedWhatAnOpeningHereDenies)
{
    struct Case {
        Opening here;
        DWORD access, share;
        int peer;  // 0 opened, 1 refused
    };
    const Case cases[] = {
        { { Layer::CreateFile, kGenericRW, 0 }, GENERIC_READ, kRW, 1 },
        { { Layer::CFile, CFile::modeReadWrite | CFile::shareExclusive }, GENERIC_READ, kRW, 1 },
        { { Layer::Storage, STGM_READWRITE | STGM_SHARE_EXCLUSIVE }, GENERIC_READ, kRW, 1 },
        { { Layer::CreateFile, GENERIC_READ, kRW }, GENERIC_READ, 0, 1 },
        { { Layer::CFile, CFile::modeRead | CFile::shareDenyWrite }, GENERIC_READ, FILE_SHARE_READ, 0 },
        { { Layer::Storage, STGM_READ | STGM_SHARE_DENY_WRITE }, GENERIC_READ, kRW, 0 },
    };
    TempFolder dir;
    const std::wstring path = MakeDocument(dir);
    for (const Case &c : cases) {
        SCOPED_TRACE(Describe(c.here));
        bool violation = false;
        auto here = Held::Open(c.here, path, violation);
        ASSERT_TRUE(here);
        EXPECT_EQ(PeerOpens(path, c.access, c.share), c.peer);
        here.reset();
        EXPECT_EQ(PeerOpens(path, c.access, c.share), 0);
    }
}

TEST(FileSharing, AStorageSavedOverItsFileKeepsItsClaim)
{
    TempFolder dir;
    const std::wstring path = MakeDocument(dir);
    CComPtr<IStorage> sp;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sp), S_OK);
    ASSERT_EQ(WriteStream(sp, L"Contents", "saved"), S_OK);
    ASSERT_EQ(sp->Commit(STGC_DEFAULT), S_OK);
    // The commit wrote a new file in the old one's place: the claim moved to it.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, kRW, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(PeerOpens(path, GENERIC_READ, kRW), 1);
    sp.Release();
    h = CreateFileW(path.c_str(), GENERIC_READ, kRW, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}
