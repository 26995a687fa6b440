// The engine's output to the user: the audio dispatch thread with the sound
// device, and the video output the display mode chooses, fed from the
// engine's warehouses. Its state changes reach the dispatch threads as its
// children; the engine's warehouses are not its children.
#pragma once

#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/preview/PreviewOptions.h"
#include "engine/state/Playable.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

class CAudioDevice;
class CAudioDispatchThread;
class CAudioWarehouse;
class CClock;
class CVideoDevice;
class CVideoDispatchThread;
class CVideoFrame;
class CVideoWarehouse;

class CAVPreview : public CPlayable
{
public:
    explicit CAVPreview(CRenderEngine* engine);
    ~CAVPreview() override;

    CAudioWarehouse* GetAudioWarehouse() const { return m_audioWarehouse.Get(); }
    CVideoWarehouse* GetVideoWarehouse() const { return m_videoWarehouse.Get(); }
    void SetAudioWarehouse(CAudioWarehouse* warehouse);
    void SetVideoWarehouse(CVideoWarehouse* warehouse);
    CAudioDevice* GetAudioDevice() const;
    void SetAudioDevice(CAudioDevice* device);
    CClock* GetClock() const;
    void SetClock(CClock* clock);
    void GetVideoFormat(CVideoStreamInfo& format) const { format = m_videoFormat; }
    const CPCMFormat& GetAudioFormat() const { return m_audioFormat.GetPCMFormat(); }
    void SetVideoFormat(const CVideoStreamInfo& format);
    // Whether the sound device opens with the format.
    bool SetAudioFormat(const CPCMFormat& format);

    // Switches the outputs; keeps the clock and the video device of the old ones.
    void SetPreviewOptions(const CPreviewOptions& options);
    const CPreviewOptions& GetPreviewOptions() const { return m_options; }
    // Where the window output shows frames (memory until a window is given).
    void SetVideoDevice(CVideoDevice* device);
    CVideoDevice* GetVideoDevice() const { return m_videoDevice.Get(); }
    // Until the new position is on screen and, while playing, in the sound device.
    bool WaitForOutput(DWORD ms);
    int GetRenderedFrames() const;
    // The frame shown, with a reference for the caller; null when none.
    CVideoFrame* GetVideoPreviewFrame();
    CAudioDispatchThread* GetAudioThread() const { return m_audioThread.Get(); }
    CVideoDispatchThread* GetVideoThread() const { return m_videoThread.Get(); }

    void StartFlush() override;
    void EndFlush() override;
    int GetChildObjectCount() override;
    CPlayable* GetChildObject(int index) override;

private:
    Kernel::CPtr<CAudioDevice> m_audioDevice;
    Kernel::CPtr<CAudioDispatchThread> m_audioThread;
    Kernel::CPtr<CVideoDispatchThread> m_videoThread;
    Kernel::CPtr<CVideoDevice> m_videoDevice;
    Kernel::CPtr<CAudioWarehouse> m_audioWarehouse;
    Kernel::CPtr<CVideoWarehouse> m_videoWarehouse;
    Kernel::CPtr<CClock> m_clock;
    CPreviewOptions m_options { DisplayMode_Window, 0, 0, 0 };
    CVideoStreamInfo m_videoFormat;
    CAudioStreamInfo m_audioFormat;
};

} // namespace QuarnAV
