#include "export/exporters/WavExporter.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "export/CreateExporter.h"
#include "export/exporters/WavDestFilter.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"
#include "export/push/AVPushSource.h"
#include "export/push/AudioSourceCallback.h"

#include <dshow.h>
#include <readingif.h>
#include <windows.h>

namespace QuarnAV::DX {

namespace {

// The exporters' results.
constexpr long kBuildFailed = long(0x80040002);
constexpr long kRunFailed = long(0x80040003);
constexpr long kErrorAbort = long(0x80040005);
constexpr long kUserAbort = long(0x80040006);

struct Registration
{
    Registration() { RegisterExporter(CExportOptions::FileType_Wav, &CWavExporter::Make); }
} g_registration;

template <class T>
void ReleaseNow(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// A failure of the system keeps its code, so that its text can be shown.
long Keep(HRESULT hr, long otherwise)
{
    return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? long(hr) : otherwise;
}

IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)))
        return nullptr;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION dir {};
        if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == direction)
            break;
        ReleaseNow(pin);
    }
    pins->Release();
    return pin;
}

HRESULT Join(IGraphBuilder* graph, IBaseFilter* from, IBaseFilter* to)
{
    IPin* out = FirstPin(from, PINDIR_OUTPUT);
    IPin* in = FirstPin(to, PINDIR_INPUT);
    const HRESULT hr = out && in ? graph->ConnectDirect(out, in, nullptr) : E_FAIL;
    ReleaseNow(out);
    ReleaseNow(in);
    return hr;
}

} // namespace

CWavExporter::CWavExporter() : CExporter(Kind::OwnThread) {}

CWavExporter::~CWavExporter() = default;

void CWavExporter::OnAbort()
{
    std::lock_guard lock(m_callbackLock);
    if (m_callback)
        m_callback->Abort();
}

long CWavExporter::Export()
{
    CExportOptions* options = GetOptions();
    CString target;
    if (!options || FAILED(options->Get(GO_FileName, target)) || target.IsEmpty() || !HasAudio() || !GetAudioWarehouse())
        return kBuildFailed;
    // The working file sits beside the target, so that the rename cannot
    // cross file systems.
    CString working;
    working.Format(L"%s.%lu.partial", static_cast<LPCWSTR>(target), ::GetCurrentProcessId() ^ ::GetTickCount());
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    long result = WriteFile(working);
    if (result == S_OK && !::MoveFileExW(working, target, MOVEFILE_REPLACE_EXISTING))
        result = HRESULT_FROM_WIN32(::GetLastError());
    if (result != S_OK)
        ::DeleteFileW(working);
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return result;
}

