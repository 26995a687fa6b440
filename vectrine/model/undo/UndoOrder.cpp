#include "model/undo/UndoOrder.h"

#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoDoc.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>

CUndoOrder::CUndoOrder(CSelection& selection, int targetSpread)
    : CUndoEvent(selection.GetDocument(), selection.GetSpreadIndex()), m_nTargetSpread(targetSpread)
{
    CSpread* pSpread = GetSpread();
    if (!pSpread)
        return;
    // Every object's place found in one pass over the layers.
    const CBaseDoVector& objects = selection.GetObjects();
    const std::vector<CSpread::Place> places = pSpread->FindPlacesOfObjects(objects);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i])
            continue;
        m_objects.push_back(objects[i]);
        m_layers.emplace_back(places[i].pLayer);
        m_indices.Add(places[i].index);
    }
}

CUndoOrder::~CUndoOrder() = default;

void CUndoOrder::Add(CBaseDo* pObject)
{
    CSpread* pSpread = GetSpread();
    if (!pSpread || !pObject)
        return;
    int index = -1;
    CLayer* pLayer = pSpread->FindLayerOfObject(pObject, index);
    m_objects.emplace_back(pObject);
    m_layers.emplace_back(pLayer);
    m_indices.Add(index);
}

CUndoEvent* CUndoOrder::Undo()
{
    Broadcast(DocHint::BeginChange);
    CSelection local(m_pDoc);
    CSelection* pSelection = UndoDoc::GetSelection(m_pDoc);
    if (!pSelection)
        pSelection = &local;
    pSelection->SetSpread(m_nTargetSpread);
    pSelection->SetObjects(m_objects);
    pSelection->Sort();
    Broadcast(DocHint::BeginEdit, pSelection);
    auto* pRedo = new CUndoOrder(*pSelection, m_nSpread);

    // Only objects that stand in a layer of the target spread are moved: one
    // taken off nowhere must not be put into a second list.
    CSpread* pTarget = m_pDoc ? m_pDoc->GetSpread(m_nTargetSpread) : nullptr;
    std::vector<size_t> moved;
    CBaseDoVector taken;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (!pTarget || !m_layers[i] || !pTarget->GetLayerOfObject(m_objects[i].Get()))
            continue;
        taken.push_back(m_objects[i]);
        moved.push_back(i);
    }
    if (pTarget)
        pTarget->RemoveObjects(taken);
    // From the lowest recorded index up, so that each lands on its own place
    // whatever order the objects were recorded in.
    std::stable_sort(moved.begin(), moved.end(),
                     [this](size_t a, size_t b) { return m_indices[int(a)] < m_indices[int(b)]; });
    // Each layer takes its objects back in one merge.
    std::stable_sort(moved.begin(), moved.end(), [this](size_t a, size_t b) {
        return std::less<const CLayer*>()(m_layers[a].Get(), m_layers[b].Get());
    });
    std::vector<std::pair<int, CBaseDoPtr>> placed;
    for (size_t k = 0; k < moved.size(); ++k) {
        const size_t i = moved[k];
        placed.emplace_back(m_indices[int(i)], m_objects[i]);
        if (k + 1 == moved.size() || m_layers[moved[k + 1]] != m_layers[i]) {
            m_layers[i]->InsertObjects(placed);
            placed.clear();
        }
    }

    pSelection->SetSpread(m_nSpread);
    pSelection->SetDirty();
    Broadcast(DocHint::EndEdit, pSelection);
    Broadcast(DocHint::EndChange);
    m_objects.clear();
    m_layers.clear();
    m_indices.SetSize(0);
    return pRedo;
}
