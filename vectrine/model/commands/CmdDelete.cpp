#include "model/commands/CmdDelete.h"

#include "Vectrine/CommandsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/ObjectPosition.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/GroupDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/selection/Selection.h"

#include <Common/ResString.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>

IMPLEMENT_DYNAMIC(CCmdDelete, CCmdSelection)

CCmdDelete::~CCmdDelete() = default;

CString CCmdDelete::GetDescription(int maxLength) const { return Shorten(QCResString(IDS_CMD_CLEAR), maxLength); }

namespace {

// Whether the places are in the order a sort by stacking gives: by layer,
// then by index there, objects in no layer of the spread last.
bool InStackingOrder(const std::vector<CSpread::Place>& places)
{
    const auto key = [](const CSpread::Place& place) {
        return place.layer >= 0 && place.index >= 0 ? std::make_pair(place.layer, place.index)
                                                    : std::make_pair(INT_MAX, INT_MAX);
    };
    for (size_t i = 1; i < places.size(); ++i)
        if (key(places[i]) < key(places[i - 1]))
            return false;
    return true;
}

// Whether each object is still where its place says.
bool PlacesHold(const std::vector<CSpread::Place>& places, const CBaseDoVector& objects)
{
    if (places.size() != objects.size())
        return false;
    for (size_t i = 0; i < places.size(); ++i) {
        const CSpread::Place& place = places[i];
        const CBaseDo* pObject = objects[i].Get();
        if (place.pLayer != nullptr ? place.pLayer->GetItem(place.index) != pObject
                                    : pObject != nullptr && dynamic_cast<CLayer*>(pObject->GetParent()) != nullptr)
            return false;
    }
    return true;
}

} // namespace

void CCmdDelete::Do(CSelection& selection)
{
    CSpread* pSpread = selection.GetSpread();
    CVectrineDoc* pDoc = selection.GetDocument();
    if (pSpread == nullptr)
        return;
    // The places are found once; a selection in stacking order already (a
    // select all) is not sorted again.
    std::vector<CSpread::Place> places = pSpread->FindPlacesOfObjects(selection.GetObjects());
    if (InStackingOrder(places)) {
        selection.ClearSelectedNodes();
    } else {
        selection.Sort(CSelection::SortStacking);
        places = pSpread->FindPlacesOfObjects(selection.GetObjects());
    }
    Forget();
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::ObjectsRemoving, &selection);
    // What heard of the removal may have changed the stack (a text tool
    // ending its edit): the places are found again when one no longer holds.
    const CBaseDoVector& objects = selection.GetObjects();
    if (!PlacesHold(places, objects))
        places = pSpread->FindPlacesOfObjects(objects);

    m_objects.reserve(objects.size());
    m_inLayers.reserve(objects.size());
    bool giveBack = true;
    for (size_t i = 0; i < objects.size(); ++i) {
        CBaseDo* pObject = objects[i].Get();
        if (pObject == nullptr)
            continue;
        m_objects.emplace_back(pObject);
        if (giveBack && pObject->GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CConnectorDo)))
            giveBack = false;
        if (CLayer* pLayer = places[i].pLayer) {
            m_inLayers.push_back({ pLayer, places[i].index, pObject });
            if (m_layers.empty() || m_layers.back().Get() != pLayer) {
                auto held = std::find_if(m_layers.begin(), m_layers.end(),
                                         [&](const Kernel::CPtr<CLayer>& layer) { return layer.Get() == pLayer; });
                if (held == m_layers.end())
                    m_layers.emplace_back(pLayer);
                else
                    std::iter_swap(held, m_layers.end() - 1);
            }
        } else if (auto* pGroup = dynamic_cast<CGroupDo*>(pObject->GetOutermostContainer(false))) {
            m_inGroups.push_back({ CBaseDoPtr(pGroup), pGroup->GetContainer()->IndexOf(pObject), pObject });
        }
    }
    m_bGiveBack = giveBack && m_inGroups.empty() && m_objects.size() == objects.size();
    if (m_bGiveBack) {
        m_boxes = selection.GetBoxes();
        m_summaries = selection.GetSummaries();
    }
    // Objects in groups leave their groups one by one; those of the layers
    // leave them together, one pass over each layer.
    for (const InGroup& entry : m_inGroups)
        entry.group->GetContainer()->Remove(entry.pObject);
    pSpread->RemoveAtPlaces(places);
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::ObjectsDeleted, &selection);
}

void CCmdDelete::UndoOn(CSelection& selection)
{
    CVectrineDoc* pDoc = selection.GetDocument();
    const int spread = selection.GetSpreadIndex();
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::BeginChange);
    selection.RemoveAll();
    // Each group's objects go back lowest index first, so that each lands
    // at its own index again; each layer's in one merge.
    std::stable_sort(m_inGroups.begin(), m_inGroups.end(), [](const InGroup& a, const InGroup& b) {
        if (a.group != b.group)
            return std::less<const CBaseDo*>()(a.group.Get(), b.group.Get());
        return a.index < b.index;
    });
    for (const InGroup& entry : m_inGroups) {
        CDoContainer* pList = entry.group->GetContainer();
        pList->InsertAt(CBaseDoPtr(entry.pObject), entry.index >= 0 ? entry.index : pList->GetCount());
    }
    RestoreLayerPlaces(m_inLayers);
    selection.SetObjects(m_objects, spread);
    if (m_bGiveBack) {
        selection.RestoreBoxes(m_boxes);
        if (m_summaries.known)
            selection.RestoreSummaries(m_summaries);
    }
    if (pDoc != nullptr) {
        pDoc->BroadcastHint(DocHint::ObjectsAdded, &selection);
        pDoc->BroadcastHint(DocHint::EndChange);
    }
    Forget();
}

void CCmdDelete::Forget()
{
    m_bGiveBack = false;
    m_boxes = CSelection::Boxes();
    m_summaries = CSelection::Summaries();
    m_objects.clear();
    m_inLayers.clear();
    m_inGroups.clear();
    m_layers.clear();
}