long CWavExporter::WriteFile(const CString& name)
{
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    IBaseFilter* source = nullptr;
    IAVPushSource* push = nullptr;
    IBaseFilter* mux = nullptr;
    IBaseFilter* writer = nullptr;
    IFileSinkFilter2* sink = nullptr;
    CWavDestFilter* dest = nullptr;
    CAudioSourceCallback* callback = nullptr;
    long result = S_OK;

    auto build = [&]() -> long {
        HRESULT hr = ::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                        reinterpret_cast<void**>(&graph));
        if (FAILED(hr))
            return Keep(hr, kBuildFailed);
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        IMediaFilter* timing = nullptr;
        if (SUCCEEDED(graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&timing)))) {
            // The file takes samples as fast as they come.
            timing->SetSyncSource(nullptr);
            timing->Release();
        }
        if (!control || !events)
            return kBuildFailed;

        hr = S_OK;
        auto* pushFilter = new CAVPushSource(nullptr, &hr);
        pushFilter->NonDelegatingAddRef();
        if (SUCCEEDED(hr))
            hr = pushFilter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&source));
        if (SUCCEEDED(hr))
            hr = pushFilter->NonDelegatingQueryInterface(IID_IAVPushSource, reinterpret_cast<void**>(&push));
        pushFilter->NonDelegatingRelease();
        if (FAILED(hr) || FAILED(graph->AddFilter(source, L"Audio Source")))
            return kBuildFailed;
        callback = new CAudioSourceCallback(GetAudioWarehouse(), this);
        callback->NonDelegatingAddRef();
        {
            std::lock_guard lock(m_callbackLock);
            m_callback = callback;
        }
        // Stopped before the callback was there: it must not wait either.
        if (::WaitForSingleObject(GetAbortEvent(), 0) == WAIT_OBJECT_0)
            callback->Abort();
        if (FAILED(callback->SetupAudio(push, GetAudioStreamInfo())))
            return kBuildFailed;

        hr = S_OK;
        dest = new CWavDestFilter(nullptr, &hr);
        dest->NonDelegatingAddRef();
        if (FAILED(hr) || FAILED(dest->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&mux)))
            || FAILED(graph->AddFilter(mux, L"WAV Mux")))
            return kBuildFailed;

        hr = ::CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&writer));
        if (FAILED(hr) || FAILED(writer->QueryInterface(IID_IFileSinkFilter2, reinterpret_cast<void**>(&sink))))
            return kBuildFailed;
        hr = sink->SetFileName(name, nullptr);
        if (SUCCEEDED(hr))
            hr = sink->SetMode(AM_FILE_OVERWRITE);
        if (FAILED(hr))
            return Keep(hr, kBuildFailed);
        if (FAILED(graph->AddFilter(writer, L"File Writer")))
            return kBuildFailed;
        if (FAILED(Join(graph, source, mux)) || FAILED(Join(graph, mux, writer)))
            return kBuildFailed;
        return S_OK;
    };

    auto run = [&]() -> long {
        OAEVENT handle = 0;
        HRESULT hr = events->GetEventHandle(&handle);
        if (SUCCEEDED(hr))
            hr = control->Run();
        if (FAILED(hr))
            return Keep(hr, kRunFailed);
        const HANDLE wait[] = { GetAbortEvent(), reinterpret_cast<HANDLE>(handle) };
        for (;;) {
            const DWORD woke = ::WaitForMultipleObjects(2, wait, FALSE, INFINITE);
            if (woke == WAIT_OBJECT_0)
                return E_ABORT;
            if (woke != WAIT_OBJECT_0 + 1)
                return E_FAIL;
            long code = 0;
            LONG_PTR one = 0, two = 0;
            long done = 1;
            // A failure reported with the completion outweighs it.
            while (events->GetEvent(&code, &one, &two, 0) == S_OK) {
                if (code == EC_COMPLETE && two == 0 && done == 1)
                    done = S_OK;
                else if (code == EC_USERABORT)
                    done = kUserAbort;
                else if (code == EC_ERRORABORT)
                    done = kErrorAbort;
                events->FreeEventParams(code, one, two);
            }
            if (done != 1)
                return done;
        }
    };

    result = build();
    if (result == S_OK)
        result = run();
    // A source may be waiting for sound that will not come now.
    if (callback)
        callback->Abort();
    if (control)
        control->Stop();
    // The header goes in when streaming stops: a file without one is no WAV file.
    if (result == S_OK && dest && FAILED(dest->GetHeaderResult()))
        result = kErrorAbort;

    {
        std::lock_guard lock(m_callbackLock);
        m_callback = nullptr;
    }
    if (push)
        push->SetCallback(nullptr);
    if (callback) {
        callback->SetExporter(nullptr);
        callback->NonDelegatingRelease();
    }
    ReleaseNow(sink);
    ReleaseNow(writer);
    ReleaseNow(mux);
    if (dest)
        dest->NonDelegatingRelease();
    ReleaseNow(push);
    ReleaseNow(source);
    ReleaseNow(events);
    ReleaseNow(control);
    // Releasing the graph releases its filters; the file closes with the writer.
    ReleaseNow(graph);
    return result;
}

} // namespace QuarnAV::DX
