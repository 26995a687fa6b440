// Fuzz target of the compound-file reader. Whatever the bytes, opening
// them must fail cleanly or give a tree that can be walked, read, copied
// into a new file and read back the same.
#include <objbase.h>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Opens the input as a compound file in memory and, if that works, flattens it into a Tree, copies
// it to a second in-memory file, reopens the copy and compares both trees. Walk fills a Tree
// recursively: a storage is keyed by its path with a trailing slash and holds its class id as raw
// bytes, a stream by its plain path with its contents. Rejected input returns quietly, while a
// difference after a successful copy aborts.
typedef std::map<std::wstring, std::string> Tree;

void Walk(IStorage *pStg, const std::wstring &prefix, Tree &out)
{
    STATSTG self {};
    if (SUCCEEDED(pStg->Stat(&self, STATFLAG_NONAME))) out[prefix + L"/"] = std::string(reinterpret_cast<const char *>(&self.clsid), sizeof(CLSID));
    IEnumSTATSTG *pEnum = nullptr;
    if (FAILED(pStg->EnumElements(0, nullptr, 0, &pEnum))) return;
    STATSTG st;
    while (pEnum->Next(1, &st, nullptr) == S_OK) {
        std::wstring path = prefix + L"/" + st.pwcsName;
        if (st.type == STGTY_STREAM) {
            IStream *pStream = nullptr;
            if (SUCCEEDED(pStg->OpenStream(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream))) {
                std::string bytes;
                char buf[4096];
                ULONG cb = 0;
                while (SUCCEEDED(pStream->Read(buf, sizeof(buf), &cb)) && cb > 0) bytes.append(buf, cb);
                // A stream that opens has to deliver exactly the size its entry reports; a read
                // error midway leaves bytes short and aborts as well.
                if (bytes.size() != st.cbSize.QuadPart) abort();
                out[path] = bytes;
                pStream->Release();
            }
        } else {
            IStorage *pChild = nullptr;
            if (SUCCEEDED(pStg->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pChild))) {
                Walk(pChild, path, out);
                pChild->Release();
            }
        }
        // The enumerator allocates the name for the caller, and it is freed once the open calls
        // above have used it.
        CoTaskMemFree(st.pwcsName);
    }
    pEnum->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ILockBytes *pBytes = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes))) return 0;
    ULARGE_INTEGER zero = {};
    if (size) pBytes->WriteAt(zero, data, static_cast<ULONG>(size), nullptr);
    IStorage *pRoot = nullptr;
    HRESULT hr = StgOpenStorageOnILockBytes(pBytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, nullptr, 0, &pRoot);
    if (SUCCEEDED(hr)) {
        Tree original;
        Walk(pRoot, L"", original);

        // A copy written by us reads back the same.
        ILockBytes *pCopyBytes = nullptr;
        CreateILockBytesOnHGlobal(nullptr, TRUE, &pCopyBytes);
        IStorage *pCopy = nullptr;
        if (SUCCEEDED(StgCreateDocfileOnILockBytes(pCopyBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &pCopy))) {
            // The copy is transacted, so its content reaches pCopyBytes at Commit. A failed copy
            // is let pass, as damaged input may open and still not be copyable.
            bool copied = SUCCEEDED(pRoot->CopyTo(0, nullptr, nullptr, pCopy)) && SUCCEEDED(pCopy->Commit(STGC_DEFAULT));
            pCopy->Release();
            IStorage *pBack = nullptr;
            if (copied) {
                // Once the commit has succeeded, failing to open the copy counts as an error.
                if (FAILED(StgOpenStorageOnILockBytes(pCopyBytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pBack))) abort();
                Tree back;
                Walk(pBack, L"", back);
                pBack->Release();
                if (back != original) abort();
            }
        }
        pCopyBytes->Release();
        pRoot->Release();
    }
    pBytes->Release();
    return 0;
}
