// Copies every item of one video warehouse into several others, one for each
// video output. A pacing output holds the tee up until it has room; any other
// output gets an item only when it has room at that moment, so a slow or
// stalled output never holds up the pacing one.
#pragma once

#include "engine/state/PlayableThread.h"

#include <Kernel/Ptr.h>

#include <vector>

namespace QuarnAV {

class CVideoWarehouse;

class CTeeThread : public CPlayableThread
{
public:
    explicit CTeeThread(IEngineServices* engine);
    ~CTeeThread() override;

    void SetInput(CVideoWarehouse* warehouse);
    CVideoWarehouse* GetInput() const { return m_input.Get(); }
    // The output list is built while the tee is stopped.
    void AddOutput(CVideoWarehouse* warehouse, bool pacing);
    void RemoveAllOutputs();
    int GetOutputCount() const { return int(m_outputs.size()); }

    void StartFlush() override;
    void Go() override;

private:
    struct Output
    {
        bool pacing;
        Kernel::CPtr<CVideoWarehouse> warehouse;
    };

    // Feeds the outputs with the inputs waiting; false when the thread must end.
    bool Feed(CVideoWarehouse* input);

    Kernel::CPtr<CVideoWarehouse> m_input;
    std::vector<Output> m_outputs;
    HANDLE m_wakeEvent;
};

} // namespace QuarnAV
