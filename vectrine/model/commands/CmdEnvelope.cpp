/*
 * Wraps selected objects in an envelope container, takes such a container apart, or changes an
 * envelope's style, depending on the mode. The first successful run of the two structural modes
 * builds the result and records the places of the loose objects and of the container. Later undos
 * and redos only swap these two recorded arrangements through PutBackLoose and PutBackContainer.
 * Changes of structure pass through ChangeStructure, which tells the document about them, while a
 * style change works directly on the envelope it found.
 */
#include "model/commands/CmdEnvelope.h"

#include "Vectrine/CommandsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/selection/Selection.h"

#include <Common/ResString.h>
#include <Q2DEnvelopeStyles.h>

IMPLEMENT_DYNAMIC(CCmdEnvelope, CCmdSelection)

namespace {

// Whether the object lies directly on a layer of the spread.
bool OnLayer(const CSpread* pSpread, const CBaseDo* pObject)
{
    int index = -1;
    return pSpread != nullptr && pSpread->FindLayerOfObject(pObject, index) != nullptr;
}

} // namespace

CCmdEnvelope::CCmdEnvelope(int mode, int styleIndex) : m_mode(mode), m_newIndex(styleIndex) {}

CCmdEnvelope::~CCmdEnvelope() = default;

CString CCmdEnvelope::GetDescription(int maxLength) const
{
    return Shorten(QCResString(m_mode == Remove ? IDS_CMD_REMOVE_ENVELOPE : IDS_CMD_ENVELOPE), maxLength);
}

QCCmd* CCmdEnvelope::Clone() const
{
    // The clone starts without recorded places or a found envelope, so its first run works on
    // whatever selection it is given.
    auto* pClone = new CCmdEnvelope(m_mode, m_newIndex);
    CopySettingsTo(*pClone);
    return pClone;
}

void CCmdEnvelope::CopySettingsTo(CCmdEnvelope& clone) const
{
    // A container belongs to the document it was used in: a repeat makes
    // its own.
    clone.m_formerIndex = m_formerIndex;
}

bool CCmdEnvelope::StyleExists() const { return Q2DGetDefaultEnvelopeStyles().GetAt(m_newIndex) != nullptr; }

CBaseDoPtr CCmdEnvelope::NewContainer() const
{
    Kernel::CPtr<CEnvelopeDo> envelope(new CEnvelopeDo);
    if (const Q2DEnvelope* pStyle = Q2DGetDefaultEnvelopeStyles().GetAt(m_newIndex)) {
        envelope->SetEnvelope(*pStyle);
        envelope->SetStyleIndex(m_newIndex);
    }
    // The result takes its own hold on the envelope before the local pointer lets go.
    return envelope.Get();
}

// An envelope is its own answer; otherwise the object's child list is asked for its first
// envelope, and null means there is nothing to restyle.
CBaseDo* CCmdEnvelope::FindStyled(CBaseDo* pObject) const
{
    if (pObject == nullptr)
        return nullptr;
    if (dynamic_cast<CEnvelopeDo*>(pObject) != nullptr)
        return pObject;
    CDoContainer* pChildren = pObject->GetContainer();
    return pChildren != nullptr ? pChildren->FindFirstOfClass(RUNTIME_CLASS(CEnvelopeDo)) : nullptr;
}

void CCmdEnvelope::SetStyle(CBaseDo* pStyled)
{
    auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(pStyled);
    const Q2DEnvelope* pStyle = Q2DGetDefaultEnvelopeStyles().GetAt(m_newIndex);
    if (pEnvelope == nullptr || pStyle == nullptr)
        return;
    // Index and envelope are saved together before either is overwritten, because RestoreStyle
    // needs both. If the style is missing, the method has already returned and nothing is saved.
    m_formerIndex = pEnvelope->GetStyleIndex();
    m_formerEnvelope = new Q2DEnvelope(pEnvelope->GetEnvelope());
    pEnvelope->SetEnvelope(*pStyle);
    pEnvelope->SetStyleIndex(m_newIndex);
}

