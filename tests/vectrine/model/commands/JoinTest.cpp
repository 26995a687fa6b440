// Join Add, Subtract and Intersect on a document: the new object, what is
// refused, and one undo step that gives the objects back as they were.
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/commands/CmdJoin.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"

#include <Common/CmdStack.h>
#include <TestSupport/ArchiveBytes.h>

#include <functional>
#include <memory>

using namespace ObjectsTest;

namespace {

// Each test works on one document whose first spread takes the objects. Put adds them, SelectAll
// hands them to the command through the document's selection, and Form takes the bytes to compare
// before and after.
class JoinTest : public CoreTest
{
public:
    void SetUp() override
    {
        CoreTest::SetUp();
        NewDoc();
    }

    void NewDoc()
    {
        m_doc = std::make_unique<CVectrineDoc>();
        // MFC deletes a document with this flag set when it closes. Here the unique_ptr owns it,
        // so the flag must be off or it would be freed twice.
        m_doc->m_bAutoDelete = FALSE;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(720000, 720000));
        m_doc->SetDocModel(model);
    }

    void TearDown() override
    {
        m_doc.reset();
        CoreTest::TearDown();
    }

    CLayer& Layer() { return *m_doc->GetSpread(0)->GetCurrentLayer(); }

    CBaseDo* Put(CPolyCurveDo* object, const wchar_t* name)
    {
        Kernel::CPtr<CPolyCurveDo> held(object);
        object->SetName(name);
        m_doc->GetSpread(0)->AddObject(object);
        return object;
    }

    // Selects the objects of the current layer in index order, so a test has to put its objects on
    // that layer.
    void SelectAll()
    {
        CBaseDoVector all;
        for (int i = 0; i < Layer().GetCount(); ++i)
            all.push_back(Layer().GetAt(i));
        m_doc->GetSelection().SetObjects(all, 0);
    }

    // Compares the spread by its whole archive, so a difference in anything the spread stores
    // counts, not just in a few chosen fields.
    std::vector<BYTE> Form() { return TestSupport::StoreArchive(*m_doc->GetSpread(0)); }

    std::unique_ptr<CVectrineDoc> m_doc;
};

// The squares share the area from 50000 to 100000. Add spans both, 0 to 150000. Subtract takes
// only that corner from the back square, so the L shape left keeps the bounds 0 to 100000.
// Intersect leaves the shared square itself.
TEST_F(JoinTest, OperationsOnTwoOverlappingSquares)
{
    struct Case {
        int operation;
        CRect bounds;
        int curves;
    } cases[] = {
        { CCmdJoin::Add, CRect(0, 0, 150000, 150000), 1 },
        { CCmdJoin::Subtract, CRect(0, 0, 100000, 100000), 1 },
        { CCmdJoin::Intersect, CRect(50000, 50000, 100000, 100000), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // A new document for each operation starts with an empty history, which the count of one
        // undo step below relies on.
        NewDoc();
        Put(MakeRect(CRect(0, 0, 100000, 100000)), L"back");
        Put(MakeRect(CRect(50000, 50000, 150000, 150000)), L"front");
        SelectAll();
        const std::vector<BYTE> before = Form();
        CCmdJoin join(*m_doc, c.operation);
        ASSERT_TRUE(join.Execute());
        ASSERT_EQ(Layer().GetCount(), 1);
        auto* result = dynamic_cast<CPolyCurveDo*>(Layer().GetAt(0));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetCurveCount(), c.curves);
        EXPECT_TRUE(result->IsCurveClosed());
        EXPECT_EQ(result->GetEditCurves()->GetBBox(), c.bounds);
        ASSERT_EQ(m_doc->GetSelection().GetCount(), 1);
        EXPECT_EQ(m_doc->GetSelection().GetAt(0), result);
        // One step; undo gives back the two squares as they were saved.
        ASSERT_EQ(m_doc->GetCmdStack().UndoSize(), 1);
        EXPECT_EQ(m_doc->GetCmdStack().GetUndo(0)->GetDescription(25), join.GetDescription());
        ASSERT_TRUE(m_doc->GetCmdStack().Undo());
        EXPECT_EQ(Form(), before);
        ASSERT_TRUE(m_doc->GetCmdStack().Redo());
        EXPECT_EQ(Layer().GetCount(), 1);
    }
}

// Each selection is refused by CanJoin and also by Execute, so a caller that skips the question
// still changes nothing.
TEST_F(JoinTest, RefusedSelectionsChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(JoinTest&)> put;
    } cases[] = {
        { "one object", [](JoinTest& t) { t.Put(MakeRect(CRect(0, 0, 100, 100)), L"a"); } },
        { "an open line", [](JoinTest& t) {
              t.Put(MakeRect(CRect(0, 0, 100, 100)), L"a");
              Q2DCurve line;
              line.StartCurve(CPoint(0, 0));
              // One segment that ends away from its start and is not closed leaves the curve open.
              line.AddLine(CPoint(500, 500));
              t.Put(new CPolyCurveDo(line), L"line");
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDoc();
        c.put(*this);
        SelectAll();
        const std::vector<BYTE> before = Form();
        EXPECT_FALSE(CCmdJoin::CanJoin(m_doc->GetSelection()));
        EXPECT_FALSE(CCmdJoin(*m_doc, CCmdJoin::Add).Execute());
        EXPECT_EQ(Form(), before);
        // A refused command must not leave an empty step in the history either.
        EXPECT_EQ(m_doc->GetCmdStack().UndoSize(), 0);
    }
    EXPECT_EQ(CCmdJoin::ClipOperation(7), -1);
}

} // namespace
