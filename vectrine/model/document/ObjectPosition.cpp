#include "model/document/ObjectPosition.h"

#include "model/document/Spread.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"

#include <QuarnGDI/fills/Fill.h>

#include <algorithm>
#include <functional>
#include <utility>

CObjectPosition::CObjectPosition(const Q2DLtBase& transform, const CSpread& spread, CBaseDo* pObject)
    : m_pObject(pObject), m_transform(transform)
{
    if (!pObject)
        return;
    m_pLayer = spread.FindLayerOfObject(pObject, m_nIndex);
    if (auto* pFilled = dynamic_cast<CFilledDo*>(pObject))
        m_pTransparency.reset(pFilled->GetTransparency().Clone());
}

CObjectPosition::CObjectPosition(const CSpread& spread, CBaseDo* pObject)
    : CObjectPosition(Q2DLtGeneral(), spread, pObject)
{
}

CObjectPosition::CObjectPosition(CBaseDo* pObject, CLayer* pLayer, int index)
    : m_pObject(pObject), m_pLayer(pLayer), m_nIndex(pLayer != nullptr ? index : -1)
{
    if (auto* pFilled = dynamic_cast<CFilledDo*>(pObject))
        m_pTransparency.reset(pFilled->GetTransparency().Clone());
}

CObjectPosition::~CObjectPosition() = default;

void CObjectPosition::Restore()
{
    if (m_pLayer && m_pObject)
        m_pLayer->InsertAt(m_pObject, m_nIndex);
}

void CaptureSelectionPositions(CObjectPositions& positions, const CSpread& spread, CSelection& selection)
{
    const CBaseDoVector& objects = selection.GetObjects();
    const std::vector<CSpread::Place> places = spread.FindPlacesOfObjects(objects);
    positions.reserve(positions.size() + objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        if (CBaseDo* pObject = objects[i].Get())
            positions.emplace_back(new CObjectPosition(pObject, places[i].pLayer, places[i].index));
}

void RestorePositions(const CObjectPositions& positions)
{
    // By layer, each layer's objects by index (equal indices in their order).
    std::vector<const CObjectPosition*> sorted;
    sorted.reserve(positions.size());
    for (const Kernel::CPtr<CObjectPosition>& position : positions)
        if (position && position->GetLayer() != nullptr && position->GetSavedObject() != nullptr)
            sorted.push_back(position.Get());
    std::stable_sort(sorted.begin(), sorted.end(), [](const CObjectPosition* a, const CObjectPosition* b) {
        if (a->GetLayer() != b->GetLayer())
            return std::less<const CLayer*>()(a->GetLayer(), b->GetLayer());
        return a->GetIndex() < b->GetIndex();
    });
    std::vector<std::pair<int, CBaseDoPtr>> placed;
    for (size_t i = 0; i < sorted.size(); ++i) {
        placed.emplace_back(sorted[i]->GetIndex(), CBaseDoPtr(sorted[i]->GetSavedObject()));
        if (i + 1 == sorted.size() || sorted[i + 1]->GetLayer() != sorted[i]->GetLayer()) {
            sorted[i]->GetLayer()->InsertObjects(placed);
            placed.clear();
        }
    }
}

void RestoreTransforms(const CObjectPositions& positions)
{
    for (const Kernel::CPtr<CObjectPosition>& position : positions) {
        CBaseDo* pObject = position->GetSavedObject();
        if (!pObject)
            continue;
        pObject->SetTransform(position->GetTransform());
        if (position->GetTransparency())
            pObject->SetTransparency(*position->GetTransparency());
    }
}
