// One detection run: every picture of one video stream of a media file is
// measured and the values above 0.1 are written to the stream's shot file.
// The pictures come the first way that applies: DV in an AVI file through the
// engine's own parser, Windows Media or QuickTime pictures through the mine and
// the movie bridge, and for everything else a filter graph ending in the
// engine's renderer. The file is written under a temporary name and put in
// place only when the run completes; a run that stops early keeps the file
// that was there.
#pragma once

#include "caches/MediaFileKey.h"
#include "caches/shots/ShotDetect.h"
#include "caches/shots/ShotFile.h"
#include "engine/dshow/MinerRenderer.h"

#include <Common/WorkerThread.h>

#include <afx.h>

#include <atomic>

struct IFilterGraph;
struct IMediaControl;
struct IMediaEvent;

namespace QuarnAV {

class CMine;

// Told when a run has ended, as the last thing its thread does.
class IShotDetectRunOwner
{
public:
    virtual void NotifyFinished(const CString& path, LONG stream, LONG result) = 0;

protected:
    ~IShotDetectRunOwner() = default;
};

class CShotDetectThread : public QCWorkerThread, public CShotDetect, public IMinerRendererCallback
{
public:
    // A picture or stream description the mine does not give within this long
    // ends the run (or, for a description, the way).
    static constexpr DWORD kMineWait = 5000;
    static constexpr double kKeptValue = 0.1;

    CShotDetectThread(IShotDetectRunOwner* owner, const wchar_t* path, LONG stream, const wchar_t* shotFile,
                      const CMediaFileKey& key, CMine* mine);
    ~CShotDetectThread() override;

    const CString& GetPath() const { return m_path; }
    LONG GetStream() const { return m_stream; }
    LONG GetProgress() const { return m_progress.load(); }
    LONG GetResult() const { return m_result.load(); }

    void Go() override;
    void OnExit() override;

    HRESULT ReceiveSample(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop) override;

protected:
    void OnFrameDifference(LONGLONG position, double value) override;

private:
    // Each way: true when it applied; ok tells whether it went to the end.
    bool DetectDVAvi(bool& ok);
    bool DetectWindowsMedia(bool& ok);
    bool DetectQuickTime(bool& ok);
    HRESULT BuildDetectionGraph();
    HRESULT RunDetectionGraph();
    void ReleaseGraph();
    bool Aborted() const;

    IShotDetectRunOwner* m_owner;
    CString m_path;
    LONG m_stream;
    CString m_shotFileName;
    CMediaFileKey m_key;
    CShotFile m_file;
    bool m_writeFailed { false };
    CMine* m_mine;
    IFilterGraph* m_graph { nullptr };
    IMediaEvent* m_events { nullptr };
    IMediaControl* m_control { nullptr };
    IMinerRenderer* m_renderer { nullptr };
    bool m_comStarted { false };
    HANDLE m_stopEvent;
    std::atomic<LONG> m_result { 0 };
    std::atomic<LONG> m_progress { 0 };
    LONGLONG m_total { 0 };
    LONG m_sampleCount { 0 };
};

} // namespace QuarnAV
