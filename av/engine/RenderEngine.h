// The object through which a client drives the engine. It owns the mine, the
// manufacture threads and their warehouses, the playback clock, the audio
// device, the servers and the caches, and wires them together. It runs a
// thread of its own with a message queue: play-state, seek, frame-step, rate,
// refresh and flush requests are posted to it, and bursts of one kind waiting
// at the head of the queue are merged there. Timelines arrive as record lists
// from the recorders it hands out. It keeps the map from playback time (what
// the sound device has played) to timeline time.
#pragma once

#include "pipeline/AVQuality.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/state/EngineServices.h"
#include "engine/state/Playable.h"
#include "engine/time/TPos.h"
#include "engine/time/TRange.h"
#include "engine/time/TimeXForm.h"

#include <Kernel/Ptr.h>
#include <Q2DDblRect.h>
#include <Q2DLtGeneral.h>
#include <atltypes.h>
#include <afxmt.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <memory>

namespace QuarnAV {

class CMine;
struct CMineOptions;
class CClock;
class CAudioDevice;
class CMemAllocator;
class CMediaFileStreamsInfo;
class CVideoManufactureThread;
class CAudioManufactureThread;
class CVideoWarehouse;
class CAudioWarehouse;
class CAudioLevelsCache;
class CAVPreview;
class CAVExport;
class CExportConfig;
class CExportOptions;
class CVideoFrame;
class CVideoWindowHandler;
struct CPreviewOptions;
class CPosterServer;
class CWaveformServer;
class CVideoRenderUser;
class CAudioRenderUser;
namespace Cmd {
class CDataCache;
}
namespace Rec {
class CRecList;
namespace AV::Video {
class CRecTree;
}
namespace AV::Audio {
class CRecTree;
}
} // namespace Rec

// The heap record of a seek message, freed on the engine thread.
struct SEEKSTRUCT
{
    SEEKSTRUCT() : SEEKSTRUCT(CTPos(), true, false) {}
    SEEKSTRUCT(const CTPos& target, bool always, bool auditionFirst);
    ~SEEKSTRUCT();
    SEEKSTRUCT(const SEEKSTRUCT&) = delete;
    SEEKSTRUCT& operator=(const SEEKSTRUCT&) = delete;

    // Records made and not yet freed, so that a leak shows.
    static LONG GetLiveCount();

    CTPos position;
    bool alwaysSeek;
    bool audition;
};

class CRenderEngine : public CPlayable, public IEngineServices
{
public:
    enum : UINT
    {
        WM_ENGINE_STATE = WM_APP + 0x65,
        WM_ENGINE_SEEK = WM_APP + 0x66,
        WM_ENGINE_SEEKFRAMES = WM_APP + 0x67,
        WM_ENGINE_RATE = WM_APP + 0x68,
        WM_ENGINE_REFRESH = WM_APP + 0x69,
        WM_ENGINE_STARTFLUSH = WM_APP + 0x6a,
        WM_ENGINE_ENDFLUSH = WM_APP + 0x6b,
    };
    // The repeat limit of the warehouses outside export mode.
    static constexpr int DefaultMergeLimit = 50;
    static constexpr size_t MapLimit = 16;
    // Entries the command-result cache keeps.
    static constexpr LONG ResultCacheLimit = 5;
    // How long a state change waits for every child.
    static constexpr DWORD StateWait = 10000;
    // How long ExitInstance waits for each server and the mine.
    static constexpr DWORD ServerWait = 10000;

    CRenderEngine();
    ~CRenderEngine() override;

    // Starts the engine thread; noServers leaves the poster and waveform servers idle.
    virtual bool Init(bool noServers = false);
    // Stops, ends the engine thread and waits up to ms for it; false (and a
    // message to the sink) when it did not end in time.
    virtual bool Exit(DWORD ms);
    bool IsThreadRunning() const;
    DWORD GetThreadId() const { return m_threadId.load(); }

