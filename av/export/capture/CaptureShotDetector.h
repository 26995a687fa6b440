// The live stage of a capture between the renderer callbacks and the file
// writer: its thread moves frames from the source warehouses to the output
// warehouses and ends the current output file by pushing end of stream, at the
// file size limit or when the sources end. The sources go on running past the
// end of a file, so a split capture loses no frame at the seam: the next file
// starts with the frame that did not fit.
//
// The shot index of the file and the split at scene changes belong to the
// media analysis caches; this stage holds their flags and the folder.
#pragma once

#include "engine/time/TRange.h"

#include <Kernel/Ptr.h>
#include <afxstr.h>
#include <windows.h>

#include <atomic>
#include <thread>

namespace QuarnAV {

class CDXWarehouse;
class CMediaFrame;

namespace DX {
class CCaptureRendererCallback;
}

class CCaptureShotDetector
{
public:
    explicit CCaptureShotDetector(const CString& shotFolder);
    ~CCaptureShotDetector();
    CCaptureShotDetector(const CCaptureShotDetector&) = delete;
    CCaptureShotDetector& operator=(const CCaptureShotDetector&) = delete;

    void Connect(CDXWarehouse* videoSource, CDXWarehouse* audioSource, CDXWarehouse* videoOutput,
                 CDXWarehouse* audioOutput, DX::CCaptureRendererCallback* audioCallback);
    // Starts moving frames into a new file; the sources' frames not yet
    // moved (one held back at the limit) go first.
    void Begin(const CString& fileName);
    // Ends the thread of the file.
    void End(bool succeeded, const CString& fileName);
    void Reset();

    void SetSplitByShot(bool on) { m_splitByShot = on; }
    bool GetSplitByShot() const { return m_splitByShot; }
    void SetAudio(bool on) { m_audio = on; }
    void SetVideo(bool on) { m_video = on; }
    // Bytes of one file; 0 for none.
    void SetFileSizeLimit(LONGLONG limit) { m_limit = limit; }
    LONGLONG GetFileSizeLimit() const { return m_limit; }
    void SetDVStartupAllowance(int frames) { m_dvAllowance = frames; }
    const CString& GetShotFolder() const { return m_folder; }

private:
    void Run();
    // One frame moved from source to output; false when the output stopped.
    enum class Step { Idle, Moved, Ended, Full };
    Step Move(int stream);
    void Join();

    CString m_folder;
    Kernel::CPtr<CDXWarehouse> m_videoSource;
    Kernel::CPtr<CDXWarehouse> m_audioSource;
    Kernel::CPtr<CDXWarehouse> m_videoOutput;
    Kernel::CPtr<CDXWarehouse> m_audioOutput;
    DX::CCaptureRendererCallback* m_audioCallback { nullptr };
    // A frame taken from a source that would have crossed the limit: the
    // first of the next file.
    Kernel::CPtr<CMediaFrame> m_held[2];
    CTRange m_heldRange[2];
    bool m_splitByShot { false };
    bool m_audio { false };
    bool m_video { false };
    LONGLONG m_limit { 0 };
    LONGLONG m_written { 0 };
    int m_dvAllowance { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_resetPending { false };
    std::thread m_thread;
};

} // namespace QuarnAV
