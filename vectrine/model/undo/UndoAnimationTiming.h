// How long each frame of an animation shows and how often it loops: the
// frame layers' delays and the document's default frame time and loop count,
// put back by Undo.
#pragma once

#include "model/undo/UndoEvent.h"

#include <Kernel/Ptr.h>

#include <vector>

class CLayer;

class CUndoAnimationTiming : public CUndoEvent
{
public:
    using CUndoEvent::CUndoEvent;
    // Records the layer's delay as it is now.
    void AddLayer(CLayer* pLayer);
    // Records the document's default frame time and loop count as they are
    // now.
    void AddLoopCount();
    CUndoEvent* Undo() override;

private:
    struct Delay {
        Kernel::CPtr<CLayer> layer;
        int delay;
    };
    std::vector<Delay> m_delays;
    bool m_hasLoop { false };
    int m_defaultDelay { 0 };
    int m_loopCount { 0 };
};
