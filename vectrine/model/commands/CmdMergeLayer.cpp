/*
 * Moves objects between layers and records the moves and layer removals so that they can be
 * replayed. AddLayer gathers the sources, MergeLayers does the first run and fills m_moves and
 * m_removals, and Undo and Redo then work from those lists alone. The recorded indices fit only
 * the state the previous step left, so Undo and Redo have to alternate after the merge.
 */
#include "model/commands/CmdMergeLayer.h"

#include "Vectrine/CommandsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdMergeLayer, QCCmd)

CCmdMergeLayer::CCmdMergeLayer(CVectrineDoc* pDoc, CSpread* pSpread)
    : m_pDoc(pDoc), m_pSpread(pSpread), m_target(pSpread != nullptr ? pSpread->GetCurrentLayer() : nullptr)
{
}

CCmdMergeLayer::~CCmdMergeLayer() = default;

CString CCmdMergeLayer::GetDescription(int maxLength) const
{
    return Shorten(QCResString(IDS_CMD_LAYER_MERGE), maxLength);
}

void CCmdMergeLayer::AddLayer(CLayer* pLayer)
{
    if (pLayer == nullptr || pLayer == m_target.Get() || m_pSpread == nullptr || m_pSpread->IndexOfLayer(pLayer) < 0)
        return;
    // A layer listed twice would be deleted twice, and the second time IndexOfLayer would no
    // longer find it.
    for (const auto& layer : m_layers)
        if (layer.Get() == pLayer)
            return;
    m_layers.emplace_back(pLayer);
}

void CCmdMergeLayer::MergeLayers()
{
    m_moves.clear();
    m_removals.clear();
    Perform(true);
}

void CCmdMergeLayer::Perform(bool record)
{
    if (m_pSpread == nullptr || !m_target)
        return;
    if (record) {
        for (const auto& layer : m_layers) {
            CLayer* pLayer = layer.Get();
            const bool above = m_pSpread->IsLayerAbove(pLayer, m_target.Get());
            // Taken from the bottom up: those going beneath the target's
            // objects are placed one after another from index 0.
            int below = 0;
            while (pLayer->GetCount() > 0) {
                // The smart pointer holds the object while it belongs to neither layer.
                CBaseDoPtr object(pLayer->GetItem(0));
                pLayer->RemoveAt(0);
                // Objects a and b from a lower layer go to 0 and 1, so a target of x, y becomes a,
                // b, x, y.
                const int index = above ? m_target->GetCount() : below++;
                m_target->InsertAt(object, index);
                m_moves.push_back({ object, layer, above, index });
            }
            const int at = m_pSpread->IndexOfLayer(pLayer);
            m_pSpread->DeleteLayer(at);
            m_removals.insert(m_removals.begin(), { layer, at });
        }
    } else {
        for (const Move& move : m_moves) {
            move.from->Remove(move.object.Get());
            m_target->InsertAt(move.object, move.above ? m_target->GetCount() : move.index);
        }
        // The removals again, oldest first.
        for (auto it = m_removals.rbegin(); it != m_removals.rend(); ++it)
            m_pSpread->DeleteLayer(it->index);
    }
    Finish();
}

void CCmdMergeLayer::Finish()
{
    // Deleting or inserting layers can shift the target, so its index is looked up afresh.
    m_pSpread->SetCurrentLayer(m_pSpread->IndexOfLayer(m_target.Get()));
    if (m_pDoc != nullptr)
        m_pDoc->BroadcastHint(DocHint::LayersChanged);
}

void CCmdMergeLayer::Undo()
{
    if (m_pSpread == nullptr || !m_target)
        return;
    // Newest first: if layers at 1 and 2 were deleted in that order, both removals carry index 1,
    // and inserting the second at 1 and then the first at 1 restores the order.
    for (const Removal& removal : m_removals)
        m_pSpread->InsertLayer(removal.index, removal.layer.Get());
    // Every object back to its layer, in the order it was taken (bottom first).
    for (const Move& move : m_moves) {
        m_target->Remove(move.object.Get());
        move.from->Add(move.object.Get());
    }
    Finish();
}

void CCmdMergeLayer::Redo() { Perform(false); }
