/*
 * Holds the DirectShow capturers and the order in which their parts start and end. A renderer
 * callback fills a source warehouse, the shot detector's thread moves the frames to an output
 * warehouse, and the writer from MakeWriter reads that; the WAV capturer has no detector and its
 * writer reads the source directly. GetReady makes and starts the writer and ReleaseWriter ends
 * it, while Record and Stop switch the callbacks. The destructors take the chain down from its
 * start: graph, detector, writer, and the callbacks last.
 */
#include "export/capture/Capturer.h"

#include "Cmd/warehouses/DXWarehouse.h"
#include "caches/ShotDetector.h"
#include "engine/module/MessageSink.h"
#include "export/capture/CaptureManager.h"
#include "export/capture/CaptureRendererCallback.h"
#include "export/capture/CaptureShotDetector.h"
#include "export/dv/DVExporter.h"
#include "export/exporters/AviExporter.h"
#include "export/exporters/WavExporter.h"
#include "export/options/GraphOptionIds.h"

#include <new>
#include <ocidl.h>
#include <olectl.h>

namespace QuarnAV {

void CCapturer::OnExportDone(long result)
{
    m_manager->NotifyDoneExport(result);
}

namespace DX {

namespace {

Kernel::CPtr<CDXWarehouse> MakeWarehouse()
{
    Kernel::CPtr<CDXWarehouse> warehouse(new CDXWarehouse);
    warehouse->SetCapacity(100);
    return warehouse;
}

CCaptureRendererCallback* MakeCallback(CDXWarehouse* warehouse)
{
    auto* callback = new CCaptureRendererCallback;
    // The capturer's own reference, counted on the callback itself; DropCallback gives it back.
    callback->NonDelegatingAddRef();
    callback->SetWarehouse(warehouse);
    return callback;
}

// The pointer is passed by reference and set to null, so a second call does nothing.
void DropCallback(CCaptureRendererCallback*& callback)
{
    if (!callback)
        return;
    callback->ReleaseAllocator();
    callback->NonDelegatingRelease();
    callback = nullptr;
}

CString TextOption(const CGraphOptions* options, const GUID& id)
{
    CString value;
    if (options)
        const_cast<CGraphOptions*>(options)->Get(id, value);
    return value;
}

// The page list of the object, when it names at least one page.
bool GetPages(IUnknown* object, CAUUID& pages)
{
    pages = CAUUID {};
    CComPtr<ISpecifyPropertyPages> specify;
    if (!object || FAILED(object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))))
        return false;
    // On true the caller has to free pages.pElems with CoTaskMemFree. A list without entries
    // counts as a failure and is freed here, which leaves the structure empty.
    if (SUCCEEDED(specify->GetPages(&pages)) && pages.cElems > 0)
        return true;
    ::CoTaskMemFree(pages.pElems);
    pages = CAUUID {};
    return false;
}

} // namespace

// Creates the devices for the dialog. OleCreatePropertyFrame is modal, so they stay until the user
// closes it; Uninitialise then releases them, also when creating them failed or there are no pages
// to show.
void CDShowCapturer::ShowDeviceProperties(bool video, bool pin, HWND owner)
{
    if (SUCCEEDED(m_graph->CreateCaptureDevices())) {
        IUnknown* object = pin ? static_cast<IUnknown*>(video ? m_videoPin.p : m_audioPin.p)
                               : static_cast<IUnknown*>(video ? m_videoFilter.p : m_audioFilter.p);
        CAUUID pages {};
        if (GetPages(object, pages)) {
            ::OleCreatePropertyFrame(owner, 0, 0, L"Capture Device", 1, &object, pages.cElems, pages.pElems,
                                     ::GetUserDefaultLCID(), 0, nullptr);
            ::CoTaskMemFree(pages.pElems);
        }
    }
    Uninitialise(false);
}

bool CDShowCapturer::CanShowDeviceProperties(bool video, bool pin)
{
    // Asks the device held at the moment and creates none, so without a filter or pin the answer
    // is false.
    IUnknown* object = pin ? static_cast<IUnknown*>(video ? m_videoPin.p : m_audioPin.p)
                           : static_cast<IUnknown*>(video ? m_videoFilter.p : m_audioFilter.p);
    CAUUID pages {};
    if (!GetPages(object, pages))
        return false;
    ::CoTaskMemFree(pages.pElems);
    return true;
}