void CCmdEnvelope::RestoreStyle(CBaseDo* pStyled)
{
    auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(pStyled);
    if (pEnvelope != nullptr && m_formerEnvelope)
        pEnvelope->RestoreEnvelope(*m_formerEnvelope, m_formerIndex);
}

bool CCmdEnvelope::CanDoOn(const CSelection& selection) const
{
    const int count = selection.GetCount();
    switch (m_mode) {
    case Apply: {
        if (count == 0 || !StyleExists())
            return false;
        // A throwaway container is made just to ask what it would accept. One fitting object is
        // enough here; ApplyContainer drops the others from the selection.
        CBaseDoPtr container = NewContainer();
        CDoContainer* pChildren = container->GetContainer();
        for (int i = 0; pChildren != nullptr && i < count; ++i) {
            CBaseDo* pObject = selection.GetItem(i);
            if (OnLayer(selection.GetSpread(), pObject) && pChildren->CanAccept(pObject))
                return true;
        }
        return false;
    }
    case Remove:
        return count == 1 && selection.GetItem(0)->GetContainer() != nullptr &&
               OnLayer(selection.GetSpread(), selection.GetItem(0));
    case ChangeStyle: return count == 1 && StyleExists() && FindStyled(selection.GetItem(0)) != nullptr;
    default: return false;
    }
}

void CCmdEnvelope::Do(CSelection& selection)
{
    switch (m_mode) {
    case Apply:
        // Once the first run has succeeded, a redo puts back the very objects it made, so places
        // recorded by later commands still refer to them.
        if (m_done)
            PutBackContainer(selection, m_loose, m_containerPlace);
        else
            ApplyContainer(selection);
        break;
    case Remove:
        // The mirror image of Apply: redoing a removal brings the loose copies back, and undoing
        // it brings the container back.
        if (m_done)
            PutBackLoose(selection, m_loose, m_containerPlace);
        else
            RemoveContainer(selection);
        break;
    case ChangeStyle:
        // The envelope is looked up once and kept, so undo and redo reach the same object whatever
        // is selected by then.
        if (!m_styled && selection.GetCount() == 1)
            m_styled = FindStyled(selection.GetItem(0));
        if (m_styled)
            SetStyle(m_styled.Get());
        break;
    default: break;
    }
}

void CCmdEnvelope::UndoOn(CSelection& selection)
{
    // A structural run that was refused left no places to go back to. A style change does not use
    // m_done and is guarded by m_styled instead.
    if (!m_done && m_mode != ChangeStyle)
        return;
    switch (m_mode) {
    case Apply: PutBackLoose(selection, m_loose, m_containerPlace); break;
    case Remove: PutBackContainer(selection, m_loose, m_containerPlace); break;
    case ChangeStyle:
        if (m_styled)
            RestoreStyle(m_styled.Get());
        break;
    default: break;
    }
}

// Runs the change between the document's hints. The selection must still list the outgoing objects
// on entry, and the change must leave the incoming ones in it, since both hints pass the selection
// along. Without a spread the change is not run and false is returned, which keeps m_done unset;
// without a document it runs with no hints.
bool CCmdEnvelope::ChangeStructure(CSelection& selection, const std::function<void(CSpread&, int)>& change)
{
    CSpread* pSpread = selection.GetSpread();
    CVectrineDoc* pDoc = selection.GetDocument();
    if (pSpread == nullptr)
        return false;
    const int spread = selection.GetSpreadIndex();
    if (pDoc != nullptr) {
        pDoc->BroadcastHint(DocHint::BeginChange);
        pDoc->BroadcastHint(DocHint::ObjectsDeleted, &selection);
    }
    change(*pSpread, spread);
    if (pDoc != nullptr) {
        pDoc->BroadcastHint(DocHint::ObjectsAdded, &selection);
        pDoc->BroadcastHint(DocHint::EndChange);
    }
    return true;
}

