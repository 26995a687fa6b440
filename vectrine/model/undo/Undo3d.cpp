/*
 * Undo swaps states: a new record reads the container's present angles, perspective and preset,
 * then the recorded ones go back inside one command group. Without a recorded container the hints
 * still go out and the record returned is empty.
 */
#include "model/undo/Undo3d.h"

#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/containers/Rotate3dDo.h"

CUndo3d::CUndo3d(CVectrineDoc* pDoc, int spreadIndex) : CUndoEvent(pDoc, spreadIndex) {}

// The null document and -1 are placeholders that AddSelection overwrites before it calls Add.
CUndo3d::CUndo3d(CSelection& selection) : CUndoEvent(nullptr, -1)
{
    AddSelection(selection);
}

CUndo3d::~CUndo3d() = default;

void CUndo3d::Add(CBaseDo* pObject)
{
    // The cast gives null for a null pointer as well as for another kind of object.
    auto* pContainer = dynamic_cast<CRotate3dDo*>(pObject);
    if (pContainer == nullptr)
        return;
    m_object = pContainer;
    m_angles = pContainer->GetAngles();
    m_perspective = pContainer->GetPerspective();
    m_preset = pContainer->GetPreset();
}

CUndoEvent* CUndo3d::Undo()
{
    if (m_pDoc)
        m_pDoc->OpenCmdGroup();
    Broadcast(DocHint::BeginEdit);
    auto* pRedo = new CUndo3d(m_pDoc, m_nSpread);
    if (m_object) {
        // Must come before RestoreState, or the redo record would hold the very values being put
        // back.
        pRedo->Add(m_object.Get());
        // Exactly as recorded, the preset the object used included.
        m_object->RestoreState(m_preset, m_angles, m_perspective);
    }
    Broadcast(DocHint::EndEdit);
    if (m_pDoc)
        m_pDoc->CloseCmdGroup();
    return pRedo;
}
