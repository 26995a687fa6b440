/*
 * Keeps one synchronous reader and one open file alive across the requests of a derived miner.
 * Opening a new file sets m_stream to -1, which tells the derived class to select its output
 * again; samples are then read by the stream number found there. COM is entered on the first
 * request and left when the thread exits.
 */
#include "readers/wm/WMMiner.h"

#include "readers/mine/requests/MineRequestTarget.h"

#include <objbase.h>

#include <vector>

namespace QuarnAV {

CWMMiner::~CWMMiner()
{
    // The thread must have ended before the pointers it works with are released.
    StopAndWait();
    m_sample.Release();
    m_reader.Release();
}

void CWMMiner::CloseFile()
{
    if (m_reader && !m_openPath.IsEmpty())
        m_reader->Close();
    m_openPath.Empty();
}

void CWMMiner::OnExit()
{
    CloseFile();
    // Both COM pointers have to go before CoUninitialize.
    m_sample.Release();
    m_reader.Release();
    if (m_comInitialised)
        CoUninitialize();
    m_comInitialised = false;
    CMiner::OnExit();
}

HRESULT CWMMiner::OpenTarget(const CMineRequestTarget& target, bool testChanged)
{
    if (!m_comInitialised) {
        CoInitialize(nullptr);
        m_comInitialised = true;
    }
    if (!m_reader && FAILED(WMCreateSyncReader(nullptr, 0, &m_reader)))
        return E_FAIL;
    // A file already open returns here, so testChanged counts only on a fresh open.
    if (!m_openPath.IsEmpty() && target.GetPath() == m_openPath)
        return S_OK;
    CloseFile();
    if (FAILED(m_reader->Open(target.GetPath())))
        return E_FAIL;
    m_openPath = target.GetPath();
    if (testChanged && target.HasFileChanged()) {
        CloseFile();
        return OLE_E_NOTRUNNING;
    }
    m_stream = -1;
    m_sample.Release();
    return S_OK;
}

HRESULT CWMMiner::SelectOutput(DWORD output)
{
    DWORD count = 0;
    HRESULT hr = m_reader->GetOutputCount(&count);
    if (FAILED(hr))
        return hr;
    if (output >= count)
        return E_INVALIDARG;
    // With three outputs and output 1, the selections become off, on, off.
    std::vector<WORD> numbers(count);
    std::vector<WMT_STREAM_SELECTION> selections(count);
    for (DWORD i = 0; i < count; ++i) {
        hr = m_reader->GetStreamNumberForOutput(i, &numbers[i]);
        if (FAILED(hr))
            return hr;
        selections[i] = i == output ? WMT_ON : WMT_OFF;
    }
    m_streamNumber = numbers[output];
    return m_reader->SetStreamsSelected(WORD(count), numbers.data(), selections.data());
}

} // namespace QuarnAV
