// Fuzz target of the storage operations: the bytes choose a sequence of
// writes, resizes, new storages, destroys, renames, commits, reverts and
// reopenings on a transacted file in memory; after each, the file must hold
// what a plain model says.
#include <objbase.h>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <string>

namespace {

// Plays the input as up to 64 operations on a transacted compound file and on a tree of Nodes side
// by side. After each step Flatten turns the model and Dump the real file into the same kind of
// map, and a difference aborts. A second tree, committed, remembers the state of the last commit,
// to which revert and reopening return the model. Inner storages and streams are opened with this
// mode, which is not transacted, so their changes reach the root without a commit of their own.
constexpr DWORD kChild = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// One element of the model. kids is keyed by the upper-cased name, while name keeps the spelling
// last given. Copying a Node copies its whole subtree, which commit and revert rely on.
struct Node {
    std::wstring name;
    bool bStorage = false;
    std::string bytes;
    std::map<std::wstring, Node> kids;
};

// Names in a compound file are equal regardless of case, so Item 1 and item 1 share the key ITEM
// 1.
std::wstring Key(std::wstring s)
{
    for (wchar_t &c : s) c = static_cast<wchar_t>(towupper(c));
    return s;
}

class Input {
public:
    Input(const uint8_t *p, size_t n) : m_p(p), m_n(n) {}
    bool Empty() const { return m_i >= m_n; }
    // Gives 0 past the end, so a step begun on the last byte can still finish.
    unsigned Byte() { return m_i < m_n ? m_p[m_i++] : 0; }
    unsigned Word() { return Byte() | Byte() << 8; }

private:
    const uint8_t *m_p;
    size_t m_n;
    size_t m_i = 0;
};

// Storages get a trailing slash and an empty value, streams their bytes, as in Flatten. A failed
// open aborts, because the file was made by the calls in this program and not taken from the
// input.
void Dump(IStorage *pStg, const std::wstring &prefix, std::map<std::wstring, std::string> &out)
{
    IEnumSTATSTG *pEnum = nullptr;
    if (FAILED(pStg->EnumElements(0, nullptr, 0, &pEnum))) abort();
    STATSTG st;
    while (pEnum->Next(1, &st, nullptr) == S_OK) {
        std::wstring path = prefix + L"/" + st.pwcsName;
        if (st.type == STGTY_STREAM) {
            IStream *pStream = nullptr;
            if (FAILED(pStg->OpenStream(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream))) abort();
            std::string bytes;
            char buf[4096];
            ULONG cb = 0;
            while (SUCCEEDED(pStream->Read(buf, sizeof(buf), &cb)) && cb > 0) bytes.append(buf, cb);
            pStream->Release();
            out[path] = bytes;
        } else {
            out[path + L"/"] = "";
            IStorage *pChild = nullptr;
            if (FAILED(pStg->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pChild))) abort();
            Dump(pChild, path, out);
            pChild->Release();
        }
        CoTaskMemFree(st.pwcsName);
    }
    pEnum->Release();
}

// The path uses kid.name, not the key, so a rename that changes only the case shows up in the
// comparison.
void Flatten(const Node &node, const std::wstring &prefix, std::map<std::wstring, std::string> &out)
{
    for (const auto &[key, kid] : node.kids) {
        std::wstring path = prefix + L"/" + kid.name;
        if (kid.bStorage) {
            out[path + L"/"] = "";
            Flatten(kid, path, out);
        } else {
            out[path] = kid.bytes;
        }
    }
}

