/*
 * Recording and restoring are separate for layers and for the loop settings, so a record may hold
 * either or both. Undo has the inverse read each value just before overwriting it.
 */
#include "model/undo/UndoAnimationTiming.h"

#include "model/animation/AnimationInfo.h"
#include "model/document/Layer.h"
#include "model/document/VectrineDoc.h"

void CUndoAnimationTiming::AddLayer(CLayer* pLayer)
{
    if (pLayer != nullptr)
        m_delays.push_back({ Kernel::CPtr<CLayer>(pLayer), pLayer->GetFrameDuration() });
}

void CUndoAnimationTiming::AddLoopCount()
{
    if (m_pDoc == nullptr)
        return;
    // Marks the two values as recorded, since zeros alone could not tell that apart from a record
    // of layers only.
    m_hasLoop = true;
    m_defaultDelay = m_pDoc->GetAnimationInfo().GetFirstValue();
    m_loopCount = m_pDoc->GetAnimationInfo().GetSecondValue();
}

CUndoEvent* CUndoAnimationTiming::Undo()
{
    if (m_pDoc == nullptr)
        return nullptr;
    auto* pInverse = new CUndoAnimationTiming(m_pDoc, m_nSpread);
    for (const Delay& delay : m_delays) {
        // With 10 recorded and 25 set now, the inverse takes 25 before the layer gets 10 back.
        pInverse->AddLayer(delay.layer.Get());
        delay.layer->SetFrameDuration(delay.delay);
    }
    if (m_hasLoop) {
        pInverse->AddLoopCount();
        m_pDoc->GetAnimationInfo().SetValues(m_defaultDelay, m_loopCount);
    }
    return pInverse;
}
