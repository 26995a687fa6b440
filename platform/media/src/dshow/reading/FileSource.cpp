// The file source: one output whose type is MEDIATYPE_Stream with the
// container's subtype; the splitter behind it reads the file by its name.
#include "dshow/ClassRegistration.h"
#include "dshow/reading/ReadingFilters.h"
#include <com/ComInternal.h>
#include <string>

namespace vn::dshow {
namespace {

// Registers and makes a source filter that takes a file name through IFileSourceFilter and offers
// one output typed by the container found in that file. Load opens the file just long enough to
// learn its subtype, then keeps the name and the type; the output pin reads that type back from
// the filter. m_type is the state they share: while it is invalid the filter shows no pin, so Load
// has to come before connecting.
ClassRegistration g_sourceClass(CLSID_AsyncReader, &CreateFileSource);

class FileSource;

class FileSourceOutput : public CBaseOutputPin {
public:
    FileSourceOutput(FileSource *filter, CCritSec *lock, HRESULT *phr);
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT DecideBufferSize(IMemAllocator *alloc, ALLOCATOR_PROPERTIES *) override
    {
        // Nothing is pushed: the reader opens the file itself.
        ALLOCATOR_PROPERTIES want { 1, 1, 1, 0 }, actual {};
        return alloc->SetProperties(&want, &actual);
    }

private:
    // The filter holds this pin as a member, so the plain pointer is good for as long as the pin
    // exists.
    FileSource *m_source;
};

class FileSource : public CBaseFilter, public IFileSourceFilter {
public:
    FileSource(LPUNKNOWN pUnk, HRESULT *phr)
        : CBaseFilter(L"File source", pUnk, &m_lock, CLSID_AsyncReader, phr), m_output(this, &m_lock, phr)
    {
    }
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter *>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    int GetPinCount() override { return m_type.IsValid() ? 1 : 0; }
    CBasePin *GetPin(int n) override { return n == 0 && m_type.IsValid() ? &m_output : nullptr; }

    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE *) override
    {
        if (!pszFileName) return E_POINTER;
        CAutoLock lock(&m_lock);
        // One file per filter: a second Load is refused, as the pin may already be connected with
        // the first file's type.
        if (m_type.IsValid()) return E_UNEXPECTED;
        Container container;
        HRESULT hr = container.Open(pszFileName);
        if (FAILED(hr)) return hr;
        // A container no reading filter takes is refused here, not offered
        // as a stream nobody connects.
        const GUID subtype = ContainerSubtype(container.fmt);
        if (subtype == GUID_NULL) return VFW_E_UNSUPPORTED_STREAM;
        m_path = pszFileName;
        // The type is set after the last check, so a failed Load leaves the filter without a pin
        // and can be tried again.
        m_type.InitMediaType();
        m_type.SetType(&MEDIATYPE_Stream);
        m_type.SetSubtype(&subtype);
        // The pin count has gone from 0 to 1; the new version tells enumerators handed out earlier
        // that they are out of sync.
        IncrementPinVersion();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR *ppszFileName, AM_MEDIA_TYPE *pmt) override
    {
        if (!ppszFileName) return E_POINTER;
        CAutoLock lock(&m_lock);
        *ppszFileName = nullptr;
        if (!m_type.IsValid()) return E_FAIL;
        *ppszFileName = oleimpl::TaskStringDup(m_path);
        if (!*ppszFileName) return E_OUTOFMEMORY;
        if (pmt) CopyMediaType(pmt, &m_type);
        return S_OK;
    }

    CMediaType m_type;

private:
    CCritSec m_lock;
    // Has to stay below m_lock, whose address its constructor takes: members are built in this
    // order and destroyed in reverse.
    FileSourceOutput m_output;
    std::wstring m_path;
};

FileSourceOutput::FileSourceOutput(FileSource *filter, CCritSec *lock, HRESULT *phr)
    : CBaseOutputPin(L"File source output", filter, lock, phr, L"Output"), m_source(filter)
{
}

HRESULT FileSourceOutput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    *pMediaType = m_source->m_type;
    return S_OK;
}

HRESULT FileSourceOutput::CheckMediaType(const CMediaType *pmt)
{
    // S_FALSE refuses the type, since the base classes connect on S_OK alone.
    return *pmt->Type() == MEDIATYPE_Stream && *pmt->Subtype() == *m_source->m_type.Subtype() ? S_OK : S_FALSE;
}

} // namespace

HRESULT CreateFileSource(REFIID riid, void **ppv) { return CreateUnknown<FileSource>(riid, ppv); }

} // namespace vn::dshow
