// Random sequences of storage operations, checked after each step against
// a plain model of what the file should hold: writes across the mini
// stream cut-off, replacing, destroying and renaming elements, commits,
// reverts and reopening from disk.
#include "OleTestUtil.h"
#include <cwctype>
#include <random>

namespace {

// One element of the model tree: a stream uses bytes, a storage uses kids. Copying a node copies
// its whole subtree, which is what lets a commit or a revert of the model be a plain assignment.
struct ModelNode {
    std::wstring name;
    bool bStorage = false;
    std::string bytes;
    std::map<std::wstring, ModelNode> kids;  // by upper-case name
};

ModelNode RootNode()
{
    ModelNode node;
    node.bStorage = true;
    return node;
}

// Folds a name to the key under which kids holds it, so "Item" and "ITEM" meet in one entry, just
// as the storage must treat them as one element.
std::wstring Key(const std::wstring &name)
{
    std::wstring k = name;
    for (wchar_t &c : k) c = static_cast<wchar_t>(towupper(c));
    return k;
}

// Flattens the model into the path-to-content form that DumpTree returns, so the two compare with
// ==. A storage's path ends in a slash and maps to its class; the root, with an empty prefix,
// becomes "/".
void ToTree(const ModelNode &node, const std::wstring &prefix, TreeMap &out)
{
    // No step sets a class, so the null class is right for each storage.
    out[prefix + L"/"] = "{00000000-0000-0000-0000-000000000000}";
    for (const auto &[key, kid] : node.kids) {
        // The path takes the stored spelling, not the key, so the comparison also catches a name
        // whose case was lost.
        std::wstring path = prefix + L"/" + kid.name;
        if (kid.bStorage) ToTree(kid, path, out);
        else out[path] = kid.bytes;
    }
}

// Drives a real storage and the model side by side. m_root and m_work take the same change in each
// step, while m_committed holds the model as of the last commit, for reverts and reopening.
class Fuzzer {
public:
    Fuzzer(unsigned seed, std::wstring path) : m_rng(seed), m_path(std::move(path)) {}

    void Run(int steps)
    {
        ASSERT_EQ(StgCreateDocfile(m_path.c_str(), kCreate | STGM_TRANSACTED, 0, &m_root), S_OK);
        // Commits the empty state, so that a revert or reopen drawn before the first commit step
        // finds a file matching the initial m_committed.
        ASSERT_EQ(m_root->Commit(STGC_DEFAULT), S_OK);
        // A failed ASSERT in Step only leaves Step, so the loop has to look for fatal failures
        // itself.
        for (int i = 0; i < steps && !testing::Test::HasFatalFailure(); ++i) {
            Step(i);
            TreeMap expect;
            ToTree(m_work, L"", expect);
            TreeMap actual = DumpTree(m_root);
            ASSERT_EQ(actual, expect) << "after step " << i << ": " << std::string(m_last.begin(), m_last.end());
            m_maxElements = std::max(m_maxElements, actual.size());
        }
    }

private:
    // The bounds are inclusive: Pick(8) gives 0 to 7. n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    std::wstring Name()
    {
        // Eight spellings of five keys, so that collisions and renames that change only the case
        // come up often.
        static const wchar_t *names[] = { L"Contents", L"contents", L"Item", L"ITEM", L"a", L"Data 1", L"data 1", L"Z" };
        return names[Pick(8)];
    }

    // Picks a size class first: 0 to 2, 0 to 199, 4000 to 4199 around the 4096-byte cut-off, or
    // 5000 to 44999.
    size_t Size()
    {
        switch (Pick(4)) {
        case 0: return static_cast<size_t>(Pick(3));
        case 1: return static_cast<size_t>(Pick(200));
        case 2: return 4000 + static_cast<size_t>(Pick(200));
        default: return 5000 + static_cast<size_t>(Pick(40000));
        }
    }

    // A storage to work in: the root or one of its storages; its model node.
    ModelNode *Place(CComPtr<IStorage> &sp)
    {
        // The pointers stay good because a std::map does not move its values.
        std::vector<ModelNode *> storages;
        for (auto &[key, kid] : m_work.kids)
            if (kid.bStorage) storages.push_back(&kid);
        // Testing for empty first also keeps Pick from being called with 0 below.
        if (storages.empty() || Pick(2) == 0) {
            sp = m_root;
            return &m_work;
        }
        ModelNode *node = storages[Pick(static_cast<int>(storages.size()))];
        EXPECT_EQ(m_root->OpenStorage(node->name.c_str(), nullptr, kChild, nullptr, 0, &sp), S_OK);
        return node;
    }

