// Media samples and the allocators: the base allocator keeps the agreed
// properties and the free list, hands samples out in GetBuffer and takes
// them back when a sample's last reference goes; an allocator derived from
// it makes its samples in Alloc (the memory allocator: a fixed set of
// buffers of one size, in one block).
#pragma once
#include "dshowbase/MediaType.h"
#include "dshowbase/Unknown.h"
#include <condition_variable>
#include <memory>
#include <vector>

class CBaseAllocator;

class CMediaSample : public IMediaSample {
public:
    CMediaSample(CBaseAllocator *pAllocator, BYTE *pBuffer, LONG length);
    virtual ~CMediaSample();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetPointer(BYTE **ppBuffer) override;
    LONG STDMETHODCALLTYPE GetSize() override { return m_cbBuffer; }
    HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd) override;
    HRESULT STDMETHODCALLTYPE SetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd) override;
    HRESULT STDMETHODCALLTYPE IsSyncPoint() override { return m_bSyncPoint ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE SetSyncPoint(BOOL bIsSyncPoint) override;
    HRESULT STDMETHODCALLTYPE IsPreroll() override { return m_bPreroll ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE SetPreroll(BOOL bIsPreroll) override;
    LONG STDMETHODCALLTYPE GetActualDataLength() override { return m_lActual; }
    HRESULT STDMETHODCALLTYPE SetActualDataLength(LONG lLen) override;
    HRESULT STDMETHODCALLTYPE GetMediaType(AM_MEDIA_TYPE **ppMediaType) override;
    HRESULT STDMETHODCALLTYPE SetMediaType(AM_MEDIA_TYPE *pMediaType) override;
    HRESULT STDMETHODCALLTYPE IsDiscontinuity() override { return m_bDiscontinuity ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE SetDiscontinuity(BOOL bDiscontinuity) override;
    HRESULT STDMETHODCALLTYPE GetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd) override;
    HRESULT STDMETHODCALLTYPE SetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd) override;

    // Cleared when the sample goes back to its allocator.
    void ResetProperties();
    // For allocators that lend a sample memory of their own for each use.
    HRESULT SetPointer(BYTE *pBuffer, LONG cbBuffer);

private:
    std::atomic<LONG> m_cRef { 0 };
    CBaseAllocator *m_pAllocator;
    BYTE *m_pBuffer;
    LONG m_cbBuffer;
    LONG m_lActual { 0 };
    bool m_bTimeValid { false };
    bool m_bStopValid { false };
    bool m_bMediaTimeValid { false };
    bool m_bSyncPoint { false };
    bool m_bPreroll { false };
    bool m_bDiscontinuity { false };
    REFERENCE_TIME m_Start { 0 };
    REFERENCE_TIME m_End { 0 };
    LONGLONG m_MediaStart { 0 };
    LONGLONG m_MediaEnd { 0 };
    AM_MEDIA_TYPE *m_pMediaType { nullptr };
};

class CBaseAllocator : public CUnknown, public IMemAllocator {
public:
    CBaseAllocator(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT *phr);
    ~CBaseAllocator() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    // Sizes are checked: a negative count, size, prefix or alignment that is
    // not a power of two is refused; the buffers' total must fit in memory.
    HRESULT STDMETHODCALLTYPE SetProperties(ALLOCATOR_PROPERTIES *pRequest, ALLOCATOR_PROPERTIES *pActual) override;
    HRESULT STDMETHODCALLTYPE GetProperties(ALLOCATOR_PROPERTIES *pProps) override;
    HRESULT STDMETHODCALLTYPE Commit() override;
    HRESULT STDMETHODCALLTYPE Decommit() override;
    HRESULT STDMETHODCALLTYPE GetBuffer(IMediaSample **ppBuffer, REFERENCE_TIME *pStartTime, REFERENCE_TIME *pEndTime,
                                        DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(IMediaSample *pBuffer) override;

protected:
    // Called with the lock held when a commit needs samples: the base's test
    // answers VFW_E_SIZENOTSET when no properties were agreed, S_FALSE when
    // the samples made before still fit them, S_OK when new ones are needed.
    virtual HRESULT Alloc();
    // Called with the lock held once a decommit has every sample back.
    virtual void Free() = 0;

    std::mutex m_mutex;
    ALLOCATOR_PROPERTIES m_props { 0, 0, 1, 0 };
    bool m_bChanged { false };
    // The samples made and those not handed out.
    LONG m_lAllocated { 0 };
    std::vector<CMediaSample *> m_freeList;

private:
    void FreeIfDone();

    std::condition_variable m_free;
    bool m_bCommitted { false };
    bool m_bDecommitInProgress { false };
};

class CMemAllocator : public CBaseAllocator {
public:
    CMemAllocator(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT *phr);
    ~CMemAllocator() override;

protected:
    HRESULT Alloc() override;
    void Free() override;

private:
    std::vector<BYTE> m_memory;
    std::vector<std::unique_ptr<CMediaSample>> m_samples;
};
