// Helpers shared by the OLE tests.
#pragma once
#include <atlbase.h>
#include <TestSupport/Files.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The modes most tests open with.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Without STGM_CREATE, for opening what exists already. Elements inside a storage have to be
// opened with exclusive sharing.
constexpr DWORD kChild = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// COM for the scope of a test.
struct ComScope {
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
    // A copy would call CoUninitialize twice for one CoInitialize.
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;
};

// A folder of its own for a test, removed afterwards.
class TempFolder : public TestSupport::TempFolder {
public:
    // Widens byte by byte without decoding, so the folder and the name have to be ASCII for the
    // path to stay the same.
    std::wstring Wide(const std::string &name) const
    {
        std::string n = Native(name);
        return std::wstring(n.begin(), n.end());
    }
    std::string Path() const { return Root().string(); }
};

using TestSupport::ReadFileBytes;
using TestSupport::WriteFileBytes;

// Bytes that differ from position to position, so misplaced sectors show.
inline std::string Pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    // The arithmetic wraps at 32 bits, and the same seed gives the same bytes on every call, so
    // tests can rebuild the expected content. With seed 0, x starts at 1, becomes 1103527590 in
    // the first round, and bits 16 to 23 give the byte 0xC6.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

inline std::wstring GuidString(REFGUID g)
{
    // A GUID in braces takes 38 characters and a terminator, so 40 is enough.
    OLECHAR sz[40];
    StringFromGUID2(g, sz, 40);
    return sz;
}

// A whole storage as text: "path" -> stream bytes, or "path/" -> the class
// of a storage. Names as stored, paths with '/'.
typedef std::map<std::wstring, std::string> TreeMap;

// Replaces a stream of the same name. A write that succeeds but takes fewer bytes than given is
// reported as E_FAIL. The stream is released on return, so it can be opened exclusively again.
inline HRESULT WriteStream(IStorage *pStg, const wchar_t *name, const std::string &bytes)
{
    CComPtr<IStream> sp;
    HRESULT hr = pStg->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &sp);
    if (FAILED(hr)) return hr;
    ULONG cb = 0;
    hr = sp->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &cb);
    if (SUCCEEDED(hr) && cb != bytes.size()) hr = E_FAIL;
    return hr;
}

// An empty result can mean an empty stream or a failed opening; phr tells them apart.
inline std::string ReadStream(IStorage *pStg, const wchar_t *name, HRESULT *phr = nullptr)
{
    CComPtr<IStream> sp;
    HRESULT hr = pStg->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &sp);
    if (phr) *phr = hr;
    if (FAILED(hr)) return std::string();
    std::string out;
    // At the end of the stream Read succeeds with zero bytes, which ends the loop. A stream of
    // 300000 bytes takes four full blocks and one of 37856.
    char buf[65536];
    ULONG cb = 0;
    while (SUCCEEDED(sp->Read(buf, sizeof(buf), &cb)) && cb > 0) out.append(buf, cb);
    return out;
}

// Adds one storage to out and calls itself for the storages inside. With an empty prefix the root
// becomes "/", its stream "/Contents", and a child storage "/Item/" with "/Item/Data" below it. A
// child that cannot be opened leaves no entry.
inline void DumpTree(IStorage *pStg, const std::wstring &prefix, TreeMap &out)
{
    STATSTG self {};
    pStg->Stat(&self, STATFLAG_NONAME);
    std::wstring clsid = GuidString(self.clsid);
    out[prefix + L"/"] = std::string(clsid.begin(), clsid.end());
    CComPtr<IEnumSTATSTG> spEnum;
    if (FAILED(pStg->EnumElements(0, nullptr, 0, &spEnum))) return;
    STATSTG st;
    while (spEnum->Next(1, &st, nullptr) == S_OK) {
        std::wstring path = prefix + L"/" + st.pwcsName;
        if (st.type == STGTY_STREAM) {
            out[path] = ReadStream(pStg, st.pwcsName);
        } else {
            CComPtr<IStorage> spChild;
            if (SUCCEEDED(pStg->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &spChild)))
                DumpTree(spChild, path, out);
        }
        // Next allocates the name and leaves it to the caller, so it is freed once the path, the
        // reading and the opening are done with it.
        CoTaskMemFree(st.pwcsName);
    }
}

inline TreeMap DumpTree(IStorage *pStg)
{
    TreeMap out;
    DumpTree(pStg, L"", out);
    return out;
}

inline TreeMap DumpFile(const std::wstring &path, HRESULT *phr = nullptr)
{
    CComPtr<IStorage> sp;
    // Beside an opening that writes, a reader must let it write.
    HRESULT hr = StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, &sp);
    if (phr) *phr = hr;
    // A root that opens has at least the entry "/", so an empty map means that the opening failed.
    return SUCCEEDED(hr) ? DumpTree(sp) : TreeMap();
}

inline void PrintTo(const TreeMap &m, std::ostream *os)
{
    // Prints sizes instead of content, so trees that differ only in the bytes of a stream of equal
    // length look the same here.
    for (const auto &[k, v] : m) *os << "\n  " << std::string(k.begin(), k.end()) << " (" << v.size() << " bytes)";
}
