#include "model/commands/CmdDelete.h"

#include "Vectrine/CommandsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/GroupDo.h"
#include "model/selection/Selection.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdDelete, CCmdSelection)

CCmdDelete::~CCmdDelete() = default;

CString CCmdDelete::GetDescription(int maxLength) const { return Shorten(QCResString(IDS_CMD_CLEAR), maxLength); }

void CCmdDelete::Do(CSelection& selection)
{
    CSpread* pSpread = selection.GetSpread();
    CVectrineDoc* pDoc = selection.GetDocument();
    if (pSpread == nullptr)
        return;
    selection.Sort(CSelection::SortStacking);
    m_positions.clear();
    m_groups.clear();
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::ObjectsRemoving, &selection);
    CaptureSelectionPositions(m_positions, *pSpread, selection);
    // Objects in groups leave their groups one by one; those of the layers
    // leave them together, one pass over each layer.
    CBaseDoVector fromLayers;
    fromLayers.reserve(selection.GetCount());
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        auto* pGroup = dynamic_cast<CGroupDo*>(pObject->GetOutermostContainer(false));
        if (pGroup != nullptr && pObject->GetParent() != nullptr) {
            m_groups.emplace_back(dynamic_cast<CBaseDo*>(pObject->GetParent()));
            pObject->GetParent()->Remove(pObject);
        } else {
            m_groups.emplace_back(nullptr);
            fromLayers.emplace_back(pObject);
        }
    }
    pSpread->RemoveObjects(fromLayers);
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
    CObjectPositions inLayers;
    CBaseDoVector restored;
    restored.reserve(m_positions.size());
    for (size_t i = 0; i < m_positions.size(); ++i) {
        CBaseDo* pObject = m_positions[i]->GetSavedObject();
        if (m_groups[i])
            m_groups[i]->GetContainer()->Add(pObject);
        else
            inLayers.push_back(m_positions[i]);
        restored.emplace_back(pObject);
    }
    RestorePositions(inLayers);
    selection.SetObjects(restored, spread);
    if (pDoc != nullptr) {
        pDoc->BroadcastHint(DocHint::ObjectsAdded, &selection);
        pDoc->BroadcastHint(DocHint::EndChange);
    }
    m_positions.clear();
    m_groups.clear();
}