CDShowCapturer::CDShowCapturer(CCaptureManager* manager) : CCapturer(manager)
{
    // S_FALSE, which means COM was already initialised on this thread, counts as success and needs
    // its CoUninitialize too. A failure, such as another threading model, must not be balanced,
    // hence the flag.
    m_comInitialised = SUCCEEDED(::CoInitialize(nullptr));
    m_graph = new CDXCaptureGraph(this);
}

CDShowCapturer::~CDShowCapturer()
{
    // The graph's threads call the callbacks of the derived capturer, which
    // are gone by now: the derived destructors tore the graph down first.
    m_graph = nullptr;
    // The interfaces have to be released while COM is still initialised, so CoUninitialize comes
    // last.
    m_videoPin.Release();
    m_audioPin.Release();
    m_videoFilter.Release();
    m_audioFilter.Release();
    if (m_comInitialised)
        ::CoUninitialize();
}

HRESULT CDShowCapturer::Initialise()
{
    const HRESULT hr = m_graph->BuildGraph();
    if (FAILED(hr))
        return hr;
    // The live picture belongs to the preview, which this graph does not build
    // yet: the manager gets no video surface.
    if (m_detector) {
        // Without options both stay false; the detector then has no stream in use and its thread
        // ends at once.
        bool audio = false, video = false;
        CGraphOptions* options = m_graph->GetOptions();
        if (options) {
            options->Get(GO_IncludeAudio, audio);
            options->Get(GO_IncludeVideo, video);
        }
        m_detector->SetStreams(video, audio);
    }
    return S_OK;
}

// Lets go of the filters and pins whichever way the graph is ended and whatever it returns.
// CanShowDeviceProperties answers false until new ones are set.
HRESULT CDShowCapturer::Uninitialise(bool terminate)
{
    const HRESULT hr = terminate ? m_graph->Terminate() : m_graph->DestroyGraph();
    m_videoFilter.Release();
    m_audioFilter.Release();
    m_videoPin.Release();
    m_audioPin.Release();
    return hr;
}

HRESULT CDShowCapturer::StartPreview()
{
    return m_graph->SetState(QuarnGraphState_Running);
}

HRESULT CDShowCapturer::StopPreview()
{
    return m_graph->SetState(QuarnGraphState_Stopped);
}

const CExportOptions* CDShowCapturer::GetCaptureOptions() const
{
    // Null when there are no options or they are not of the export kind.
    return dynamic_cast<const CExportOptions*>(m_graph->GetOptions());
}

CExportOptions* CDShowCapturer::GetCaptureOptions()
{
    return dynamic_cast<CExportOptions*>(m_graph->GetOptions());
}

CLevelsSampler* CDShowCapturer::GetLevelsSampler()
{
    return m_graph ? m_graph->GetLevelsSampler() : nullptr;
}

void CDShowCapturer::SetSplitByShot(bool on)
{
    if (m_detector)
        m_detector->SetSplitByShot(on);
}

bool CDShowCapturer::GetSplitByShot()
{
    return m_detector && m_detector->GetSplitByShot();
}

// The largest size in bytes, 0 for no limit. Compatible AVI gives 2 GiB whatever the volume.
// Otherwise the volume's root is cut out of the path: "C:\Takes\a.avi" gives "C:\" and
// "\\srv\takes\a.avi" gives "\\srv\takes\". A relative path has no root and gives 0.
LONGLONG CDShowCapturer::FileSizeLimit(const CString& fileName, bool compatibleAvi)
{
    if (compatibleAvi)
        return 2147483648LL;
    CString root;
    if (fileName.GetLength() >= 3 && fileName[1] == L':' && fileName[2] == L'\\') {
        root = fileName.Left(3);
    } else if (fileName.GetLength() > 2 && fileName[0] == L'\\' && fileName[1] == L'\\') {
        const int server = fileName.Find(L'\\', 2);
        const int share = server < 0 ? -1 : fileName.Find(L'\\', server + 1);
        if (share > 0)
            root = fileName.Left(share + 1);
    }
    if (root.IsEmpty())
        return 0;
    // The root needs its trailing backslash for this call. Comparing three letters matches FAT and
    // FAT32 but not exFAT or NTFS, and a query that fails gives no limit.
    wchar_t system[100] {};
    if (::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, system, 100)
        && CString(system).Left(3) == L"FAT")
        return 4294967296LL;
    return 0;
}

