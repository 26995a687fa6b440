/*
 * Puts the WAV writer filter into the export graph and turns a header that could not be written
 * into an export failure, holding its own count on the filter from AddMultiplexer until
 * OnGraphStopped or the destructor.
 */
#include "export/exporters/WavExporter.h"

#include "export/CreateExporter.h"
#include "export/exporters/WavDestFilter.h"

namespace QuarnAV::DX {

namespace {

struct WavRegistration
{
    WavRegistration() { RegisterExporter(CExportOptions::FileType_Wav, &CWavExporter::Make); }
} g_wavRegistration;

} // namespace

CWavExporter::CWavExporter() = default;

CWavExporter::~CWavExporter()
{
    ReleaseDest();
}

void CWavExporter::ReleaseDest()
{
    if (m_dest)
        m_dest->NonDelegatingRelease();
    m_dest = nullptr;
}

long CWavExporter::AddMultiplexer(CExportOptions*, IBaseFilter** mux)
{
    *mux = nullptr;
    ReleaseDest();
    HRESULT hr = S_OK;
    m_dest = new CWavDestFilter(nullptr, &hr);
    // Without this count the filter could be gone before OnGraphStopped reads its header result.
    m_dest->NonDelegatingAddRef();
    if (FAILED(hr) || FAILED(m_dest->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(mux)))
        || FAILED(AddFilter(*mux, L"WAV Mux"))) {
        if (*mux)
            (*mux)->Release();
        *mux = nullptr;
        ReleaseDest();
        return kBuildFailed;
    }
    return S_OK;
}

long CWavExporter::OnGraphStopped(long result)
{
    // An earlier failure keeps its own code.
    if (result == S_OK && m_dest && FAILED(m_dest->GetHeaderResult()))
        result = kErrorAbort;
    ReleaseDest();
    return result;
}

} // namespace QuarnAV::DX
