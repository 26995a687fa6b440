// The live stage of a capture between the renderer callbacks and the file
// writer. Its thread moves captured frames from the source warehouses to the
// output warehouses, each recorded file starting at time 0, and measures every
// picture for scene changes on the way: the values go into a shot file that is
// filed under the captured file's key, so the shot detector finds the shots of
// a capture like those of any other file. When splitting by shot is on and a
// cut comes, or when the file nears its size limit, the stage ends the file:
// the pending sound is cut at the picture's time, both outputs get their end
// marker and the thread ends. The sources go on running past the end of a
// file, so a split capture loses no frame at the seam: the next file starts
// with the picture that did not go into this one.
#pragma once

#include "caches/shots/ShotDetect.h"
#include "caches/shots/ShotFile.h"
#include "engine/time/TRange.h"
#include "export/dx/DXMediaType.h"

#include <Common/WorkerThread.h>
#include <Kernel/Ptr.h>
#include <afxstr.h>
#include <windows.h>

#include <atomic>
#include <mutex>

namespace QuarnAV {

class CDXMediaFrame;
class CDXWarehouse;

namespace DX {
class CCaptureRendererCallback;
}

class CCaptureShotDetector : public QCWorkerThread, public CShotDetect
{
public:
    static constexpr double kSplitThreshold = 0.3;
    static constexpr double kKeptValue = 0.1;
    static constexpr int kMinimumFramesBeforeSplit = 10;
    static constexpr LONGLONG kSizeMargin = 5242880;

    // Without a shot folder pictures are measured for splitting, but no shot
    // file is kept.
    explicit CCaptureShotDetector(const CString& shotFolder);
    ~CCaptureShotDetector() override;

    // Any input may be absent (a DV capture has no sound of its own).
    void SetWarehouses(CDXWarehouse* videoInput, CDXWarehouse* audioInput, CDXWarehouse* videoOutput,
                       CDXWarehouse* audioOutput, DX::CCaptureRendererCallback* allocatorSource);
    void UpdateFormat(IMediaSample* sample);
    // A new recording: time bases, counter and ended flags afresh, frames held
    // from an earlier recording dropped. Called while the thread runs, it takes
    // effect before the thread takes its next frame.
    void Reset();
    // Leading DV frames without readable sound that may still be dropped;
    // takes effect like Reset.
    void SetDVCountdown(int frames);

    void SetSplitByShot(bool on) { m_splitByShot = on; }
    bool GetSplitByShot() const { return m_splitByShot; }
    void SetStreams(bool video, bool audio);
    // Bytes of one file; 0 for none.
    void SetSizeLimit(LONGLONG limit) { m_sizeLimit = limit; }
    LONGLONG GetSizeLimit() const { return m_sizeLimit; }
    const CString& GetShotFolder() const { return m_shotFolder; }

    // Starts the thread on the next file of the capture, whose path is read
    // for its size.
    void Start(const CString& captureFile);
    // Ends the thread; the shot file is kept under the captured file's key
    // when keep is set and the file can be read, else deleted.
    void Stop(bool keep, const CString& captureFile);

    void Go() override;

protected:
    void OnFrameDifference(LONGLONG position, double value) override;

private:
    struct Pending
    {
        Kernel::CPtr<CDXMediaFrame> frame;
        CTRange range;
    };

    bool VideoInUse() const;
    bool AudioInUse() const;
    void ApplyRequests();
    // Waits for data or the abort; false on the abort.
    bool WaitForData(CDXWarehouse* input);
    bool Aborted() const;
    void TakeVideo();
    void TakeAudio();
    void Deliver(Pending& pending, LONGLONG& base, CDXWarehouse* output);
    void DeliverVideo();
    void DeliverAudio();
    void DeliverAudioUpTo(LONGLONG ticks);
    void DeliverRemainingAudio();
    void SplitAudioAt(LONGLONG ticks);
    bool PastSizeLimit();
    void EndOutput(CDXWarehouse* output);
    void EndOutputs();
    void CloseCaptureFile();
    void DiscardShotFile();

    CString m_shotFolder;
    CString m_temporaryPath;
    CShotFile m_shotFile;
    bool m_shotFileOpen { false };
    bool m_formatAccepted { false };
    bool m_splitByShot { false };
    bool m_videoPresent { false };
    bool m_audioPresent { false };
    Kernel::CPtr<CDXWarehouse> m_videoInput;
    Kernel::CPtr<CDXWarehouse> m_audioInput;
    Kernel::CPtr<CDXWarehouse> m_videoOutput;
    Kernel::CPtr<CDXWarehouse> m_audioOutput;
    DX::CCaptureRendererCallback* m_allocatorSource { nullptr };
    Pending m_video;
    Pending m_audio;
    double m_lastDifference { 0.0 };
    DX::CDXMediaType m_audioType;
    int m_frameCounter { 0 };
    LONGLONG m_videoBase { -1 };
    LONGLONG m_audioBase { -1 };
    bool m_videoEnded { false };
    bool m_audioEnded { false };
    HANDLE m_captureFile { INVALID_HANDLE_VALUE };
    LONGLONG m_sizeLimit { 0 };
    CString m_captureFilePath;
    int m_dvCountdown { 0 };

    // What the front end asks while the thread runs.
    std::mutex m_requestLock;
    bool m_resetRequested { false };
    bool m_countdownRequested { false };
    int m_requestedCountdown { 0 };
};

} // namespace QuarnAV
