#include "model/undo/UndoMove.h"

#include "model/document/DocHint.h"
#include "model/objects/BaseDo.h"
#include "model/objects/connectors/ReconnectionVisitors.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoDoc.h"

#include <Q2DLtGeneral.h>

#include <algorithm>

namespace {

constexpr long long kCopied = -1;
constexpr long long kMoved = -2;
constexpr long long kMovedBack = -3;

bool SameObjects(const CSelection& selection, const CBaseDoVector& objects)
{
    const CBaseDoVector& selected = selection.GetObjects();
    return selected.size() == objects.size() &&
           std::equal(selected.begin(), selected.end(), objects.begin(),
                      [](const CBaseDoPtr& a, const CBaseDoPtr& b) { return a.Get() == b.Get(); });
}

// Gives the object the copy's state, as an edit record does: a container
// keeps its children, and glue noted first is made again after.
void CopyBack(CBaseDo* pObject, CBaseDo* pCopy)
{
    if (pCopy == nullptr)
        return;
    pObject->SetCopyChildren(false);
    CVBuildReconnectionList reconnection;
    reconnection.Build(pObject, pCopy);
    pObject->CopyFrom(*pCopy);
    reconnection.ReconnectFromList(pObject, pCopy);
    pObject->SetCopyChildren(true);
}

// Whether giving an object back its place left every other object
// as it was: moving it or putting back its placement tells no one, and
// neither does putting back a copy of an object with nothing inside it (a
// container's copy glues its members' watchers again).
bool KeepsOthers(const CBaseDo& object, bool copiedBack)
{
    return !copiedBack || object.GetContainer() == nullptr;
}

} // namespace

CUndoMove::CUndoMove(CVectrineDoc* pDoc, int spreadIndex, const CSize& offset)
    : CUndoEvent(pDoc, spreadIndex), m_offset(offset)
{
}

CUndoMove::CUndoMove(CSelection& selection, const CSize& offset)
    : CUndoEvent(selection.GetDocument(), selection.GetSpreadIndex()), m_offset(offset)
{
    const auto count = static_cast<size_t>(selection.GetCount());
    m_objects.reserve(count);
    m_start.reserve(count);
    m_bMoveBack = count >= 2;
    ReservePlacements(count);
    const CSelection::Boxes boxes = selection.GetBoxes();
    selection.Transform(Q2DLtGeneral(1, 0, offset.cx, 0, 1, offset.cy), 0,
                        [this](CBaseDo* pObject) { Record(pObject); });
    FitPlacements();
    // Boxes of every selected object, none left out.
    if (m_objects.size() == count)
        m_boxes = boxes;
}

void CUndoMove::ReservePlacements(size_t count)
{
    // A curve keeps six numbers, a text ten, a group of two sixteen: room
    // for nine each is only address space until written, and the list is
    // never copied as it grows.
    m_placements.reserve(count * 9);
}

void CUndoMove::FitPlacements()
{
    // Objects moved back keep nothing: the room they did not use goes. A
    // list past the largest block the heap gives from its own pages (32 MB)
    // is mapped apart, where room never written takes addresses only:
    // copying what was written costs more than it gives back.
    constexpr size_t kMappedApart = (size_t(32) << 20) / sizeof(double);
    if (m_placements.size() < m_placements.capacity() / 2 && m_placements.capacity() < kMappedApart)
        m_placements.shrink_to_fit();
}

CUndoMove::~CUndoMove() = default;

int CUndoMove::GetMovedBackCount() const
{
    return static_cast<int>(std::count(m_start.begin(), m_start.end(), kMovedBack));
}

void CUndoMove::Record(CBaseDo* pObject, CBaseDoPtr* pHeld)
{
    if (pObject == nullptr)
        return;
    const auto keep = [&] {
        if (pHeld != nullptr)
            m_objects.push_back(std::move(*pHeld));
        else
            m_objects.emplace_back(pObject);
    };
    if (m_bMoveBack && pObject->MovesBackExactly(m_offset)) {
        keep();
        m_start.push_back(kMovedBack);
        return;
    }
    const size_t start = m_placements.size();
    if (pObject->SavePlacement(m_placements)) {
        keep();
        m_start.push_back(static_cast<long long>(start));
        return;
    }
    m_placements.resize(start);
    CBaseDoPtr copy = pObject->Clone();
    if (!copy)
        return;
    keep();
    m_start.push_back(kCopied);
    m_copies.push_back(copy);
}

