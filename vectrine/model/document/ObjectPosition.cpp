/*
 * Records where objects sit in their layers and puts them back after a removal.
 * CaptureSelectionPositions looks up a whole selection while it is still in place;
 * RestorePositions reduces the records to plain layer places, which RestoreLayerPlaces groups by
 * layer and inserts by ascending index. RestoreTransforms works apart from this, on the transform
 * and transparency held in the same records.
 */
#include "model/document/ObjectPosition.h"

#include "model/document/Spread.h"
#include "model/objects/FilledDo.h"
#include "model/objects/SharedAttribute.h"
#include "model/selection/Selection.h"

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/transparency/TransparencyNone.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using PlainTransparency = CSharedAttribute<QuarnGDI::CFill, QuarnGDI::CTransparencyNone>;

} // namespace

CObjectPosition::CObjectPosition(const Q2DLtBase& transform, const CSpread& spread, CBaseDo* pObject)
    : m_pObject(pObject), m_transform(transform)
{
    if (!pObject)
        return;
    // The lookup fills m_nIndex as well as returning the layer, so the object must still be in its
    // layer here.
    m_pLayer = spread.FindLayerOfObject(pObject, m_nIndex);
    KeepTransparency(pObject);
}

// The record gets a default Q2DLtGeneral, not the object's own transform, so it serves Restore and
// not RestoreTransforms.
CObjectPosition::CObjectPosition(const CSpread& spread, CBaseDo* pObject)
    : CObjectPosition(Q2DLtGeneral(), spread, pObject)
{
}

CObjectPosition::CObjectPosition(CBaseDo* pObject, CLayer* pLayer, int index)
    : m_pObject(pObject), m_pLayer(pLayer), m_nIndex(pLayer != nullptr ? index : -1)
{
    KeepTransparency(pObject);
}

// Defined here, where Fill.h makes CFill complete, because the unique_ptr member has to delete
// one.
CObjectPosition::~CObjectPosition() = default;

void CObjectPosition::KeepTransparency(CBaseDo* pObject)
{
    const auto* pFilled = dynamic_cast<const CFilledDo*>(pObject);
    if (pFilled == nullptr)
        return;
    const QuarnGDI::CFill& transparency = pFilled->GetTransparency();
    // Compared by address: a fill that merely equals the shared one is still cloned.
    m_bPlainTransparency = &transparency == &PlainTransparency::Shared();
    if (!m_bPlainTransparency)
        m_pTransparency.reset(transparency.Clone());
}

const QuarnGDI::CFill* CObjectPosition::GetTransparency() const
{
    if (m_bPlainTransparency)
        return &PlainTransparency::Shared();
    return m_pTransparency.get();
}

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
    // The places run parallel to the objects, so i counts null objects too.
    for (size_t i = 0; i < objects.size(); ++i)
        if (CBaseDo* pObject = objects[i].Get())
            positions.emplace_back(new CObjectPosition(pObject, places[i].pLayer, places[i].index));
}

void RestorePositions(const CObjectPositions& positions)
{
    std::vector<CLayerPlace> places;
    places.reserve(positions.size());
    for (const Kernel::CPtr<CObjectPosition>& position : positions)
        if (position)
            places.push_back({ position->GetLayer(), position->GetIndex(), position->GetSavedObject() });
    RestoreLayerPlaces(places);
}

void RestoreLayerPlaces(const std::vector<CLayerPlace>& places)
{
    // Each layer's places in the order given, layers in the order first
    // met (a layer's merge does not move another's objects); each sorted
    // by index where it is not already.
    std::vector<std::pair<CLayer*, std::vector<std::pair<int, CBaseDoPtr>>>> byLayer;
    size_t current = 0;
    for (const CLayerPlace& place : places) {
        if (place.pLayer == nullptr || place.pObject == nullptr)
            continue;
        if (byLayer.empty() || byLayer[current].first != place.pLayer) {
            // Search again from the first layer. For layers A, A, B, A the second A skips this, B
            // is appended at 1 and the last A is found at 0.
            current = 0;
            while (current < byLayer.size() && byLayer[current].first != place.pLayer)
                ++current;
            if (current == byLayer.size()) {
                byLayer.emplace_back(place.pLayer, std::vector<std::pair<int, CBaseDoPtr>>());
                if (current == 0)
                    byLayer.back().second.reserve(places.size());
            }
        }
        byLayer[current].second.emplace_back(place.index, place.pObject);
    }
    for (auto& [pLayer, placed] : byLayer) {
        // Ascending order matters because an insert shifts what follows it: of objects taken from
        // 2 and 5, the one put back at 5 first would end at 6 once the other went in.
        const auto byIndex = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(placed.begin(), placed.end(), byIndex))
            std::stable_sort(placed.begin(), placed.end(), byIndex);
        pLayer->InsertObjects(std::move(placed));
    }
}

void RestoreTransforms(const CObjectPositions& positions)
{
    for (const Kernel::CPtr<CObjectPosition>& position : positions) {
        CBaseDo* pObject = position->GetSavedObject();
        if (!pObject)
            continue;
        pObject->SetTransform(position->GetTransform());
        // Null for an object that is not filled, whose transparency is then left alone.
        if (position->GetTransparency())
            pObject->SetTransparency(*position->GetTransparency());
    }
}
