// The base of the file exporters that the export driver runs. It owns one
// pump per stream (its child playables, so the play state reaches them),
// writes what they take through the derived class, and tells its observer
// once when every stream it writes has ended. Exporters for the file types
// derive from it and write the items into their files.
#pragma once

#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/state/Playable.h"
#include "engine/time/TRange.h"

#include <Kernel/Ptr.h>

#include <atomic>

namespace QuarnAV {

class CAudioFrame;
class CAudioWarehouse;
class CExportObserver;
class CExportOptions;
class CExportPump;
class CMediaFrame;
class CVideoFrame;
class CVideoWarehouse;

class CExporter : public CPlayable
{
public:
    CExporter();
    ~CExporter() override;

    void SetObserver(CExportObserver* observer);
    // Reads the option set: which streams are written and their formats.
    virtual bool SetOptions(CExportOptions* options);
    CExportOptions* GetOptions() const { return m_options.Get(); }
    virtual bool HasVideo();
    virtual bool HasAudio();
    // Whether the file is DV, so that production must make DV frames.
    virtual bool IsDVOutput() { return false; }
    const CVideoStreamInfo& GetVideoStreamInfo() const { return m_videoFormat; }
    const CAudioStreamInfo& GetAudioStreamInfo() const { return m_audioFormat; }

    void SetVideoWarehouse(CVideoWarehouse* warehouse);
    void SetAudioWarehouse(CAudioWarehouse* warehouse);
    void SetPreviewWarehouse(CVideoWarehouse* warehouse);

    // From the pumps' threads.
    void OnItem(bool video, CMediaFrame* frame, const CTRange& range);
    void OnStreamEnded(bool video);

    void StartFlush() override;
    void EndFlush() override;
    int GetChildObjectCount() override;
    CPlayable* GetChildObject(int index) override;

protected:
    // Called on the pump's thread, in order, once per item; a false answer
    // ends the export with E_FAIL.
    virtual bool WriteVideo(CVideoFrame* frame, const CTRange& range) = 0;
    virtual bool WriteAudio(CAudioFrame* frame, const CTRange& range) = 0;
    // Called before the first item of an export, and once after the last
    // stream ended (or the export failed): the export's result.
    virtual bool BeginExport() { return true; }
    virtual long EndExport(long result) { return result; }

    bool StopToPause() override;

    CVideoStreamInfo m_videoFormat;
    CAudioStreamInfo m_audioFormat;

private:
    void Done(long result);

    Kernel::CPtr<CExportOptions> m_options;
    Kernel::CPtr<CExportPump> m_videoPump;
    Kernel::CPtr<CExportPump> m_audioPump;
    CExportObserver* m_observer { nullptr };
    CCriticalSection m_observerLock;
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_failed { false };
};

} // namespace QuarnAV