    void Step(int i)
    {
        CComPtr<IStorage> sp;
        // Of 100 draws, 8 commit, 4 revert, 3 reopen, 25 write, 20 modify, 10 create a storage, 12
        // destroy and 18 rename.
        int op = Pick(100);
        if (op < 8) {
            m_last = L"commit";
            ASSERT_EQ(m_root->Commit(STGC_DEFAULT), S_OK);
            m_committed = m_work;
            return;
        }
        if (op < 12) {
            m_last = L"revert";
            ASSERT_EQ(m_root->Revert(), S_OK);
            m_work = m_committed;
            return;
        }
        if (op < 15) {
            m_last = L"reopen";
            // Releasing without a commit drops the pending changes, so the model falls back to
            // m_committed as well.
            m_root.Release();
            ASSERT_EQ(StgOpenStorage(m_path.c_str(), nullptr, STGM_TRANSACTED | kChild, nullptr, 0, &m_root), S_OK);
            m_work = m_committed;
            return;
        }
        ModelNode *dir = Place(sp);
        // Place reports a failed open without stopping the step, so a null storage ends it here.
        if (!sp) return;
        std::wstring name = Name();
        std::wstring key = Key(name);
        auto it = dir->kids.find(key);
        if (op < 40) {
            m_last = L"write " + name;
            std::string bytes = Pattern(Size(), static_cast<unsigned>(i));
            ASSERT_EQ(WriteStream(sp, name.c_str(), bytes), S_OK);
            ModelNode node;
            node.name = name;
            node.bytes = bytes;
            // Replaces the whole node: a storage that stood under this key goes with its contents,
            // and the new spelling is taken over.
            dir->kids[key] = node;
        } else if (op < 60) {
            m_last = L"modify " + name;
            CComPtr<IStream> stm;
            HRESULT hr = sp->OpenStream(name.c_str(), nullptr, kChild, 0, &stm);
            if (it == dir->kids.end() || it->second.bStorage) {
                ASSERT_EQ(hr, STG_E_FILENOTFOUND);
                return;
            }
            ASSERT_EQ(hr, S_OK);
            std::string &bytes = it->second.bytes;
            // Reaches up to 99 bytes past the end. With 50 bytes, at = 120 and 30 new bytes, the
            // stream must grow to 150 with zeros from 50 to 119.
            size_t at = static_cast<size_t>(Pick(static_cast<int>(bytes.size()) + 100));
            std::string more = Pattern(Size() / 4, static_cast<unsigned>(i) + 7);
            LARGE_INTEGER move;
            move.QuadPart = static_cast<LONGLONG>(at);
            ASSERT_EQ(stm->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
            ASSERT_EQ(stm->Write(more.data(), static_cast<ULONG>(more.size()), nullptr), S_OK);
            // Writing no bytes past the end must not grow the stream, so the model skips the
            // resize too.
            if (!more.empty()) {
                if (bytes.size() < at + more.size()) bytes.resize(at + more.size(), '\0');
                bytes.replace(at, more.size(), more);
            }
            if (Pick(3) == 0) {
                size_t size = static_cast<size_t>(Pick(static_cast<int>(bytes.size()) + 5000));
                ULARGE_INTEGER newSize;
                newSize.QuadPart = size;
                ASSERT_EQ(stm->SetSize(newSize), S_OK);
                bytes.resize(size, '\0');
            }
        } else if (op < 70) {
            m_last = L"storage " + name;
            if (dir != &m_work) return;  // one level of storages is enough
            CComPtr<IStorage> child;
            ASSERT_EQ(sp->CreateStorage(name.c_str(), kCreate, 0, 0, &child), S_OK);
            ModelNode node;
            node.name = name;
            node.bStorage = true;
            dir->kids[key] = node;
        } else if (op < 82) {
            m_last = L"destroy " + name;
            HRESULT hr = sp->DestroyElement(name.c_str());
            if (it == dir->kids.end()) {
                ASSERT_EQ(hr, STG_E_FILENOTFOUND);
            } else {
                ASSERT_EQ(hr, S_OK);
                dir->kids.erase(it);
            }
        } else {
            std::wstring to = Name();
            m_last = L"rename " + name + L" to " + to;
            HRESULT hr = sp->RenameElement(name.c_str(), to.c_str());
            if (it == dir->kids.end()) {
                // Only a different element blocks the new name; "Item" to "ITEM" has the same key
                // and must succeed.
                ASSERT_EQ(hr, STG_E_FILENOTFOUND);
            } else if (Key(to) != key && dir->kids.count(Key(to))) {
                ASSERT_EQ(hr, STG_E_FILEALREADYEXISTS);
            } else {
                ASSERT_EQ(hr, S_OK);
                // Copied before the erase, which invalidates it. The erase must also precede the
                // insert, or a rename that changes only the case would delete its own result.
                ModelNode node = it->second;
                dir->kids.erase(it);
                node.name = to;
                dir->kids[Key(to)] = node;
            }
        }
    }

    std::mt19937 m_rng;
    std::wstring m_path;
    CComPtr<IStorage> m_root;
    ModelNode m_work = RootNode();
    ModelNode m_committed = RootNode();
    std::wstring m_last;

public:
    // The largest tree seen, the root's entry included; it shows that the run did not pass on
    // nearly empty files.
    size_t m_maxElements = 0;
};

} // namespace

TEST(StorageModel, RandomOperationsKeepTheFileLikeTheModel)
{
    TempFolder dir;
    for (unsigned seed : { 1u, 2u, 3u }) {
        SCOPED_TRACE(seed);
        Fuzzer fuzzer(seed, dir.Wide("model" + std::to_string(seed) + ".vn"));
        fuzzer.Run(600);
        if (HasFatalFailure()) return;
        // The sequence did build something worth checking.
        EXPECT_GE(fuzzer.m_maxElements, 8u);
    }
}
