#include "export/capture/CaptureShotDetector.h"

#include "Cmd/warehouses/DXWarehouse.h"
#include "engine/frames/MediaFrame.h"
#include "export/capture/CaptureRendererCallback.h"

namespace QuarnAV {

CCaptureShotDetector::CCaptureShotDetector(const CString& shotFolder) : m_folder(shotFolder) {}

CCaptureShotDetector::~CCaptureShotDetector()
{
    Join();
}

void CCaptureShotDetector::Connect(CDXWarehouse* videoSource, CDXWarehouse* audioSource, CDXWarehouse* videoOutput,
                                   CDXWarehouse* audioOutput, DX::CCaptureRendererCallback* audioCallback)
{
    m_videoSource = videoSource;
    m_audioSource = audioSource;
    m_videoOutput = videoOutput;
    m_audioOutput = audioOutput;
    m_audioCallback = audioCallback;
}

void CCaptureShotDetector::Begin(const CString& /*fileName*/)
{
    Join();
    m_written = 0;
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void CCaptureShotDetector::End(bool /*succeeded*/, const CString& /*fileName*/)
{
    Join();
}

void CCaptureShotDetector::Reset()
{
    // A fresh recording: frames held back from an earlier one are dropped by
    // the thread before it moves the next.
    m_resetPending = true;
    m_dvAllowance = 0;
}

void CCaptureShotDetector::Join()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

CCaptureShotDetector::Step CCaptureShotDetector::Move(int stream)
{
    CDXWarehouse* source = stream == 0 ? m_videoSource.Get() : m_audioSource.Get();
    CDXWarehouse* output = stream == 0 ? m_videoOutput.Get() : m_audioOutput.Get();
    Kernel::CPtr<CMediaFrame> frame;
    CTRange range;
    if (m_held[stream]) {
        frame = m_held[stream];
        range = m_heldRange[stream];
        m_held[stream].Reset();
    } else {
        if (!source->GetItem(frame, &range, 20)) {
            // A source that does not deliver (paused, stopped) answers at once.
            ::Sleep(5);
            return Step::Idle;
        }
        source->Remove(frame);
    }
    if (!frame) {
        output->PushWait(nullptr, CTRange(), INFINITE);
        return Step::Ended;
    }
    const LONGLONG size = frame->GetDataSize();
    // A file holds at least one frame, whatever the limit.
    if (m_limit > 0 && m_written > 0 && m_written + size > m_limit) {
        m_held[stream] = frame;
        m_heldRange[stream] = range;
        return Step::Full;
    }
    // The writer may be slow: wait for room, but not past a stop.
    while (!output->PushWait(frame, range, 100)) {
        if (m_stop || output->IsStopping())
            return Step::Ended;
    }
    m_written += size;
    return Step::Moved;
}

void CCaptureShotDetector::Run()
{
    bool ended[2] { !m_videoSource || !m_videoOutput, !m_audioSource || !m_audioOutput };
    while (!m_stop && !(ended[0] && ended[1])) {
        if (m_resetPending.exchange(false)) {
            m_held[0].Reset();
            m_held[1].Reset();
        }
        for (int stream = 0; stream < 2 && !m_stop; ++stream) {
            if (ended[stream])
                continue;
            const Step step = Move(stream);
            if (step == Step::Ended) {
                ended[stream] = true;
            } else if (step == Step::Full) {
                // The file is full: every stream's output ends here, the
                // sources keep their frames for the next file.
                for (int other = 0; other < 2; ++other) {
                    CDXWarehouse* output = other == 0 ? m_videoOutput.Get() : m_audioOutput.Get();
                    if (!ended[other] && output)
                        DX::CCaptureRendererCallback::PutEndOfStream(output);
                    ended[other] = true;
                }
            }
        }
    }
}

} // namespace QuarnAV
