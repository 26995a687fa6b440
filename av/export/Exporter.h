// The base of the file exporters that the export driver runs. It tells its
// observer once when the export ended. It works in one of two ways, chosen
// by the derived class when it is made:
// - pumped: one pump per stream (its child playables, so the play state
//   reaches them) takes the items and hands them to WriteVideo/WriteAudio;
// - on a thread of its own: pausing out of stop starts the exporter's
//   thread, which runs Export (a graph whose sources take the items out of
//   the warehouses themselves), reports the result and then waits until the
//   export is stopped.
#pragma once

#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/state/Playable.h"
#include "engine/time/TRange.h"

#include <Kernel/Ptr.h>

#include <atomic>
#include <mutex>

struct IWMProfile;
struct IWMProfileManager;

namespace QuarnAV {

class CAudioFrame;
class CAudioWarehouse;
class CExportObserver;
class CExportOptions;
class CExportPump;
class CMediaFrame;
class CVideoFrame;
class CVideoWarehouse;
class CWarehouse;

class CExporter : public CPlayable
{
public:
    enum class Kind { Pumped, OwnThread };
    explicit CExporter(Kind kind = Kind::Pumped);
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
    CVideoWarehouse* GetVideoWarehouse() const { return m_videoWarehouse.Get(); }
    CAudioWarehouse* GetAudioWarehouse() const { return m_audioWarehouse.Get(); }
    CVideoWarehouse* GetPreviewWarehouse() const { return m_previewWarehouse.Get(); }

    // Bits per second the output is expected to take; -1: no estimate.
    virtual long GetBitRate() { return -1; }

    // Builds the output (without running it) for the codec questions below,
    // and tears it down again; a failed Prepare has torn down already.
    virtual bool Prepare() { return true; }
    virtual bool Teardown() { return true; }
    // The codec questions of the export dialog, between Prepare and Teardown.
    virtual void ShowCodecProperties(HWND, bool /*video*/) {}
    virtual bool CanShowCodecProperties(HWND, bool /*video*/) { return false; }
    virtual void ClearCodecProperties(bool /*video*/) {}
    virtual bool SupportsVideoCompressionQuality() { return false; }
    // The Windows Media exporter's live profile and its manager between
    // Prepare and Teardown; null for any other exporter.
    virtual IWMProfile* GetWmProfile() { return nullptr; }
    virtual IWMProfileManager* GetWmProfileManager() { return nullptr; }
    // A position handed to the output, from the streams' threads.
    void ReportProgress(const CTPos& position);

    // From the pumps' threads.
    void OnItem(bool video, CMediaFrame* frame, const CTRange& range);
    void OnStreamEnded(bool video);

    void StartFlush() override;
    void EndFlush() override;
    int GetChildObjectCount() override;

    // The result that reports a finished pass, and how long the pass waits
    // for the production to start again.
    static constexpr long kPassFinished = long(0x00040001);
    static constexpr DWORD kRestartWaitMs = 10000;
    CPlayable* GetChildObject(int index) override;

protected:
    // A pumped exporter: called on the pump's thread, in order, once per
    // item; a false answer ends the export with E_FAIL.
    virtual bool WriteVideo(CVideoFrame*, const CTRange&) { return false; }
    virtual bool WriteAudio(CAudioFrame*, const CTRange&) { return false; }
    // Called before the first item of an export, and once after the last
    // stream ended (or the export failed): the export's result.
    virtual bool BeginExport() { return true; }
    virtual long EndExport(long result) { return result; }
    // An exporter on its own thread: writes the whole output and answers an
    // HRESULT-style code. A failure leaves no file of its making behind and
    // never touches a file that existed under the target's name.
    virtual long Export() { return E_NOTIMPL; }
    // On the thread that stops the export: wake whatever Export waits on.
    virtual void OnAbort() {}
    // The exporter's thread's abort event, signalled when the export stops;
    // null for a pumped exporter.
    HANDLE GetAbortEvent() const;
    // Waits for the warehouse's next item (null at the end of its stream)
    // and takes it out; false when the export is aborted first.
    bool TakeNextItem(CWarehouse& warehouse, Kernel::CPtr<CMediaFrame>& item, CTRange& range);
    // A pass of the export has ended (not the export): the observer hears
    // 0x00040001 and restarts the production from its start, which reaches
    // the exporter as EndFlush. Waits at most kRestartWaitMs for that; false
    // when it did not come in time (true also when the export was aborted).
    bool ReportPassAndWaitForRestart();
    // Fills the stream descriptions from the option set; an option that is
    // missing leaves its default (25 frames per second, no interlacing,
    // 320 x 240 at 24 bits, square pixels; 44100 Hz, 16 bits, stereo).
    void ReadStreamOptions();

    bool StopToPause() override;

    CVideoStreamInfo m_videoFormat;
    CAudioStreamInfo m_audioFormat;

private:
    class CThread;
    friend class CThread;
    void Done(long result);
    void Run();

    Kernel::CPtr<CExportOptions> m_options;
    Kernel::CPtr<CExportPump> m_videoPump;
    Kernel::CPtr<CExportPump> m_audioPump;
    Kernel::CPtr<CThread> m_thread;
    Kernel::CPtr<CVideoWarehouse> m_videoWarehouse;
    Kernel::CPtr<CAudioWarehouse> m_audioWarehouse;
    Kernel::CPtr<CVideoWarehouse> m_previewWarehouse;
    CExportObserver* m_observer { nullptr };
    CCriticalSection m_observerLock;
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_failed { false };
    // Set while a finished pass waits for the production's restart.
    std::mutex m_passLock;
    HANDLE m_passEvent { nullptr };
};

} // namespace QuarnAV
