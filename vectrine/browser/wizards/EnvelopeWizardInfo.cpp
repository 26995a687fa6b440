/*
 * Decides at the start whether there is a selection to envelope, and finds the selected envelope
 * afresh at each call.
 */
#include "browser/wizards/EnvelopeWizardInfo.h"

#include "model/objects/containers/EnvelopeDo.h"
#include "model/selection/Selection.h"

CEnvelopeWizardInfo::CEnvelopeWizardInfo(CSelection* pSelection)
    : m_pSelection(pSelection), m_useSelection(pSelection != nullptr && pSelection->GetCount() > 0 ? 1 : 0)
{
}

CEnvelopeDo* CEnvelopeWizardInfo::GetSelectedEnvelope() const
{
    // Two or more selected objects give null, even when all are envelopes.
    if (m_pSelection == nullptr || m_pSelection->GetCount() != 1)
        return nullptr;
    return dynamic_cast<CEnvelopeDo*>(m_pSelection->GetItem(0));
}
