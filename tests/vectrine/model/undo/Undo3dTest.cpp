/*
 * Exercises the undo record of a 3-D rotation container in a document with one spread. A record is
 * filled before the container changes, then either given to the document's command stack or
 * performed by hand. Performing it exchanges the stored angles and perspective with the
 * container's present ones and hands back a record for the opposite direction. The second test
 * also follows reference counts, since a record may be the last holder of its container.
 */
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/selection/Selection.h"
#include "model/undo/Undo3d.h"
#include "model/undo/UndoDoc.h"

#include <Common/CmdStack.h>

#include <memory>

namespace {

class Undo3dTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        m_doc = std::make_unique<CVectrineDoc>();
        m_doc->InsertSpread(0, new CSpread);
    }
    void TearDown() override
    {
        m_doc.reset();
        CoreTest::TearDown();
    }

    std::unique_ptr<CVectrineDoc> m_doc;
};

Kernel::CPtr<CRotate3dDo> Turned(double x, double y, double z, double perspective)
{
    Kernel::CPtr<CRotate3dDo> turned = new CRotate3dDo;
    turned->Add(ObjectsTest::MakeRect(CRect(0, 0, 1000, 1000)).Get());
    turned->OnChildrenChanged();
    turned->SetAngles(x, y, z);
    turned->SetPerspective(perspective);
    return turned;
}

} // namespace

TEST_F(Undo3dTest, UndoAndRedoSwapTheAnglesAndPerspective)
{
    Kernel::CPtr<CRotate3dDo> turned = Turned(10, 20, 30, 0.5);
    m_doc->GetSpread(0)->AddObject(turned.Get());
    auto* record = new CUndo3d(m_doc.get(), 0);
    record->Add(ObjectsTest::MakeRect(CRect(0, 0, 10, 10)).Get());
    EXPECT_EQ(record->GetObject(), nullptr) << "only perspective containers are recorded";
    // Add stores the container's state at this moment, 10, 20, 30 and 0.5, so it has to come
    // before the setters below.
    record->Add(turned.Get());
    turned->SetAngles(40, 50, 60);
    turned->SetPerspective(0.9);
    const CString description(L"3-D Rotate");
    UndoDoc::AddUndoEvent(m_doc.get(), record, &description);

    auto state = [&] {
        const CRotationVector a = turned->GetAngles();
        return std::vector<double> { a.x, a.y, a.z, turned->GetPerspective() };
    };
    ASSERT_TRUE(m_doc->GetCmdStack().Undo());
    EXPECT_EQ(state(), (std::vector<double> { 10, 20, 30, 0.5 }));
    ASSERT_TRUE(m_doc->GetCmdStack().Redo());
    EXPECT_EQ(state(), (std::vector<double> { 40, 50, 60, 0.9 }));
}

TEST_F(Undo3dTest, TheRecordKeepsItsContainerAliveAfterTheDocumentDropsIt)
{
    auto* pTurned = new CRotate3dDo;
    Kernel::CPtr<CRotate3dDo> held = pTurned;
    m_doc->GetSpread(0)->AddObject(pTurned);
    std::unique_ptr<CUndo3d> record(new CUndo3d(m_doc.get(), 0));
    record->Add(pTurned);
    pTurned->SetAngles(5, 5, 5);
    // The layer and held give up their references here, which leaves the record's as the only one;
    // pTurned stays usable just because of it.
    m_doc->GetSpread(0)->GetCurrentLayer()->Remove(pTurned);
    held = nullptr;
    EXPECT_EQ(record->GetObject()->GetRefCount(), 1) << "the record's own reference";
    // Undo puts back the angle 0 that the new container started with and returns a second record
    // holding the 5 it replaced, which the caller must delete.
    std::unique_ptr<CUndoEvent> redo(record->Undo());
    EXPECT_EQ(record->GetObject()->GetAngles().x, 0);
    auto* pRedo = dynamic_cast<CUndo3d*>(redo.get());
    ASSERT_NE(pRedo, nullptr);
    EXPECT_EQ(pRedo->GetAngles().x, 5);

    // Made from the selection, the record takes its document and spread.
    CSelection& selection = *UndoDoc::GetSelection(m_doc.get());
    CUndo3d fromSelection(selection);
    EXPECT_EQ(fromSelection.GetDocument(), m_doc.get());
    EXPECT_EQ(fromSelection.GetObject(), nullptr);
}
