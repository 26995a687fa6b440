/*
 * Builds the multiplexing end of a DirectShow graph that writes AVI files. Usually an AVI Mux
 * takes the streams directly. For type 1 DV, AddMultiplexer adds a DV Mux instead, and
 * GetMultiplexerOutput later connects an AVI Mux behind it and gives out that one's output pin.
 * Both ways configure the AVI Mux through the same function.
 */
#include "export/exporters/AviExporter.h"

#include "export/CreateExporter.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <dshow.h>
#include <writingif.h>

namespace QuarnAV::DX {

namespace {

// The constructor of the global object registers the exporter during static initialisation, so no
// other code here has to call for it.
struct AviRegistration
{
    AviRegistration() { RegisterExporter(CExportOptions::FileType_Avi, &CAviExporter::Make); }
} g_aviRegistration;

// 100-nanosecond units in a millisecond.
constexpr REFERENCE_TIME kUnitsPerMs = 10000;

} // namespace

CAviExporter::CAviExporter() = default;

CAviExporter::~CAviExporter() = default;

bool CAviExporter::IsType1(CExportOptions* options) const
{
    bool type1 = false;
    // Type 1 needs both a DV export and the option; missing options or a failed read mean no.
    return m_dv && options && SUCCEEDED(options->Get(GO_Type1DV, type1)) && type1;
}

long CAviExporter::AddMultiplexer(CExportOptions* options, IBaseFilter** mux)
{
    *mux = nullptr;
    if (IsType1(options))
        return SUCCEEDED(AddSystemFilter(CLSID_DVMux, L"DV Mux", mux)) ? S_OK : kBuildFailed;
    return CreateAviMux(options, mux);
}

long CAviExporter::CreateAviMux(CExportOptions* options, IBaseFilter** mux)
{
    if (FAILED(AddSystemFilter(CLSID_AviDest, L"AVI Mux", mux)))
        return kBuildFailed;
    // A mux that cannot be configured is released and the pointer cleared, so the caller never
    // gets a half-prepared one.
    if (ConfigureAviMux(*mux, options, IsDirect(), IsType1(options)) != S_OK) {
        (*mux)->Release();
        *mux = nullptr;
        return kBuildFailed;
    }
    return S_OK;
}

long CAviExporter::GetMultiplexerOutput(CExportOptions* options, IBaseFilter* mux, IPin** out)
{
    *out = nullptr;
    if (!IsType1(options))
        return CDShowExporter::GetMultiplexerOutput(options, mux, out);
    // DV Mux makes one interleaved stream; an AVI Mux puts it in the file.
    IBaseFilter* avi = nullptr;
    if (CreateAviMux(options, &avi) != S_OK)
        return E_FAIL;
    IPin* from = GetOutputPin(mux, 0);
    IPin* to = GetInputPin(avi, 0);
    // ConnectDirect joins exactly these two pins, without inserting filters between them.
    long result = from && to && SUCCEEDED(Graph()->ConnectDirect(from, to, nullptr)) ? S_OK : E_FAIL;
    if (result == S_OK) {
        *out = GetOutputPin(avi, 0);
        // The pin from GetOutputPin is treated as borrowed, so the caller's reference is added
        // here, before the mux reference is released.
        if (*out)
            (*out)->AddRef();
        else
            result = E_FAIL;
    }
    avi->Release();
    return result;
}

long CAviExporter::ConfigureAviMux(IBaseFilter* mux, CExportOptions* options, bool direct, bool type1)
{
    // Defaults for an export that is not direct: full interleaving, no master stream (-1) and 750
    // ms of preroll.
    InterleavingMode mode = INTERLEAVE_FULL;
    LONG master = -1;
    REFERENCE_TIME prerollMs = 750;
    if (direct) {
        mode = INTERLEAVE_CAPTURE;
        prerollMs = 0;
        // Streams count from zero, so 1 is the second stream, chosen only when audio and video
        // arrive separately; type 1 DV has just the one interleaved stream, 0.
        master = HasAudio() && HasVideo() && !type1 ? 1 : 0;
    }
    bool compatible = false;
    long interleaveMs = 1000;
    if (options) {
        options->Get(GO_CompatibleAvi, compatible);
        options->Get(GO_InterleaveRate, interleaveMs);
    }
    IConfigAviMux* config = nullptr;
    // A mux without this interface, or the interleaving one below, is accepted as it is; only a
    // refused setting is an error.
    if (SUCCEEDED(mux->QueryInterface(IID_IConfigAviMux, reinterpret_cast<void**>(&config)))) {
        HRESULT hr = config->SetOutputCompatibilityIndex(compatible);
        if (SUCCEEDED(hr))
            hr = config->SetMasterStream(master);
        config->Release();
        if (FAILED(hr))
            return hr;
    }
    IConfigInterleaving* interleaving = nullptr;
    if (SUCCEEDED(mux->QueryInterface(IID_IConfigInterleaving, reinterpret_cast<void**>(&interleaving)))) {
        HRESULT hr = interleaving->put_Mode(mode);
        if (SUCCEEDED(hr)) {
            // Both times go from milliseconds to 100-nanosecond units: the default 1000 ms becomes
            // 10,000,000 and a preroll of 750 ms becomes 7,500,000.
            const REFERENCE_TIME interleave = REFERENCE_TIME(interleaveMs) * kUnitsPerMs;
            const REFERENCE_TIME preroll = prerollMs * kUnitsPerMs;
            interleaving->put_Interleaving(&interleave, &preroll);
        }
        interleaving->Release();
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

} // namespace QuarnAV::DX