void CDShowCapturer::StartShotDetection()
{
    if (!m_detector)
        return;
    CGraphOptions* options = m_graph->GetOptions();
    const CString fileName = TextOption(options, GO_FileName);
    bool compatible = false;
    if (options)
        options->Get(GO_CompatibleAvi, compatible);
    // Set before the thread starts, because Go reads the limit without a lock.
    m_detector->SetSizeLimit(FileSizeLimit(fileName, compatible));
    m_detector->Start(fileName);
}

void CDShowCapturer::EndShotDetection(bool succeeded, const CString& fileName)
{
    if (m_detector)
        m_detector->Stop(succeeded, fileName);
}

// An existing writer is kept, so a second call does nothing. The writer is set playing before the
// warehouses it reads. ForEachSource is left out, since after a split the sources may already hold
// frames of the next file.
void CDShowCapturer::GetReady()
{
    if (m_writer)
        return;
    m_writer = MakeWriter();
    if (!m_writer)
        return;
    m_writer->SetObserver(this);
    m_writer->Pause();
    ForEachOutput([](CDXWarehouse* w) { w->Pause(); });
    m_writer->Play();
    ForEachOutput([](CDXWarehouse* w) { w->Play(); });
}

// Pauses the chain from the sources to the writer before it stops any of it. With keepSources the
// sources go on collecting while this file is closed, which a split needs to lose no frame. The
// wait for the writer's threads is limited by kWriterWait.
void CDShowCapturer::ReleaseWriter(bool keepSources)
{
    if (!m_writer)
        return;
    if (!keepSources)
        ForEachSource([](CDXWarehouse* w) { w->Pause(); });
    ForEachOutput([](CDXWarehouse* w) { w->Pause(); });
    m_writer->Pause();
    if (!keepSources)
        ForEachSource([](CDXWarehouse* w) { w->Stop(); });
    ForEachOutput([](CDXWarehouse* w) { w->Stop(); });
    m_writer->Stop();
    if (!m_writer->WaitForThreadsEnded(kWriterWait)) {
        // A writer stuck in the file system: it is told nothing more and keeps
        // its objects, so whatever it still touches stays valid.
        m_writer->SetObserver(nullptr);
        // This extra reference remains when m_writer is cleared below and keeps the writer alive.
        m_writer->AddRef();
        ShowEngineMessage(CString(L"The capture file's writer did not end; the file may be incomplete."),
                          MB_ICONWARNING);
    }
    m_writer = nullptr;
}

void CDShowCapturer::SetVideoCapture(IBaseFilter* filter, IPin* pin)
{
    m_videoFilter = filter;
    m_videoPin = pin;
}

void CDShowCapturer::SetAudioCapture(IBaseFilter* filter, IPin* pin)
{
    m_audioFilter = filter;
    m_audioPin = pin;
}

void CDShowCapturer::NotifyDeviceLost(int available)
{
    m_manager->NotifyDeviceLost(available);
}

void CDShowCapturer::NotifyErrorAbort(long hr)
{
    m_manager->NotifyPreviewAbort(hr);
}

void CDShowCapturer::NotifyUserAbort()
{
    // 0 tells the manager of an end without an error code, where NotifyErrorAbort passes the
    // failure.
    m_manager->NotifyPreviewAbort(0);
}