CUndoEvent* CUndoMove::Undo()
{
    Broadcast(DocHint::BeginChange);
    CSelection local(m_pDoc);
    CSelection* pSelection = UndoDoc::GetSelection(m_pDoc);
    if (!pSelection)
        pSelection = &local;
    // A selection of these objects keeps its boxes until they change; the
    // new ones are united as the objects change.
    const bool same = SameObjects(*pSelection, m_objects);
    const CSelection::Boxes boxes = same ? pSelection->GetBoxes() : CSelection::Boxes();
    // What the selection knows of the objects beside their boxes, a move
    // leaves as it is.
    const CSelection::Summaries summaries = same ? pSelection->GetSummaries() : CSelection::Summaries();
    CSelection::CBoxUnion moved(boxes.known && boxes.lineKnown && m_objects.size() >= 2);
    // The objects get back the state the record's boxes were known for.
    if (m_boxes.known && m_boxes.lineKnown && m_objects.size() >= 2)
        moved.GiveBackLineBox(m_boxes);
    pSelection->SetSpread(m_nSpread);
    pSelection->SetObjects(m_objects);
    pSelection->RestoreBoxes(boxes);
    if (summaries.known)
        pSelection->RestoreSummaries(summaries);
    Broadcast(DocHint::BeginEdit, pSelection);
    auto* pOther = new CUndoMove(m_pDoc, m_nSpread, m_offset);
    pOther->m_bPutBack = !m_bPutBack;
    pOther->m_bMoveBack = m_objects.size() >= 2;
    pOther->m_boxes = boxes;
    // This record is spent once it has run (its caller deletes it): the
    // objects pass to the opposite record as they are reached, rather than
    // being held again by it and let go by this one, each a pass over them.
    if (m_bPutBack) {
        // The redo moves again what was put back and copies back the rest.
        // So do the places, each rewritten as its object is reached.
        pOther->m_objects = std::move(m_objects);
        pOther->m_start = std::move(m_start);
        m_objects.clear();
        m_start.clear();
        const CBaseDoVector& objects = pOther->m_objects;
        auto& start = pOther->m_start;
        const Q2DLtGeneral back(1, 0, -m_offset.cx, 0, 1, -m_offset.cy);
        size_t copy = m_copies.size();
        for (size_t i = objects.size(); i-- > 0;) {
            CBaseDo* pObject = objects[i].Get();
            const long long was = start[i];
            start[i] = kMoved;
            if (was == kMovedBack) {
                pObject->Transform(back);
            } else if (was >= 0) {
                const double* from = m_placements.data() + was;
                pObject->PutBackPlacement(from, m_offset);
            } else {
                start[i] = kCopied;
                pOther->m_copies.emplace_back(pObject->Clone());
                CopyBack(pObject, copy > 0 ? m_copies[--copy].Get() : nullptr);
            }
            moved.Add(*pObject, KeepsOthers(*pObject, start[i] == kCopied));
        }
        // Taken from the last object back: listed again in the objects' order.
        std::reverse(pOther->m_copies.begin(), pOther->m_copies.end());
    } else {
        const Q2DLtGeneral move(1, 0, m_offset.cx, 0, 1, m_offset.cy);
        pOther->m_objects.reserve(m_objects.size());
        pOther->m_start.reserve(m_objects.size());
        pOther->ReservePlacements(m_objects.size());
        size_t copy = 0;
        for (size_t i = 0; i < m_objects.size(); ++i) {
            CBaseDo* pObject = m_objects[i].Get();
            if (m_start[i] == kCopied) {
                pOther->m_objects.push_back(std::move(m_objects[i]));
                pOther->m_start.push_back(kCopied);
                pOther->m_copies.emplace_back(pObject->Clone());
                CopyBack(pObject, copy < m_copies.size() ? m_copies[copy++].Get() : nullptr);
            } else {
                pOther->Record(pObject, &m_objects[i]);
                // As the selection's move: one object's centre is fixed first.
                if (m_objects.size() == 1)
                    pObject->GetRotationCentre();
                pObject->Transform(move);
            }
            moved.Add(*pObject, KeepsOthers(*pObject, m_start[i] == kCopied));
        }
    }
    pOther->FitPlacements();
    moved.Give(*pSelection);
    if (summaries.known)
        pSelection->RestoreSummaries(summaries);
    Broadcast(DocHint::EndEdit, pSelection);
    Broadcast(DocHint::EndChange);
    return pOther;
}
