/*
 * Ties the node editing of a single selected envelope object to the document's change hints. A
 * deletion sends the node tool command, while the end of an edit copies a user-defined envelope
 * into the shared default styles. Either way the hint then goes on to the curve node tool's own
 * update.
 */
#include "tools/effects/EnvelopeMt.h"

#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/ToolsRes.h"
#include "model/document/DocHint.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <Q2DEnvelope.h>
#include <Q2DEnvelopeStyles.h>

IMPLEMENT_DYNCREATE(CEnvelopeMt, CBaseMt)

namespace {

CEnvelopeDo* SingleEnvelope(CSelection* pSelection)
{
    return pSelection != nullptr && pSelection->GetCount() == 1 ? dynamic_cast<CEnvelopeDo*>(pSelection->GetItem(0))
                                                                  : nullptr;
}

} // namespace

bool CEnvelopeMt::CanEdit(CSelection& selection) { return SingleEnvelope(&selection) != nullptr; }

void CEnvelopeMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    if ((hint & DocHint::ObjectsDeleted) != 0) {
        // The node tool that fits what is selected now takes over.
        SendCommand(ID_TOOL_NODE);
    } else if ((hint & DocHint::EndEdit) != 0) {
        CEnvelopeDo* pEnvelope = SingleEnvelope(m_pView != nullptr ? m_pView->GetSelection() : nullptr);
        // Edits that leave the object on another style index do not touch the stored custom
        // preset. HasInverse is asked first because GetInverse is used below.
        if (pEnvelope != nullptr && pEnvelope->GetStyleIndex() == Q2DEnvelopeStyles::UserDefined &&
            pEnvelope->GetEnvelopeTransform().HasInverse()) {
            // The custom preset is the shape free of the object's own transform.
            Kernel::CPtr<Q2DEnvelope> custom(new Q2DEnvelope(pEnvelope->GetEnvelope()));
            // Transforms the copy, so the object's own envelope stays as it is.
            custom->Transform(pEnvelope->GetEnvelopeTransform().GetInverse());
            Q2DGetDefaultEnvelopeStyles().SetAt(Q2DEnvelopeStyles::UserDefined, custom.Get());
        }
    }
    CCurveNodeMt::OnDocumentUpdate(pView, pSender, hint, pHint);
}

void CEnvelopeMt::FillContextToolbarIds()
{
    // Starts from an empty list, so repeated calls do not pile up ids.
    ResetContextToolbarIds();
    for (UINT id : std::initializer_list<UINT> { ID_ENVELOPE_REMOVE, 0u, ID_ENVELOPE_PRESETS, 0u, 1199u, 183u, 0u, 184u,
                                                 0u, 32890u, 0u, 32896u, 32893u, 32894u, 32895u, 1606u })
        AddContextToolbarId(id);
}
