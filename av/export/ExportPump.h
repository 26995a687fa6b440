// One stream of an export: a thread that takes every item out of its input
// warehouse in order, hands it to the exporter, also offers video items to the
// export preview, and removes it, so that the producer never waits for the
// file. It runs exactly while the exporter is paused or playing.
#pragma once

#include "engine/state/PlayableThread.h"
#include "engine/time/TRange.h"

#include <Kernel/Ptr.h>

#include <atomic>

namespace QuarnAV {

class CExporter;
class CMediaFrame;
class CWarehouse;

class CExportPump : public CPlayableThread
{
public:
    CExportPump(CExporter* exporter, bool video);
    ~CExportPump() override;

    void SetInput(CWarehouse* warehouse);
    CWarehouse* GetInput();
    // Video only: where the preview of the export takes its frames.
    void SetPreview(CWarehouse* warehouse);
    bool IsEnded() const { return m_ended.load(); }

    void Go() override;

protected:
    bool StopToPause() override;
    void PauseToStop() override;

private:
    // False when the thread must end.
    bool Take(CWarehouse* input);

    CExporter* m_exporter;
    const bool m_video;
    Kernel::CPtr<CWarehouse> m_input;
    Kernel::CPtr<CWarehouse> m_preview;
    std::atomic<bool> m_ended { false };
};

} // namespace QuarnAV
