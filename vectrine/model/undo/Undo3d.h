// The angles, perspective and preset of a perspective container before a
// 3-D rotation. The record holds its own reference to the container, so a
// container deleted in the meantime stays whole until the record goes.
#pragma once

#include "model/base/RotationMatrix.h"
#include "model/undo/UndoEvent.h"

#include <Kernel/Ptr.h>

class CRotate3dDo;

class CUndo3d : public CUndoEvent
{
public:
    CUndo3d(CVectrineDoc* pDoc, int spreadIndex);
    // Takes the document, the spread and the object from the selection.
    explicit CUndo3d(CSelection& selection);
    ~CUndo3d() override;

    CUndoEvent* Undo() override;
    // Records a perspective container and its present settings; a second
    // one replaces the first. Other objects are not recorded.
    void Add(CBaseDo* pObject) override;

    CRotate3dDo* GetObject() const { return m_object.Get(); }
    const CRotationVector& GetAngles() const { return m_angles; }
    double GetPerspective() const { return m_perspective; }

private:
    Kernel::CPtr<CRotate3dDo> m_object;
    CRotationVector m_angles;
    double m_perspective { 0 };
    int m_preset { 0 };
};
