/*
 * Connects the engine's warehouses to the outputs the user sees and hears, and rebuilds those
 * outputs when the display mode changes. Video goes straight from the warehouse to one output, or
 * through a tee that fills a separate warehouse for the window and for the DV device. Sound goes
 * either to the audio dispatch thread or to the DV preview. Each setter stores its value where a
 * later output will need it and passes it to the outputs that exist now; SetPreviewOptions hands
 * the stored values to new ones. Flushes and child enumeration cover whichever parts are present.
 */
#include "engine/preview/AVPreview.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"

#include "engine/clock/Clock.h"
#include "engine/devices/AudioDevice.h"
#include "engine/devices/VideoDevice.h"
#include "engine/dispatch/AudioDispatchThread.h"
#include "engine/dispatch/TeeThread.h"
#include "engine/dispatch/VideoDispatchThread.h"
#include "engine/frames/VideoFrame.h"
#include "engine/preview/VideoPreviewDC.h"
#include "engine/preview/ds/VideoPreviewDS.h"
#include "engine/preview/dv/VideoPreviewDV.h"

#include <windows.h>

#include <vector>

namespace QuarnAV {

CAVPreview::CAVPreview(IEngineServices* engine)
    : CPlayable(engine), m_audioThread(new CAudioDispatchThread(engine)), m_videoPreview(new CVideoPreviewDC(engine))
{
}

CAVPreview::~CAVPreview()
{
    // Its threads and tees may live on with other owners.
    UnobserveChildren();
    // The DV graph goes before the clock it reports to.
    m_dvPreview = nullptr;
}

// Null when there is no video output and also when it is the renderer, so callers must test the
// result.
CVideoPreviewDC* CAVPreview::GetWindowPreview() const
{
    return dynamic_cast<CVideoPreviewDC*>(m_videoPreview.Get());
}

CVideoDispatchThread* CAVPreview::GetVideoThread() const
{
    CVideoPreviewDC* preview = GetWindowPreview();
    return preview ? preview->GetDispatchThread() : nullptr;
}

// The warehouse is remembered even when passed on at once, because SetPreviewOptions gives it to
// the next sound output when sound moves between card and DV device.
void CAVPreview::SetAudioWarehouse(CAudioWarehouse* warehouse)
{
    m_audioWarehouse = warehouse;
    if (DVPlaysSound())
        m_dvPreview->SetAudioWarehouse(warehouse);
    else if (m_audioThread)
        m_audioThread->SetWarehouse(warehouse);
}

void CAVPreview::SetVideoWarehouse(CVideoWarehouse* warehouse)
{
    m_videoWarehouse = warehouse;
    // With a tee, only its input changes: the outputs go on reading the tee's own warehouses, and
    // setting them directly would bypass it.
    if (m_tee)
        m_tee->SetInput(warehouse);
    else if (m_dvPreview)
        m_dvPreview->SetVideoWarehouse(warehouse);
    else if (m_videoPreview)
        m_videoPreview->SetVideoWarehouse(warehouse);
}

// Answers null while the DV device plays the sound, even if a device was set; m_audioDevice still
// holds it for the next audio thread.
CAudioDevice* CAVPreview::GetAudioDevice() const
{
    return m_audioThread ? m_audioThread->GetDevice() : nullptr;
}

void CAVPreview::SetAudioDevice(CAudioDevice* device)
{
    m_audioDevice = device;
    if (m_audioThread)
        m_audioThread->SetDevice(device);
}

// The outputs are asked first, and m_clock answers only when there is no output at all.
CClock* CAVPreview::GetClock() const
{
    if (m_videoPreview)
        return m_videoPreview->GetClock();
    if (m_dvPreview)
        return m_dvPreview->GetClock();
    return m_clock.Get();
}

void CAVPreview::SetClock(CClock* clock)
{
    m_clock = clock;
    if (m_videoPreview)
        m_videoPreview->SetClock(clock);
    if (m_dvPreview)
        m_dvPreview->SetClock(clock);
}

void CAVPreview::SetVideoFormat(const CVideoStreamInfo& format)
{
    m_videoFormat = format;
    if (m_videoPreview)
        m_videoPreview->SetVideoFormat(format);
    // Reconnect follows the new format, so that the DV graph is connected with it.
    if (m_dvPreview) {
        m_dvPreview->SetVideoFormat(format);
        m_dvPreview->Reconnect();
    }
}

// Only the audio thread can report failure. Without one the format goes to the DV preview, if
// there is one, and the answer is true. While an audio thread exists, the DV preview is not told.
bool CAVPreview::SetAudioFormat(const CPCMFormat& format)
{
    m_audioFormat.GetPCMFormat() = format;
    if (m_audioThread)
        return m_audioThread->SetFormat(format);
    if (m_dvPreview) {
        m_dvPreview->SetAudioFormat(m_audioFormat);
        m_dvPreview->Reconnect();
    }
    return true;
}

// Ignored unless the output is the window preview. The device is not remembered here, so a host
// that shows frames itself has to set it again after SetPreviewOptions, which makes a new output.
void CAVPreview::SetVideoDevice(CVideoDevice* device)
{
    if (CVideoPreviewDC* preview = GetWindowPreview())
        preview->SetVideoDevice(device);
}

CVideoDevice* CAVPreview::GetVideoDevice() const
{
    CVideoPreviewDC* preview = GetWindowPreview();
    return preview ? preview->GetVideoDevice() : nullptr;
}

// Builds and sets up the new outputs in local variables while the members still hold the old ones,
// then swaps them. The order matters: clock, window and view are read from the old output, the old
// output gives up the window and the DV device, and only then are the new outputs attached.
CVideoWindowHandler* CAVPreview::SetPreviewOptions(const CPreviewOptions& options)
{
    // The video outputs of the mode.
    Kernel::CPtr<CBaseVideoPreview> preview;
    Kernel::CPtr<DShow::CVideoPreviewDV> dv;
    Kernel::CPtr<CTeeThread> tee;
    if (options.displayMode == DisplayMode_Window || options.displayMode == DisplayMode_WindowAndDV)
        preview = new CVideoPreviewDC(GetEngine());
    else if (options.displayMode == DisplayMode_Renderer)
        preview = new DShow::CVideoPreviewDS(GetEngine());
    if (options.IsDV())
        dv = new DShow::CVideoPreviewDV(GetEngine());
    if (options.displayMode == DisplayMode_WindowAndDV)
        tee = new CTeeThread(GetEngine());

    // The new outputs keep the window, the clock and the view of the old.
    CBaseVideoPreview* old = m_videoPreview ? m_videoPreview.Get() : static_cast<CBaseVideoPreview*>(m_dvPreview.Get());
    // Held by reference, because the old DV output is released further down and may be what keeps
    // the clock alive. The plain pointer old must not be used after that release.
    Kernel::CPtr<CClock> clock(old ? old->GetClock() : m_clock.Get());
    HWND window = old ? old->GetDisplayWindow() : nullptr;
    Q2DLtGeneral view;
    if (old)
        old->GetViewTransform(view);
    // The old output lets go of the window before the new one takes it.
    if (m_videoPreview)
        m_videoPreview->SetDisplayWindow(nullptr);
    // The old DV graph lets go of the device before a new one looks for it.
    m_dvPreview = nullptr;

    Kernel::CPtr<CVideoWarehouse> teeVideo, teeDV;
    CVideoWarehouse* input = m_videoWarehouse.Get();
    // The tee reads the engine's warehouse and writes two of its own, so from here on input means
    // the window's copy.
    if (tee) {
        tee->SetInput(m_videoWarehouse.Get());
        teeVideo = new CVideoWarehouse;
        teeDV = new CVideoWarehouse;
        tee->AddOutput(teeVideo.Get(), true);
        tee->AddOutput(teeDV.Get(), false);
        input = teeVideo.Get();
    }
    for (CBaseVideoPreview* output : { preview.Get(), static_cast<CBaseVideoPreview*>(dv.Get()) }) {
        if (!output)
            continue;
        // With a tee the DV output reads teeDV and the window output teeVideo. Without one, input
        // is still the engine's warehouse, whichever output exists.
        output->SetVideoWarehouse(output == dv.Get() && tee ? teeDV.Get() : input);
        output->SetClock(clock.Get());
        output->SetVideoFormat(m_videoFormat);
        output->SetDisplayWindow(window);
        output->SetViewTransform(view, false);
        output->SetPreviewOptions(options);
    }
    if (!preview && dv && !tee)
        dv->SetVideoWarehouse(m_videoWarehouse.Get());
    // GetWindowPreview still finds the old output here, as m_videoPreview changes only below.
    // Moving this after the swap would copy the new output's borders onto itself.
    if (preview) {
        // Borders belong to the window output and go with it.
        if (CVideoPreviewDC* previous = GetWindowPreview()) {
            Q2DDblRect rect;
            DWORD colour = 0;
            previous->GetPreviewBorders(rect, colour);
            preview->SetPreviewBorders(rect, colour);
        }
    }
    m_clock = clock;
    m_videoPreview = preview;
    m_dvPreview = dv;
    m_tee = tee;
    m_teeVideo = teeVideo;
    m_teeDV = teeDV;

    // The sound goes to the DV device or to the sound card.
    if (m_dvPreview && options.dvAudio == 1) {
        // Dropping the audio thread leaves the DV preview as the only reader of the audio
        // warehouse. Its warehouse and format are set before the Reconnect below.
        m_audioThread = nullptr;
        m_dvPreview->SetAudioWarehouse(m_audioWarehouse.Get());
        m_dvPreview->SetAudioFormat(m_audioFormat);
    } else if (!m_audioThread) {
        // Reached only when sound comes back from the DV device; a thread that already exists is
        // kept through a mode change, together with its warehouse and device.
        m_audioThread = new CAudioDispatchThread(GetEngine());
        m_audioThread->SetWarehouse(m_audioWarehouse.Get());
        m_audioThread->SetDevice(m_audioDevice.Get());
    }
    m_options = options;
    if (m_dvPreview)
        m_dvPreview->Reconnect();
    // With both outputs present the window output is the one returned.
    if (m_videoPreview)
        return m_videoPreview.Get();
    return m_dvPreview.Get();
}

void CAVPreview::SetPreviewBorders(const Q2DDblRect& rect, DWORD colour)
{
    if (m_videoPreview)
        m_videoPreview->SetPreviewBorders(rect, colour);
}

// Without a video output both arguments stay unchanged, so callers should initialise them.
void CAVPreview::GetPreviewBorders(Q2DDblRect& rect, DWORD& colour)
{
    if (m_videoPreview)
        m_videoPreview->GetPreviewBorders(rect, colour);
}

// Waits for all collected events together, with ms as the limit for the whole wait. While playing
// in a window that means the frame and the sound; when not playing, the frame alone. Only a
// timeout gives false, and having nothing to wait for counts as done.
bool CAVPreview::WaitForOutput(DWORD ms)
{
    std::vector<HANDLE> events;
    if (m_videoPreview)
        if (HANDLE shown = m_videoPreview->GetFrameEvent())
            events.push_back(shown);
    if (m_audioThread && IsPlay())
        events.push_back(m_audioThread->GetQueuedEvent());
    // The DV output reports no event: nothing to wait for with it.
    if (m_dvPreview || events.empty())
        return true;
    return ::WaitForMultipleObjects(DWORD(events.size()), events.data(), TRUE, ms) != WAIT_TIMEOUT;
}

// When a window and a DV device both show video, only the window's frames are counted.
int CAVPreview::GetRenderedFrames() const
{
    if (m_videoPreview)
        return m_videoPreview->GetRenderedFrames();
    return m_dvPreview ? m_dvPreview->GetRenderedFrames() : 0;
}

CVideoFrame* CAVPreview::GetVideoPreviewFrame()
{
    CVideoFrame* frame = nullptr;
    if (m_videoPreview)
        m_videoPreview->GetCurrentFrame(&frame);
    else if (m_dvPreview)
        m_dvPreview->GetCurrentFrame(&frame);
    return frame;
}

// Flushes this object first, then the tee's warehouses, the tee, the audio thread and the video
// outputs. Parts the current mode lacks are null and skipped.
void CAVPreview::StartFlush()
{
    CPlayable::StartFlush();
    CPlayable* const order[] = { m_teeVideo.Get(),     m_teeDV.Get(),        m_tee.Get(),
                                 m_audioThread.Get(), m_videoPreview.Get(), m_dvPreview.Get() };
    for (CPlayable* child : order)
        if (child)
            child->StartFlush();
}

void CAVPreview::EndFlush()
{
    CPlayable::EndFlush();
    CPlayable* const order[] = { m_teeVideo.Get(),     m_teeDV.Get(),        m_tee.Get(),
                                 m_audioThread.Get(), m_videoPreview.Get(), m_dvPreview.Get() };
    for (CPlayable* child : order)
        if (child)
            child->EndFlush();
}

// Counts by asking GetChildObject until it returns null, so the count and the valid indexes always
// agree.
int CAVPreview::GetChildObjectCount()
{
    int count = 0;
    while (GetChildObject(count))
        ++count;
    return count;
}

// The index counts only children that exist, because it is decremented only for a non-null entry.
// With sound card and window output, 0 is the audio thread, 1 the video preview and 2 gives null;
// when the DV device alone plays both, 0 is the DV preview. An index is therefore not valid across
// SetPreviewOptions.
CPlayable* CAVPreview::GetChildObject(int index)
{
    CPlayable* const children[] = { m_audioThread.Get(), m_videoPreview.Get(), m_dvPreview.Get(),
                                    m_tee.Get(),         m_teeVideo.Get(),     m_teeDV.Get() };
    for (CPlayable* child : children)
        if (child && index-- == 0)
            return child;
    return nullptr;
}

} // namespace QuarnAV
