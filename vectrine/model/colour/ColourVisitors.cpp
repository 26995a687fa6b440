/*
 * Brings the linked colours used by document objects to one method. VisitObject passes the visitor
 * to an object's attributes, and CLinkedColour::Accept recognises a CBaseColourVisitor and calls
 * VisitLinkedColour. One visitor rebases matching colours, the other collects them into the
 * document's table.
 */
#include "model/colour/ColourVisitors.h"

#include "model/colour/ColourTableVn.h"
#include "model/colour/LinkedColour.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"

void CBaseColourVisitor::VisitObject(CBaseDo* pObject)
{
    if (pObject != nullptr)
        pObject->AcceptAttributeVisitor(*this);
}

void CBaseColourVisitor::VisitLinkedColour(CLinkedColour* pColour)
{
    VisitRefColour(pColour);
}

void CVUpdateLinkedColour::VisitObject(CBaseDo* pObject)
{
    // Reset for each object, so that one without a matching colour keeps its caches.
    m_changed = false;
    CBaseColourVisitor::VisitObject(pObject);
    if (m_changed && pObject != nullptr)
        pObject->InvalidateCaches();
}

void CVUpdateLinkedColour::VisitLinkedColour(CLinkedColour* pColour)
{
    // The old colour must not itself be among those visited: rebasing it would change what later
    // colours are compared with.
    if (pColour == nullptr || !pColour->EqualColourValue(m_old))
        return;
    // Only the base changes; the colour keeps its own name and tint.
    pColour->SetBase(m_new.GetBase());
    m_changed = true;
}

CVConvertColourSchemes::CVConvertColourSchemes(CVectrineDoc& doc) : m_doc(doc), m_table(doc.GetColourTable()) {}

CVConvertColourSchemes::~CVConvertColourSchemes()
{
    if (!m_changed)
        return;
    m_doc.OpenCmdGroup();
    m_doc.BroadcastHint(DocHint::ColoursChanged);
    m_doc.BroadcastHint(DocHint::ColourScheme);
    m_doc.CloseCmdGroup();
}

void CVConvertColourSchemes::VisitLinkedColour(CLinkedColour* pColour)
{
    // Names are ignored here, so a colour whose base already stands in the table under another
    // name is not added again.
    if (pColour == nullptr || m_table.Find(*pColour) >= 0)
        return;
    m_table.Add(*pColour);
    m_changed = true;
}