CAVCapturer::CAVCapturer(CCaptureManager* manager)
    : CDShowCapturer(manager), m_videoSource(MakeWarehouse()), m_audioSource(MakeWarehouse()),
      m_videoOutput(MakeWarehouse()), m_audioOutput(MakeWarehouse())
{
    m_videoCallback = MakeCallback(m_videoSource);
    m_audioCallback = MakeCallback(m_audioSource);
    m_detector = std::make_unique<CCaptureShotDetector>(CShotDetector::Instance()->GetShotFolder());
    // The sound callback is the allocator source: the detector gets a buffer from it for the tail
    // when it cuts a sound frame at a split.
    m_detector->SetWarehouses(m_videoSource, m_audioSource, m_videoOutput, m_audioOutput, m_audioCallback);
    m_detector->SetSplitByShot(false);
    m_detector->SetSizeLimit(0);
    // Called from the derived constructor, because while the base constructor runs the overrides
    // of this class cannot be reached through the pointer the graph holds.
    m_graph->Init(nullptr);
}

CAVCapturer::~CAVCapturer()
{
    // Nothing may stream into the callbacks once they go.
    m_graph->Terminate();
    // The detector's destructor joins its thread, which uses the warehouses and a plain pointer to
    // the sound callback. It has to go before the callbacks are dropped.
    m_detector.reset();
    // Called here and not in the base destructor, where ForEachSource and ForEachOutput would no
    // longer reach this class.
    ReleaseWriter(false);
    DropCallback(m_videoCallback);
    DropCallback(m_audioCallback);
}

HRESULT CAVCapturer::CreateGraphBuilder(CDXGraphBuilder** builder)
{
    if (!builder)
        return E_INVALIDARG;
    *builder = new (std::nothrow) CDXAviCaptureGraphBuilder(this, m_graph, m_manager, m_videoCallback, m_audioCallback);
    return *builder ? S_OK : E_OUTOFMEMORY;
}

HRESULT CAVCapturer::CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options)
{
    options = new (std::nothrow) CAviCaptureOptions;
    return options ? S_OK : E_OUTOFMEMORY;
}

// The writer reads the output warehouses behind the detector, but formats and buffer sizes come
// from the callbacks, where the samples arrive.
CDShowExporter* CAVCapturer::MakeWriter()
{
    auto* writer = new CAviExporter;
    CDXMediaType videoType, audioType;
    long videoBuffer = 0, audioBuffer = 0;
    m_videoCallback->GetMediaType(videoType, &videoBuffer);
    m_audioCallback->GetMediaType(audioType, &audioBuffer);
    writer->SetupFromWarehouses(GetCaptureOptions(), m_videoOutput, videoType, videoBuffer, m_audioOutput, audioType,
                                audioBuffer);
    return writer;
}

void CAVCapturer::ForEachOutput(void (*action)(CDXWarehouse*))
{
    action(m_videoOutput);
    action(m_audioOutput);
}

void CAVCapturer::ForEachSource(void (*action)(CDXWarehouse*))
{
    action(m_videoSource);
    action(m_audioSource);
}

void CAVCapturer::Record()
{
    ForEachSource([](CDXWarehouse* w) { w->Pause(); });
    ForEachSource([](CDXWarehouse* w) { w->Play(); });
    // Asked for before the callbacks are enabled, so that frames held from the last recording are
    // dropped ahead of the new samples.
    m_detector->Reset();
    m_audioCallback->Enable(true, true);
    m_videoCallback->Enable(true, true);
}

void CAVCapturer::Stop(bool flush)
{
    m_audioCallback->Enable(false, flush);
    m_videoCallback->Enable(false, flush);
}

CDVCapturer::CDVCapturer(CCaptureManager* manager)
    : CDShowCapturer(manager), m_source(MakeWarehouse()), m_output(MakeWarehouse())
{
    m_callback = MakeCallback(m_source);
    m_detector = std::make_unique<CCaptureShotDetector>(CShotDetector::Instance()->GetShotFolder());
    // Sound has no warehouse of its own here, so AudioInUse stays false whatever SetStreams says.
    // No sound frame is cut then, and no allocator source is needed.
    m_detector->SetWarehouses(m_source, nullptr, m_output, nullptr, nullptr);
    m_detector->SetSplitByShot(true);
    m_detector->SetSizeLimit(0);
    m_graph->Init(nullptr);
}