void CCmdEnvelope::ApplyContainer(CSelection& selection)
{
    if (!CanDoOn(selection))
        return;
    CBaseDoPtr container = m_container ? m_container : NewContainer();
    CDoContainer* pChildren = container->GetContainer();
    m_done = ChangeStructure(selection, [&](CSpread& spread, int index) {
        // Only objects lying on a layer are wrapped: those inside other
        // containers could not be put back.
        for (int i = selection.GetCount() - 1; i >= 0; --i) {
            CBaseDo* pObject = selection.GetItem(i);
            if (!OnLayer(&spread, pObject) || !pChildren->CanAccept(pObject))
                selection.RemoveAt(i);
        }
        // Sorted before the capture and the copying, so that the copies enter the container in the
        // objects' stacking order.
        selection.Sort(CSelection::SortStacking);
        m_loose.clear();
        // Must precede the removals below, as the objects have places to record only while they
        // lie on their layers.
        CaptureSelectionPositions(m_loose, spread, selection);
        // The container takes copies, so that the objects themselves come
        // back unchanged when the wrap is undone.
        for (int i = 0; i < selection.GetCount(); ++i) {
            CBaseDo* pObject = selection.GetItem(i);
            CBaseDoPtr copy(pObject->Clone());
            spread.RemoveObject(pObject);
            pChildren->Add(copy.Get());
        }
        pChildren->OnChildrenChanged();
        spread.AddObject(container.Get());
        // Recorded once the container is on the spread and the loose objects are gone, the state
        // PutBackContainer recreates before restoring it.
        m_containerPlace = new CObjectPosition(spread, container.Get());
        m_container = container;
        selection.SetSingle(container.Get(), index);
    });
}

void CCmdEnvelope::RemoveContainer(CSelection& selection)
{
    if (!CanDoOn(selection))
        return;
    // Holds the container while it is taken off the spread and out of the selection.
    CBaseDoPtr container = selection.GetItem(0);
    CDoContainer* pChildren = container->GetContainer();
    m_done = ChangeStructure(selection, [&](CSpread& spread, int index) {
        m_container = container;
        // Taken before the removal, while the container still has a place.
        m_containerPlace = new CObjectPosition(spread, container.Get());
        spread.RemoveObject(container.Get());
        selection.RemoveAll();
        // The container keeps its children, so that an undo puts it back as
        // it was; the layer gets copies in page coordinates, in their
        // stacking order.
        for (int i = 0; i < pChildren->GetCount(); ++i) {
            CBaseDoPtr copy(pChildren->GetAt(i)->Clone());
            // Called on the copy, which is not in the list; the child itself stays as it was.
            pChildren->OnRemoved(copy.Get());
            spread.AddObject(copy.Get());
            selection.Add(copy.Get(), index);
        }
        m_loose.clear();
        // The copies are recorded where they now lie, with the container already gone, so that a
        // redo can restore them.
        CaptureSelectionPositions(m_loose, spread, selection);
    });
}

void CCmdEnvelope::PutBackLoose(CSelection& selection, const CObjectPositions& loose,
                                const Kernel::CPtr<CObjectPosition>& container)
{
    if (!container)
        return;
    ChangeStructure(selection, [&](CSpread& spread, int index) {
        // The container goes first because the loose places were recorded without it. With X and Y
        // left on a layer, A returns to index 1 and B to index 2, giving X, A, B, Y; a container
        // still lying among them would shift these.
        spread.RemoveObject(container->GetSavedObject());
        selection.RemoveAll();
        // The positions run back to front, so each index is right when reached.
        for (const Kernel::CPtr<CObjectPosition>& position : loose) {
            position->Restore();
            selection.Add(position->GetSavedObject(), index);
        }
    });
}

void CCmdEnvelope::PutBackContainer(CSelection& selection, const CObjectPositions& loose,
                                    const Kernel::CPtr<CObjectPosition>& container)
{
    if (!container)
        return;
    ChangeStructure(selection, [&](CSpread& spread, int index) {
        // The reverse order of PutBackLoose: the container's place was recorded with the loose
        // objects absent, so they leave before it is restored.
        for (const Kernel::CPtr<CObjectPosition>& position : loose)
            spread.RemoveObject(position->GetSavedObject());
        container->Restore();
        selection.SetSingle(container->GetSavedObject(), index);
    });
}
