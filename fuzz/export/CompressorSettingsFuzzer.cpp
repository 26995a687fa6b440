// Saved compressor settings from outside (an exporter keeps the bytes a
// compressor saved and gives them back to the next one): whatever the bytes,
// Load either takes them or refuses them and keeps what it had; what it took
// saves again to bytes that load.
#include <dshow.h>
#include <objbase.h>
#include <writingif.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A stream over the fuzzer's bytes, or over bytes being written.
class BytesStream : public IStream
{
public:
    explicit BytesStream(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown || riid == IID_IStream || riid == IID_ISequentialStream ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        const size_t n = m_at < m_bytes.size() ? std::min<size_t>(cb, m_bytes.size() - m_at) : 0;
        if (n)
            std::memcpy(pv, m_bytes.data() + m_at, n);
        m_at += n;
        if (pcbRead)
            *pcbRead = ULONG(n);
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        m_bytes.insert(m_bytes.end(), static_cast<const uint8_t*>(pv), static_cast<const uint8_t*>(pv) + cb);
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::vector<uint8_t>& m_bytes;
    size_t m_at { 0 };
};

std::vector<uint8_t> Saved(IPersistStream* persist)
{
    std::vector<uint8_t> bytes;
    BytesStream stream(bytes);
    if (FAILED(persist->Save(&stream, TRUE)))
        std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool com = SUCCEEDED(CoInitialize(nullptr));
    if (!com)
        return 0;
    IPersistStream* persist = nullptr;
    if (FAILED(CoCreateInstance(CLSID_MJPGEnc, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStream,
                                reinterpret_cast<void**>(&persist))))
        std::abort();
    const std::vector<uint8_t> before = Saved(persist);
    std::vector<uint8_t> input(data, data + size);
    BytesStream stream(input);
    const HRESULT loaded = persist->Load(&stream);
    std::vector<uint8_t> after = Saved(persist);
    // Refused bytes change nothing; taken ones come back as they were read.
    if (FAILED(loaded) && after != before)
        std::abort();
    if (SUCCEEDED(loaded) && (size < after.size() || std::memcmp(after.data(), data, after.size()) != 0))
        std::abort();
    BytesStream again(after);
    if (FAILED(persist->Load(&again)))
        std::abort();
    persist->Release();
    return 0;
}