    // Transport: each posts to the engine thread and returns at once.
    void Stop() override;
    bool Pause() override;
    bool Play() override;
    virtual void Seek(const CTPos& position, bool audition = false);
    // Only while paused; does nothing otherwise.
    virtual void SeekFrames(int frames);
    virtual void SetPlayRate(double rate);
    virtual void Refresh();
    void StartFlush() override;
    virtual void EndFlush(DWORD ms);
    CTPos GetSeekFramePos(const CTPos& position, int frames);
    double GetPlayRate();
    // Whether a message with that id waits in the calling thread's queue.
    static bool IsMessage(UINT message);
    bool WaitForExit(DWORD) override { return true; }

    // Recorders: one of each kind open at a time.
    CVideoRenderUser* OpenVideoRender();
    CAudioRenderUser* OpenAudioRender();
    void CloseVideoRender(CVideoRenderUser* user, bool discard);
    void CloseAudioRender(CAudioRenderUser* user, bool discard);
    // Keeps the open recorders' lists for the seek it posts, so that the new
    // timeline and position take effect together.
    void CloseAndSeek(CAudioRenderUser* audio, CVideoRenderUser* video, const CTPos& position, const CTRange* range);
    void SetEndTime(const CTPos& end);
    CTRange GetPlayRange();

    // Timeline time of what is heard now.
    CTPos GetTimelineTime();
    void GetPlaybackToTimelineTransform(CTimeXForm& out, const CTPos& playback) override;
    CTPos MapPlaybackToTimeline(const CTPos& playback);
    size_t GetPlaybackMapSize();
    // Replaces the map by one entry per call, in order of their starts (for
    // hosts that drive the manufacture threads themselves).
    void ClearPlaybackSegments();
    void AddPlaybackSegment(const CTPos& start, const CTimeXForm& transform);

    void NotifyEndOfStream() override;
    void NotifyDoneExport(long result) override;
    void NotifyObservers(NotifyMsg msg, LONGLONG parameter) override { CPlayable::NotifyObservers(msg, parameter); }

    // Formats and settings.
    bool SetFormats(const CAudioStreamInfo* audio, const CVideoStreamInfo* video);
    bool SetVideoFormat(const CVideoStreamInfo& format);
    bool SetAudioFormat(const CAudioStreamInfo& format);
    void SetAVQuality(const CAVQuality& quality, bool refresh = false);
    CAVQuality GetAVQuality();
    void SetVideoRenderOptions(const CVideoRenderOptions& options);
    CVideoRenderOptions GetVideoRenderOptions();
    double GetVideoManufactureRate();
    void SetVideoOptimizePipeline(bool optimise);
    bool IsVideoOptimizePipeline();
    void SetAllowAlpha(bool allow);
    bool IsAllowAlpha() const { return m_allowAlpha; }
    double GetOutputFrameRate() const { return m_frameRate.load(); }
    CSize GetFrameSize() const;

    // Preview: rewires the outputs after stopping.
    // Returns the new output's window handler, null without one.
    CVideoWindowHandler* SetPreviewOptions(const CPreviewOptions& options);
    // Borders round the window preview's picture; nothing when unchanged.
    void SetPreviewBorders(const Q2DDblRect& rect, DWORD colour, bool refresh);
    LONG GetVideoPreviewMode();
    // The frame the preview shows, with a reference for the caller.
    void GetVideoPreviewFrame(CVideoFrame** out);
    int GetRenderedFrames();
    CAVPreview* GetPreview() const { return m_preview.Get(); }
    // The video output's visible area or view transform changed.
    void OnVideoDeviceParams(const CRect& visible, const Q2DLtGeneral& transform, bool refresh) override;

