/*
 * Writes a byte stream to a file, with each block placed by offset rather than by order of
 * arrival. The pin's Active opens the file, then samples and IStream calls both end in WriteAt,
 * which keeps one write position for the two paths. A sample with a time sets that position;
 * IStream writes go on from it, and Seek moves it. The handle and the position are used under
 * m_fileLock, while the name and mode are set under m_filterLock.
 */
#include "dshow/filters/FileWriter.h"
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include "readingif.h"

#include <fileapi.h>

#include <cstring>

namespace vn::dshow {
namespace {

ClassRegistration g_fileWriterClass(CLSID_FileWriter, &CreateFileWriter);

} // namespace

HRESULT CreateFileWriter(REFIID riid, void **ppv) { return CreateUnknown<FileWriter>(riid, ppv); }

FileWriterInput::FileWriterInput(FileWriter *pFilter, CCritSec *pLock, HRESULT *phr)
    : CBaseInputPin(L"File writer input", pFilter, pLock, phr, L"in"), m_pWriter(pFilter)
{
}

HRESULT STDMETHODCALLTYPE FileWriterInput::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    // Lets the upstream filter go back and rewrite bytes, such as a header whose sizes are known
    // only at the end.
    if (riid == IID_IStream) return GetInterface(static_cast<IStream *>(this), ppv);
    return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT FileWriterInput::CheckMediaType(const CMediaType *pmt)
{
    // Only the major type is compared, so a stream of any subtype connects.
    return *pmt->Type() == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT FileWriterInput::Active()
{
    // A failure here makes the change out of the stopped state fail, before any sample arrives.
    return m_pWriter->Open();
}

HRESULT STDMETHODCALLTYPE FileWriterInput::Receive(IMediaSample *pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // S_FALSE, the answer during a flush, also leaves here, so a flushed sample is not written.
    if (hr != S_OK) return hr;
    BYTE *data = nullptr;
    pSample->GetPointer(&data);
    const LONG length = pSample->GetActualDataLength();
    REFERENCE_TIME start = 0, stop = 0;
    LONGLONG position = -1;
    // The start time is a byte offset, not a clock time: a 512-byte sample starting at 4096 fills
    // bytes 4096 to 4607 and leaves the position at 4608. Without a time, -1 makes WriteAt go on
    // from the current position.
    if (SUCCEEDED(pSample->GetTime(&start, &stop))) position = start;
    ULONG written = 0;
    hr = m_pWriter->WriteAt(position, data, ULONG(length > 0 ? length : 0), &written);
    if (FAILED(hr)) {
        // Makes CheckStreaming refuse the samples that follow, so the graph is told of the abort
        // once.
        m_bRunTimeError = true;
        m_pWriter->NotifyEvent(EC_ERRORABORT, hr, 0);
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE FileWriterInput::EndOfStream()
{
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    // The event carries an IBaseFilter pointer, so the conversion to that base must come before
    // the cast to an integer.
    IBaseFilter *self = m_pWriter;
    return m_pWriter->NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(self));
}

HRESULT STDMETHODCALLTYPE FileWriterInput::Read(void *, ULONG, ULONG *)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FileWriterInput::Write(const void *pv, ULONG cb, ULONG *pcbWritten)
{
    if (!pv && cb) return E_POINTER;
    ULONG written = 0;
    const HRESULT hr = m_pWriter->WriteAt(-1, static_cast<const BYTE *>(pv), cb, &written);
    if (pcbWritten) *pcbWritten = written;
    return hr;
}

HRESULT STDMETHODCALLTYPE FileWriterInput::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER *plibNewPosition)
{
    CAutoLock lock(&m_pWriter->m_fileLock);
    if (m_pWriter->m_file == INVALID_HANDLE_VALUE) return E_UNEXPECTED;
    LONGLONG base = 0;
    if (dwOrigin == STREAM_SEEK_CUR) {
        base = m_pWriter->m_position;
    } else if (dwOrigin == STREAM_SEEK_END) {
        LARGE_INTEGER size {};
        if (!GetFileSizeEx(m_pWriter->m_file, &size)) return HRESULT_FROM_WIN32(GetLastError());
        base = size.QuadPart;
    } else if (dwOrigin != STREAM_SEEK_SET) {
        return STG_E_INVALIDFUNCTION;
    }
    const LONGLONG position = base + dlibMove.QuadPart;
    if (position < 0) return STG_E_INVALIDFUNCTION;
    // Only the stored position changes; WriteAt moves the real file pointer. With a file of 1000
    // bytes, a move of -100 from the end gives 900. A position past the end is accepted.
    m_pWriter->m_position = position;
    if (plibNewPosition) plibNewPosition->QuadPart = ULONGLONG(position);
    return S_OK;
}

FileWriter::FileWriter(LPUNKNOWN pUnk, HRESULT *phr)
    : CBaseFilter(L"File Writer", pUnk, &m_filterLock, CLSID_FileWriter, phr), m_input(this, &m_filterLock, phr)
{
}

FileWriter::~FileWriter() { Close(); }

HRESULT STDMETHODCALLTYPE FileWriter::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter *>(this), ppv);
    if (riid == IID_IFileSinkFilter2) return GetInterface(static_cast<IFileSinkFilter2 *>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE FileWriter::SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE *)
{
    if (!pszFileName) return E_POINTER;
    CAutoLock lock(&m_filterLock);
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    // Open returns early while a handle exists, so without this the next run would still write to
    // the old file.
    Close();
    m_name = pszFileName;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FileWriter::GetCurFile(LPOLESTR *ppszFileName, AM_MEDIA_TYPE *pmt)
{
    if (!ppszFileName) return E_POINTER;
    CAutoLock lock(&m_filterLock);
    *ppszFileName = nullptr;
    if (pmt) {
        *pmt = AM_MEDIA_TYPE {};
        pmt->majortype = MEDIATYPE_Stream;
    }
    // No name set is a success with a null string, not an error.
    if (m_name.empty()) return S_OK;
    // Counts the terminating null: a name of 5 characters takes 12 bytes. The caller frees the
    // block with CoTaskMemFree.
    const size_t bytes = (m_name.size() + 1) * sizeof(WCHAR);
    *ppszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*ppszFileName) return E_OUTOFMEMORY;
    std::memcpy(*ppszFileName, m_name.c_str(), bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FileWriter::SetMode(DWORD dwFlags)
{
    if (dwFlags & ~DWORD(AM_FILE_OVERWRITE)) return E_INVALIDARG;
    CAutoLock lock(&m_filterLock);
    // Takes effect when Open next creates a handle; a file already open is not touched.
    m_mode = dwFlags;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FileWriter::GetMode(DWORD *pdwFlags)
{
    if (!pdwFlags) return E_POINTER;
    CAutoLock lock(&m_filterLock);
    *pdwFlags = m_mode;
    return S_OK;
}

HRESULT FileWriter::Open()
{
    CAutoLock lock(&m_fileLock);
    // A file still open keeps its contents and position.
    if (m_file != INVALID_HANDLE_VALUE) return S_OK;
    if (m_name.empty()) return E_UNEXPECTED;
    // Without the overwrite flag an existing file keeps its bytes, and those beyond what is
    // written remain.
    m_file = CreateFileW(m_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         (m_mode & AM_FILE_OVERWRITE) ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    m_position = 0;
    return S_OK;
}

void FileWriter::Close()
{
    CAutoLock lock(&m_fileLock);
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    // The reset lets Close be called again without harm and lets Open create a new handle.
    m_file = INVALID_HANDLE_VALUE;
}

HRESULT FileWriter::WriteAt(LONGLONG position, const BYTE *data, ULONG length, ULONG *written)
{
    CAutoLock lock(&m_fileLock);
    *written = 0;
    if (m_file == INVALID_HANDLE_VALUE) return E_UNEXPECTED;
    if (position >= 0) m_position = position;
    LARGE_INTEGER at {};
    at.QuadPart = m_position;
    if (!SetFilePointerEx(m_file, at, nullptr, FILE_BEGIN)) return HRESULT_FROM_WIN32(GetLastError());
    DWORD done = 0;
    // An empty block skips the write but may still have moved the position. A short write counts
    // as a failure, and then the position stays at the start of the block and the count at 0.
    if (length && (!WriteFile(m_file, data, length, &done, nullptr) || done != length)) {
        const DWORD error = GetLastError();
        return error ? HRESULT_FROM_WIN32(error) : STG_E_MEDIUMFULL;
    }
    m_position += done;
    *written = done;
    return S_OK;
}

} // namespace vn::dshow
