#include "model/undo/UndoRem.h"

#include "model/document/Spread.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"

#include <algorithm>

CUndoRem::CUndoRem(CVectrineDoc* pDoc, int spreadIndex) : CUndoEvent(pDoc, spreadIndex) {}

CUndoRem::CUndoRem(CSelection& selection) : CUndoEvent(selection.GetDocument(), selection.GetSpreadIndex())
{
    // Every object's place found in one pass over the layers.
    if (CSpread* pSpread = GetSpread())
        CaptureSelectionPositions(m_positions, *pSpread, selection);
}

CUndoRem::~CUndoRem() = default;

void CUndoRem::Add(CBaseDo* pObject)
{
    if (CSpread* pSpread = GetSpread(); pSpread && pObject)
        m_positions.emplace_back(new CObjectPosition(*pSpread, pObject));
}

CUndoEvent* CUndoRem::Undo()
{
    // All positions were taken together before the removal, so putting the
    // objects back from the lowest index up gives each its own place again,
    // whatever order they were recorded in.
    CObjectPositions positions = m_positions;
    std::stable_sort(positions.begin(), positions.end(),
                     [](const auto& a, const auto& b) { return a->GetIndex() < b->GetIndex(); });
    CSelection restored(m_pDoc);
    restored.SetSpread(m_nSpread);
    CBaseDoVector objects;
    objects.reserve(positions.size());
    for (const Kernel::CPtr<CObjectPosition>& position : positions)
        // An object that stood in no layer was not removed with the others.
        if (position->GetLayer() && position->GetSavedObject())
            objects.emplace_back(position->GetSavedObject());
    RestorePositions(positions);
    restored.SetObjects(objects, m_nSpread);
    m_positions.clear();
    restored.RecalcBounds();
    // The display bounds take in line widths and arrow heads.
    UndoDoc::InvalidateSpreadRect(m_pDoc, m_nSpread, restored.GetDisplayBounds());
    return new CUndoAdd(restored);
}