CDVCapturer::~CDVCapturer()
{
    // The same order as in CAVCapturer: what produces samples ends first, then the detector's
    // thread, then the writer, and the callback goes last.
    m_graph->Terminate();
    m_detector.reset();
    ReleaseWriter(false);
    DropCallback(m_callback);
}

HRESULT CDVCapturer::CreateGraphBuilder(CDXGraphBuilder** builder)
{
    if (!builder)
        return E_INVALIDARG;
    *builder = new (std::nothrow) CDXDVCaptureGraphBuilder(this, m_graph, m_manager, m_callback);
    return *builder ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDVCapturer::CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options)
{
    options = new (std::nothrow) CDvCaptureOptions;
    return options ? S_OK : E_OUTOFMEMORY;
}

CDShowExporter* CDVCapturer::MakeWriter()
{
    auto* writer = new CDVExporter;
    CDXMediaType type;
    long buffer = 0;
    m_callback->GetMediaType(type, &buffer);
    writer->SetupFromWarehouses(GetCaptureOptions(), m_output, type, buffer, true);
    return writer;
}

void CDVCapturer::ForEachOutput(void (*action)(CDXWarehouse*))
{
    action(m_output);
}

void CDVCapturer::ForEachSource(void (*action)(CDXWarehouse*))
{
    action(m_source);
}

void CDVCapturer::Record()
{
    ForEachSource([](CDXWarehouse* w) { w->Pause(); });
    ForEachSource([](CDXWarehouse* w) { w->Play(); });
    m_detector->Reset();
    // Has to follow Reset, which cancels a requested countdown and sets the current one to 0.
    m_detector->SetDVCountdown(kDVCountdown);
    m_callback->Enable(true, true);
}

void CDVCapturer::Stop(bool flush)
{
    m_callback->Enable(false, flush);
}

// Makes no detector, so the base's methods for shot detection and splitting do nothing here. One
// warehouse stands between the callback and the writer.
CWavCapturer::CWavCapturer(CCaptureManager* manager) : CDShowCapturer(manager), m_audioSource(MakeWarehouse())
{
    m_audioCallback = MakeCallback(m_audioSource);
    m_graph->Init(nullptr);
}

CWavCapturer::~CWavCapturer()
{
    m_graph->Terminate();
    ReleaseWriter(false);
    DropCallback(m_audioCallback);
}

HRESULT CWavCapturer::CreateGraphBuilder(CDXGraphBuilder** builder)
{
    if (!builder)
        return E_INVALIDARG;
    *builder = new (std::nothrow) CDXWavCaptureGraphBuilder(this, m_graph, m_manager, m_audioCallback);
    return *builder ? S_OK : E_OUTOFMEMORY;
}

HRESULT CWavCapturer::CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options)
{
    options = new (std::nothrow) CWavCaptureOptions;
    return options ? S_OK : E_OUTOFMEMORY;
}

CDShowExporter* CWavCapturer::MakeWriter()
{
    auto* writer = new CWavExporter;
    CDXMediaType audioType;
    long audioBuffer = 0;
    m_audioCallback->GetMediaType(audioType, &audioBuffer);
    writer->SetupFromWarehouses(GetCaptureOptions(), m_audioSource, audioType, audioBuffer);
    return writer;
}

void CWavCapturer::ForEachOutput(void (*action)(CDXWarehouse*))
{
    // The one warehouse counts as an output, so GetReady and ReleaseWriter start and stop it;
    // ForEachSource is empty so that it is not paused and stopped twice.
    action(m_audioSource);
}

void CWavCapturer::ForEachSource(void (*)(CDXWarehouse*)) {}

void CWavCapturer::ReleaseWriter(bool /*keepSources*/)
{
    // There is no separate source to keep running: the warehouse stops together with the writer.
    CDShowCapturer::ReleaseWriter(false);
}

void CWavCapturer::Record()
{
    // Enabling the callback is enough, as GetReady starts the warehouse and there is no detector
    // to reset.
    m_audioCallback->Enable(true, true);
}

void CWavCapturer::Stop(bool flush)
{
    m_audioCallback->Enable(false, flush);
}

} // namespace DX
} // namespace QuarnAV
