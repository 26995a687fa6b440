#include "model/undo/UndoOrder.h"

#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoDoc.h"

#include <algorithm>
#include <numeric>

CUndoOrder::CUndoOrder(CSelection& selection, int targetSpread)
    : CUndoEvent(selection.GetDocument(), selection.GetSpreadIndex()), m_nTargetSpread(targetSpread)
{
    AddSelection(selection);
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
    for (size_t i = 0; i < m_objects.size(); ++i) {
        int index = -1;
        if (!pTarget || !m_layers[i] || !pTarget->FindLayerOfObject(m_objects[i].Get(), index))
            continue;
        pTarget->RemoveObject(m_objects[i].Get());
        moved.push_back(i);
    }
    // From the lowest recorded index up, so that each lands on its own place
    // whatever order the objects were recorded in.
    std::stable_sort(moved.begin(), moved.end(),
                     [this](size_t a, size_t b) { return m_indices[int(a)] < m_indices[int(b)]; });
    for (size_t i : moved)
        m_layers[i]->InsertAt(m_objects[i], m_indices[int(i)]);

    pSelection->SetSpread(m_nSpread);
    pSelection->SetDirty();
    Broadcast(DocHint::EndEdit, pSelection);
    Broadcast(DocHint::EndChange);
    m_objects.clear();
    m_layers.clear();
    m_indices.SetSize(0);
    return pRedo;
}
