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
#include <Q2DDblRect.h>

namespace QuarnAV {

class CAudioDevice;
class CAudioDispatchThread;
class CAudioWarehouse;
class CBaseVideoPreview;
class CClock;
class CTeeThread;
class CVideoDevice;
class CVideoDispatchThread;
class CVideoFrame;
class CVideoPreviewDC;
class CVideoWarehouse;
class CVideoWindowHandler;
namespace DShow {
class CVideoPreviewDV;
}

class CAVPreview : public CPlayable
{
public:
    explicit CAVPreview(IEngineServices* engine);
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

    // Switches the outputs for the display mode; the new ones keep the clock,
    // the display window and the view transform of the old. Returns the window
    // handler of the new video output, null when there is none.
    CVideoWindowHandler* SetPreviewOptions(const CPreviewOptions& options);
    const CPreviewOptions& GetPreviewOptions() const { return m_options; }
    // Where the window output shows frames, for hosts that show them
    // themselves; the window preview makes its own device otherwise.
    void SetVideoDevice(CVideoDevice* device);
    CVideoDevice* GetVideoDevice() const;
    CBaseVideoPreview* GetVideoPreview() const { return m_videoPreview.Get(); }
    DShow::CVideoPreviewDV* GetDVPreview() const { return m_dvPreview.Get(); }
    CTeeThread* GetTee() const { return m_tee.Get(); }
    // The tee's outputs in display mode 4: the window's (pacing) and the DV
    // device's (fed only while it has room).
    CVideoWarehouse* GetTeeVideoOutput() const { return m_teeVideo.Get(); }
    CVideoWarehouse* GetTeeDVOutput() const { return m_teeDV.Get(); }
    void SetPreviewBorders(const Q2DDblRect& rect, DWORD colour);
    void GetPreviewBorders(Q2DDblRect& rect, DWORD& colour);
    // Until the new position is on screen and, while playing, in the sound device.
    bool WaitForOutput(DWORD ms);
    int GetRenderedFrames() const;
    // The frame shown, with a reference for the caller; null when none.
    CVideoFrame* GetVideoPreviewFrame();
    CAudioDispatchThread* GetAudioThread() const { return m_audioThread.Get(); }
    // The window preview's dispatch thread; null in modes without one.
    CVideoDispatchThread* GetVideoThread() const;

    void StartFlush() override;
    void EndFlush() override;
    int GetChildObjectCount() override;
    CPlayable* GetChildObject(int index) override;

private:
    CVideoPreviewDC* GetWindowPreview() const;
    bool DVPlaysSound() const { return m_dvPreview && m_options.dvAudio == 1; }

    Kernel::CPtr<CAudioDevice> m_audioDevice;
    Kernel::CPtr<CAudioDispatchThread> m_audioThread;
    Kernel::CPtr<CBaseVideoPreview> m_videoPreview;
    Kernel::CPtr<DShow::CVideoPreviewDV> m_dvPreview;
    Kernel::CPtr<CAudioWarehouse> m_audioWarehouse;
    Kernel::CPtr<CVideoWarehouse> m_videoWarehouse;
    Kernel::CPtr<CTeeThread> m_tee;
    Kernel::CPtr<CVideoWarehouse> m_teeVideo;
    Kernel::CPtr<CVideoWarehouse> m_teeDV;
    // Kept for outputs made later while no video output holds it.
    Kernel::CPtr<CClock> m_clock;
    CPreviewOptions m_options { DisplayMode_Window, 0, 0, 0 };
    CVideoStreamInfo m_videoFormat;
    CAudioStreamInfo m_audioFormat;
};

} // namespace QuarnAV