// Calls with effects stand in the argument, so this must stay a function that evaluates it in
// every build, unlike assert.
void Check(bool ok)
{
    if (!ok) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const wchar_t *kNames[] = { L"A", L"a", L"Contents", L"CONTENTS", L"Item 1", L"item 1", L"\x01" L"CompObj", L"Z" };
    Input in(data, size);
    ILockBytes *pBytes = nullptr;
    CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes);
    IStorage *pRoot = nullptr;
    Check(SUCCEEDED(StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | kChild | STGM_TRANSACTED, 0, &pRoot)));
    // Puts a complete empty file into pBytes, so that a reopening can succeed before the input's
    // own first commit.
    Check(SUCCEEDED(pRoot->Commit(STGC_DEFAULT)));
    Node work, committed;
    work.bStorage = committed.bStorage = true;
    for (int steps = 0; !in.Empty() && steps < 64; ++steps) {
        unsigned op = in.Byte() % 9;
        // Where: the root, or a storage of the root.
        Node *dir = &work;
        IStorage *pDir = pRoot;
        // pDir holds its own reference even when it is the root, so one release suits both cases.
        pDir->AddRef();
        unsigned where = in.Byte();
        if (where & 1) {
            for (auto &[key, kid] : work.kids) {
                // The low one bits of where pick the storage in key order: 1 shifts to 0 and takes
                // the first; 3 shifts to 1 and passes the first, then to 0 and takes the second.
                // Streams use up no bit. With too few storages the root stays chosen.
                if (kid.bStorage && (where >>= 1) % 2 == 0) {
                    pDir->Release();
                    Check(SUCCEEDED(pRoot->OpenStorage(kid.name.c_str(), nullptr, kChild, nullptr, 0, &pDir)));
                    dir = &kid;
                    break;
                }
            }
        }
        std::wstring name = kNames[in.Byte() % 8];
        std::wstring key = Key(name);
        auto it = dir->kids.find(key);
        switch (op) {
        case 0: case 1: {  // write a stream
            // Gives 0 to 19999 bytes: a word of 10000, tripled to 30000, leaves 10000.
            size_t n = in.Word() * (in.Byte() % 4 == 0 ? 3 : 1) % 20000;
            std::string bytes(n, static_cast<char>(in.Byte()));
            IStream *pStream = nullptr;
            Check(SUCCEEDED(pDir->CreateStream(name.c_str(), STGM_CREATE | kChild, 0, 0, &pStream)));
            ULONG cb = 0;
            Check(SUCCEEDED(pStream->Write(bytes.data(), static_cast<ULONG>(n), &cb)) && cb == n);
            pStream->Release();
            Node node;
            node.name = name;
            node.bytes = bytes;
            // STGM_CREATE replaces whatever had the name, a storage with its contents included,
            // and so does this assignment.
            dir->kids[key] = node;
            break;
        }
        case 2: {  // write into or resize an existing stream
            IStream *pStream = nullptr;
            HRESULT hr = pDir->OpenStream(name.c_str(), nullptr, kChild, 0, &pStream);
            // A storage of that name is expected to count as not found when it is opened as a
            // stream.
            if (it == dir->kids.end() || it->second.bStorage) {
                Check(hr == STG_E_FILENOTFOUND);
                break;
            }
            Check(SUCCEEDED(hr));
            std::string &bytes = it->second.bytes;
            size_t at = in.Word() % (bytes.size() + 5000);
            std::string more(in.Word() % 6000, static_cast<char>(in.Byte()));
            LARGE_INTEGER move;
            move.QuadPart = static_cast<LONGLONG>(at);
            Check(SUCCEEDED(pStream->Seek(move, STREAM_SEEK_SET, nullptr)));
            Check(SUCCEEDED(pStream->Write(more.data(), static_cast<ULONG>(more.size()), nullptr)));
            // Writing past the end fills the gap with zeros: 10 bytes, at = 100 and 5 more give
            // 105. An empty write leaves the length alone, even when at lies past the end.
            if (!more.empty()) {
                if (bytes.size() < at + more.size()) bytes.resize(at + more.size(), '\0');
                bytes.replace(at, more.size(), more);
            }
            if (in.Byte() % 2) {
                size_t newSize = in.Word() % (bytes.size() + 9000);
                ULARGE_INTEGER sz;
                sz.QuadPart = newSize;
                Check(SUCCEEDED(pStream->SetSize(sz)));
                bytes.resize(newSize, '\0');
            }
            pStream->Release();
            break;
        }
        case 3: {  // a new storage (one level deep)
            // New storages are made in the root alone, which is why the choice of dir above looks
            // no deeper.
            if (dir != &work) break;
            IStorage *pStg = nullptr;
            Check(SUCCEEDED(pDir->CreateStorage(name.c_str(), STGM_CREATE | kChild, 0, 0, &pStg)));
            pStg->Release();
            Node node;
            node.name = name;
            node.bStorage = true;
            dir->kids[key] = node;
            break;
        }
        case 4: {
            HRESULT hr = pDir->DestroyElement(name.c_str());
            if (it == dir->kids.end()) Check(hr == STG_E_FILENOTFOUND);
            else {
                Check(hr == S_OK);
                dir->kids.erase(it);
            }
            break;
        }
        case 5: {
            std::wstring to = kNames[in.Byte() % 8];
            HRESULT hr = pDir->RenameElement(name.c_str(), to.c_str());
            // A missing source is expected to be reported even if the new name is taken too.
            if (it == dir->kids.end()) Check(hr == STG_E_FILENOTFOUND);
            else if (Key(to) != key && dir->kids.count(Key(to))) Check(hr == STG_E_FILEALREADYEXISTS);
            else {
                Check(hr == S_OK);
                // Copied first, as erase destroys the node. A new spelling under the same key,
                // such as A to a, also comes here and must succeed.
                Node node = it->second;
                dir->kids.erase(it);
                node.name = to;
                dir->kids[Key(to)] = node;
            }
            break;
        }
        case 6:
            pDir->Release();
            // Null keeps the common release after the switch from running a second time.
            pDir = nullptr;
            Check(SUCCEEDED(pRoot->Commit(STGC_DEFAULT)));
            committed = work;
            break;
        case 7:
            // Storages opened from the root become invalid on Revert, so this one is let go first.
            pDir->Release();
            pDir = nullptr;
            Check(SUCCEEDED(pRoot->Revert()));
            work = committed;
            break;
        case 8:
            pDir->Release();
            pDir = nullptr;
            // With pDir gone this is the last reference to the root. Closing it drops uncommitted
            // changes, which is why the model falls back to committed.
            pRoot->Release();
            Check(SUCCEEDED(StgOpenStorageOnILockBytes(pBytes, nullptr, kChild | STGM_TRANSACTED, nullptr, 0, &pRoot)));
            work = committed;
            break;
        }
        // Has to happen before Dump, which opens the same storages for exclusive use.
        if (pDir) pDir->Release();
        std::map<std::wstring, std::string> expect, actual;
        Flatten(work, L"", expect);
        Dump(pRoot, L"", actual);
        Check(expect == actual);
    }
    pRoot->Release();
    pBytes->Release();
    return 0;
}