    // Export mode: every frame is made (warehouses keep no repeats) and goes
    // to the export driver; the preview shows what the exporter passes on,
    // without the clock. The manufacture threads an export does not need are
    // set aside until it ends; leaving restores the preview and the client's
    // formats.
    void EnterExportMode();
    // False (and nothing changed) when no exporter takes the option set.
    bool ConfigureExport(CExportConfig* config, CExportOptions* options);
    void LeaveExportMode();
    bool IsExportMode() const { return m_exportMode.load(); }
    CAVExport* GetExport() const { return m_export.Get(); }
    CVideoWarehouse* GetExportVideoWarehouse() const { return m_exportVideoWarehouse.Get(); }
    CAudioWarehouse* GetExportAudioWarehouse() const { return m_exportAudioWarehouse.Get(); }
    // The export's position, 0 outside export mode.
    CTPos GetExportProgress();

    // Asks the mine for a file's stream descriptions and waits up to timeout ms;
    // on success out holds a reference the caller releases.
    bool GetFileFormats(CMediaFileStreamsInfo** out, LPCWSTR path, DWORD timeout) override;

    // The object set.
    CMine* GetMine() const override { return m_mine.Get(); }
    // How the mine's readers open files. A new mine takes the MPEG index
    // cache when the engine could start it for the user.
    void SetMineOptions(const CMineOptions& options);
    void GetMineOptions(CMineOptions& options) const;
    CClock* GetClock() const override;
    CAudioDevice* GetAudioDevice() const;
    CMemAllocator* GetMemAllocator() const { return m_memAllocator; }
    Cmd::CDataCache* GetDataCache() const { return m_cache.get(); }
    CAudioLevelsCache* GetAudioLevelsCache() const override { return m_levels.Get(); }
    CBitmapAllocator* GetBitmapAllocator() override { return m_bitmapAllocator.get(); }
    // Bitmaps the engine makes take this size, origin and depth; -1 leaves one free.
    void ForceVideoFormat(LONG width, LONG height, OriginType origin, LONG bitsPerPixel) override
    {
        m_bitmapAllocator->ForceFormat(CSize(width, height), origin, bitsPerPixel);
    }
    CVideoManufactureThread* GetVideoThread() const { return m_videoThread.Get(); }
    CVideoManufactureThread* GetVideoManufacturer() const { return m_videoThread.Get(); }
    CAudioManufactureThread* GetAudioThread() const { return m_audioThread.Get(); }
    CVideoWarehouse* GetVideoWarehouse() const { return m_videoWarehouse.Get(); }
    CAudioWarehouse* GetAudioWarehouse() const { return m_audioWarehouse.Get(); }
    CPosterServer* GetPosterServer() const { return m_posterServer.Get(); }
    CWaveformServer* GetWaveformServer() const { return m_waveformServer.Get(); }
    // Before Init: other services, and how long ExitInstance waits for each.
    void SetServers(CPosterServer* poster, CWaveformServer* waveform);
    void SetServerWait(DWORD ms) { m_serverWait = ms; }

    // A new mine, manufacture threads and warehouses, wired (the ones held
    // before are let go); the constructor makes the first set.
    void CreateDefaultObjects();
    void Connect();
    bool StartMine();
    void StopMine();
    // Gives one list to both manufacture threads at once.
    void SetPlayTree(Rec::CRecList* list);

    int GetChildObjectCount() override;
    CPlayable* GetChildObject(int index) override;

protected:
    void OnStateChange(PlayState state) override;

    // The engine thread's start, message loop and end.
    virtual bool InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    // Message handlers, on the engine thread.
    void OnState(WPARAM state, LPARAM range);
    void OnSeek(WPARAM, LPARAM record);
    void OnSeekFrames(WPARAM, LPARAM frames);
    void OnRate(WPARAM high, LPARAM low);
    void OnRefresh(WPARAM, LPARAM);
    void OnStartFlush(WPARAM, LPARAM);
    void OnEndFlush(WPARAM ms, LPARAM);

