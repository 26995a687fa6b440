// The File Writer: a byte stream in, a file out. Each sample is written at
// the byte position its start time names (a sample without a time follows
// the one before), so that a multiplexer can leave room and fill it later
// through the IStream of the input pin. A write that fails stops the stream
// with an error abort. The file is opened when the filter first runs, and
// closed when the filter is released or given another name.
#pragma once
#include <objidl.h>
#include <streams.h>

#include <string>

namespace vn::dshow {

class FileWriter;

class FileWriterInput : public CBaseInputPin, public IStream {
public:
    FileWriterInput(FileWriter *pFilter, CCritSec *pLock, HRESULT *phr);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CBaseInputPin::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CBaseInputPin::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT Active() override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;

    // IStream, over the open file
    HRESULT STDMETHODCALLTYPE Read(void *pv, ULONG cb, ULONG *pcbRead) override;
    HRESULT STDMETHODCALLTYPE Write(const void *pv, ULONG cb, ULONG *pcbWritten) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER *plibNewPosition) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *, ULARGE_INTEGER *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG *, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream **) override { return E_NOTIMPL; }

private:
    FileWriter *m_pWriter;
};

class FileWriter : public CBaseFilter, public IFileSinkFilter2 {
public:
    FileWriter(LPUNKNOWN pUnk, HRESULT *phr);
    ~FileWriter() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &m_input : nullptr; }

    HRESULT STDMETHODCALLTYPE SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR *ppszFileName, AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE SetMode(DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE GetMode(DWORD *pdwFlags) override;

private:
    friend class FileWriterInput;
    HRESULT Open();
    void Close();
    // Writes at the position; the result of the write.
    HRESULT WriteAt(LONGLONG position, const BYTE *data, ULONG length, ULONG *written);

    CCritSec m_filterLock;
    // Guards the file and its position.
    CCritSec m_fileLock;
    FileWriterInput m_input;
    std::wstring m_name;
    DWORD m_mode { 0 };
    HANDLE m_file { INVALID_HANDLE_VALUE };
    LONGLONG m_position { 0 };
};

} // namespace vn::dshow
