#include "engine/preview/AVPreview.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"

#include "engine/clock/Clock.h"
#include "engine/devices/AudioDevice.h"
#include "engine/devices/VideoMemoryDevice.h"
#include "engine/dispatch/AudioDispatchThread.h"
#include "engine/dispatch/VideoDispatchThread.h"
#include "engine/frames/VideoFrame.h"

#include <windows.h>

#include <vector>

namespace QuarnAV {

CAVPreview::CAVPreview(CRenderEngine* engine)
    : CPlayable(engine), m_audioThread(new CAudioDispatchThread(engine)), m_videoDevice(new CVideoMemoryDevice)
{
    SetPreviewOptions(m_options);
}

CAVPreview::~CAVPreview() = default;

void CAVPreview::SetAudioWarehouse(CAudioWarehouse* warehouse)
{
    m_audioWarehouse = warehouse;
    if (m_audioThread)
        m_audioThread->SetWarehouse(warehouse);
}

void CAVPreview::SetVideoWarehouse(CVideoWarehouse* warehouse)
{
    m_videoWarehouse = warehouse;
    if (m_videoThread)
        m_videoThread->SetWarehouse(warehouse);
}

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

CClock* CAVPreview::GetClock() const
{
    return m_videoThread ? m_videoThread->GetClock() : m_clock.Get();
}

void CAVPreview::SetClock(CClock* clock)
{
    m_clock = clock;
    if (m_videoThread)
        m_videoThread->SetClock(clock);
}

void CAVPreview::SetVideoFormat(const CVideoStreamInfo& format)
{
    m_videoFormat = format;
    if (m_videoThread)
        m_videoThread->SetFormat(format.GetDIBFormat());
}

bool CAVPreview::SetAudioFormat(const CPCMFormat& format)
{
    m_audioFormat.GetPCMFormat() = format;
    return m_audioThread ? m_audioThread->SetFormat(format) : true;
}

void CAVPreview::SetVideoDevice(CVideoDevice* device)
{
    m_videoDevice = device;
    if (m_videoThread)
        m_videoThread->SetDevice(device);
}

void CAVPreview::SetPreviewOptions(const CPreviewOptions& options)
{
    // The outputs this build has: the window output for modes 0 and 4, none
    // otherwise; the sound always goes to the sound device.
    const bool window = options.displayMode == DisplayMode_Window || options.displayMode == DisplayMode_WindowAndDV;
    Kernel::CPtr<CVideoDispatchThread> video;
    if (window) {
        video = new CVideoDispatchThread(GetRenderEngine());
        video->SetWarehouse(m_videoWarehouse.Get());
        video->SetClock(GetClock());
        video->SetFormat(m_videoFormat.GetDIBFormat());
        video->SetDevice(m_videoDevice.Get());
    }
    if (m_videoThread)
        m_videoThread->SetDevice(nullptr);
    m_videoThread = video;
    if (!m_audioThread) {
        m_audioThread = new CAudioDispatchThread(GetRenderEngine());
        m_audioThread->SetWarehouse(m_audioWarehouse.Get());
        m_audioThread->SetDevice(m_audioDevice.Get());
    }
    m_options = options;
}

bool CAVPreview::WaitForOutput(DWORD ms)
{
    std::vector<HANDLE> events;
    if (m_videoThread)
        events.push_back(m_videoThread->GetShownEvent());
    if (m_audioThread && IsPlay())
        events.push_back(m_audioThread->GetQueuedEvent());
    if (events.empty())
        return true;
    return ::WaitForMultipleObjects(DWORD(events.size()), events.data(), TRUE, ms) != WAIT_TIMEOUT;
}

int CAVPreview::GetRenderedFrames() const
{
    return m_videoThread ? int(m_videoThread->GetShownCount()) : 0;
}

CVideoFrame* CAVPreview::GetVideoPreviewFrame()
{
    return m_videoDevice && m_videoThread ? m_videoDevice->GetFrame() : nullptr;
}

void CAVPreview::StartFlush()
{
    CPlayable::StartFlush();
    if (m_audioThread)
        m_audioThread->StartFlush();
    if (m_videoThread)
        m_videoThread->StartFlush();
}

void CAVPreview::EndFlush()
{
    CPlayable::EndFlush();
    if (m_audioThread)
        m_audioThread->EndFlush();
    if (m_videoThread)
        m_videoThread->EndFlush();
}

int CAVPreview::GetChildObjectCount()
{
    return int(bool(m_audioThread)) + int(bool(m_videoThread));
}

CPlayable* CAVPreview::GetChildObject(int index)
{
    CPlayable* const children[] = { m_audioThread.Get(), m_videoThread.Get() };
    for (CPlayable* child : children)
        if (child && index-- == 0)
            return child;
    return nullptr;
}

} // namespace QuarnAV