    // Merges the run of this message at the head of the queue into first and
    // second; returns how many were removed.
    int RemoveDuplicates(UINT message, WPARAM& first, LPARAM& second);
    bool PrivateState(PlayState state);
    void DoSeek(SEEKSTRUCT* record, CTPos target);
    void PrivateSeek(const CTPos& target, DWORD ms, bool audition);
    void PrivateRefresh(DWORD ms);
    void PrivateStartFlush();
    void PrivateEndFlush(DWORD ms);
    void UpdateTransform(const CTPos& timeline);
    void UpdateTransform(double rate);
    // Where production starts next, from the audio thread, else the video thread, else 0.
    CTPos GetNextPlaybackStartPos();

private:
    static DWORD WINAPI ThreadEntry(LPVOID parameter);
    void Dispatch(const MSG& msg);
    CTPos MapLocked(const CTPos& playback) const;
    void TrimMap();
    int GetStreamCount() const;
    void ApplyOutputOptions(bool exporter, bool alpha, bool fixedOutput, LONG outputMode);

    // The object set.
    Kernel::CPtr<CPosterServer> m_posterServer;
    Kernel::CPtr<CWaveformServer> m_waveformServer;
    Kernel::CPtr<CAudioLevelsCache> m_levels;
    Kernel::CPtr<CMine> m_mine;
    Kernel::CPtr<CVideoManufactureThread> m_videoThread;
    Kernel::CPtr<CAudioManufactureThread> m_audioThread;
    Kernel::CPtr<CVideoWarehouse> m_videoWarehouse;
    Kernel::CPtr<CAudioWarehouse> m_audioWarehouse;
    Kernel::CPtr<CAVPreview> m_preview;
    Kernel::CPtr<CAVExport> m_export;
    Kernel::CPtr<CVideoWarehouse> m_exportVideoWarehouse;
    Kernel::CPtr<CAudioWarehouse> m_exportAudioWarehouse;
    std::atomic<bool> m_exportMode { false };
    CVideoStreamInfo m_clientVideoFormat;
    CAudioStreamInfo m_clientAudioFormat;
    Kernel::CPtr<CVideoManufactureThread> m_savedVideoThread;
    Kernel::CPtr<CAudioManufactureThread> m_savedAudioThread;
    Kernel::CPtr<CAVPreview> m_savedPreview;
    Kernel::CPtr<CAudioDevice> m_audioDevice;
    Kernel::CPtr<CClock> m_clock;
    std::unique_ptr<Cmd::CDataCache> m_cache;
    CVideoRenderOptions m_options;
    CTRange m_playRange;
    Rec::AV::Video::CRecTree* m_videoRecorder { nullptr };
    Rec::AV::Audio::CRecTree* m_audioRecorder { nullptr };
    Kernel::CPtr<Rec::CRecList> m_pendingVideo;
    Kernel::CPtr<Rec::CRecList> m_pendingAudio;
    CCriticalSection m_engineLock;
    std::map<CTPos, CTimeXForm> m_map;
    mutable CCriticalSection m_rateLock;
    std::atomic<double> m_frameRate { 0.0 };
    double m_playRate { 1.0 };
    PlayState m_lastRequested { PlayState_Stop };
    LONG m_frameWidth { 0 };
    LONG m_frameHeight { 0 };
    bool m_fullFrame { false };
    LONG m_divisor { 1 };
    bool m_allowAlpha { false };
    bool m_noServers { false };
    DWORD m_serverWait { ServerWait };
    CMemAllocator* m_memAllocator;
    std::unique_ptr<CBitmapAllocator> m_bitmapAllocator;
    // Whether the engine's thread started COM, which it then ends.
    bool m_comStarted { false };
    std::atomic<LONG> m_endOfStreamCount { 0 };

    // The engine thread.
    HANDLE m_thread { nullptr };
    std::atomic<DWORD> m_threadId { 0 };
    HANDLE m_threadReady { nullptr };
    // A thread that did not end in time keeps the engine alive until it does.
    std::atomic<bool> m_threadStuck { false };
};

} // namespace QuarnAV
