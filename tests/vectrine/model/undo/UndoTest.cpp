/*
 * Tests undo and redo of document edits: adding, deleting, group edits, locking, reordering and
 * colour table changes. The fixture joins a document of two spreads to a view that logs update
 * hints, so a test can compare layer order, selection, stack size and announcements together. A
 * record or scope takes the old state before the edit, and the command stack performs it later;
 * performing it yields the record for the opposite direction. Layer contents are compared as
 * strings of one-letter names, such as ABN for three objects from first to last.
 */
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/undo/CmdUndoEvent.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Spread.h"
#include "model/undo/DocChangeScope.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/ObjectPlacing.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/undo/UndoLock.h"
#include "model/undo/UndoNothing.h"
#include "model/undo/UndoOrder.h"
#include "model/undo/UndoRem.h"
#include "model/undo/ColourTableEditScope.h"
#include "model/colour/ColourTableVn.h"
#include "model/selection/Selection.h"

#include <Common/CmdStack.h>
#include <QuarnGDI/colour/RGBColour.h>

#include <afxdocview.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ObjectsTest;

namespace {

// Records the hints the document sends its views.
class CHintView : public CView
{
public:
    std::vector<unsigned> hints;

protected:
    void OnDraw(CDC*) override {}
    // The hint is cut to unsigned so that the log can be compared directly with a list of DocHint
    // values; sender and object are ignored.
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(static_cast<unsigned>(hint)); }
};

std::string Narrow(const CString& text)
{
    // Each character is cut to one byte, so only plain ASCII text comes through unchanged, which
    // is enough for the names and descriptions used here.
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i)
        narrow += static_cast<char>(text[i]);
    return narrow;
}

// The names of a list's objects, first to last: "ABC".
std::string Names(const CDoContainer& list)
{
    std::string names;
    for (int i = 0; i < list.GetCount(); ++i)
        names += Narrow(list.GetAt(i)->GetName());
    return names;
}

class UndoTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        m_doc = std::make_unique<CVectrineDoc>();
        for (int i = 0; i < 2; ++i)
            m_doc->InsertSpread(i, new CSpread);
        // The view is attached after the spreads are inserted, so nothing announced by those
        // insertions can appear in hints.
        m_view = new CHintView;
        // The test owns the document: taking the view away must not close it.
        m_doc->m_bAutoDelete = FALSE;
        m_doc->AddView(m_view);
    }

    void TearDown() override
    {
        // The view has to be detached while the document still exists. It never had a window, so a
        // plain delete is enough to dispose of it.
        m_doc->RemoveView(m_view);
        delete m_view;
        m_doc.reset();
        CoreTest::TearDown();
    }

    CLayer& Layer(int spread = 0) { return *m_doc->GetSpread(spread)->GetCurrentLayer(); }
    CSelection& Selection() { return *UndoDoc::GetSelection(m_doc.get()); }
    QCCmdStack& Stack() { return m_doc->GetCmdStack(); }

    // A named rectangle on the spread's current layer.
    CBaseDo* Put(const wchar_t* name, int spread = 0)
    {
        // The object goes straight into the layer and leaves no undo step or hint, so tests can
        // count only what the code under test adds. After the return only the layer's reference
        // keeps the object alive, so the raw pointer is good only while a layer, record or other
        // owner holds it.
        Kernel::CPtr<CPolyCurveDo> object = MakeRect(CRect(0, 0, 100, 100));
        object->SetName(name);
        m_doc->GetSpread(spread)->AddObject(object.Get());
        return object.Get();
    }

    // The record the step to undo (or redo) next now holds.
    static CUndoEvent* RecordOf(QCCmdGroup* step)
    {
        // A step with more than one command gives null instead of its first record, so checks on
        // the record's kind also prove that the step holds just that record.
        if (!step || step->GetCount() != 1)
            return nullptr;
        auto* cmd = dynamic_cast<CCmdUndoEvent*>(step->GetAt(0));
        return cmd ? cmd->GetEvent() : nullptr;
    }

    std::unique_ptr<CVectrineDoc> m_doc;
    CHintView* m_view { nullptr };
};

TEST_F(UndoTest, AddedObjectUndoesAndRedoesToItsOwnIndexAlternatingRecordKinds)
{
    Put(L"A");
    Put(L"B");
    Kernel::CPtr<CPolyCurveDo> added = MakeRect(CRect(0, 0, 10, 10));
    added->SetName(L"N");
    AddNewObject(m_doc.get(), added.Get(), 0, L"Add");
    EXPECT_EQ(Names(Layer()), "ABN");
    EXPECT_EQ(Names(Selection()), "N");
    EXPECT_EQ(m_view->hints, (std::vector<unsigned> { DocHint::BeginChange, DocHint::ObjectsAdded, DocHint::EndChange }));
    ASSERT_EQ(Stack().UndoSize(), 1);
    EXPECT_EQ(Narrow(Stack().GetUndo(0)->GetDescription(0)), "Add");
    EXPECT_NE(dynamic_cast<CUndoAdd*>(RecordOf(Stack().GetUndo(0))), nullptr);
    // Moved after it was added: redo must bring it back where it stood.
    Layer().MoveObject(added.Get(), 1);

    m_view->hints.clear();
    // The undo takes the object's index at this moment, 1 after the move, and not the 2 it had
    // when added. That is why the redo below gives ANB and not ABN.
    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(Names(Layer()), "AB");
    EXPECT_EQ(Selection().GetCount(), 0);
    EXPECT_EQ(m_view->hints, (std::vector<unsigned> { DocHint::BeginChange, DocHint::ObjectsRemoving, DocHint::EndChange }));
    // Performing the add record leaves a removal record on the redo side, and performing that one
    // brings an add record back.
    EXPECT_NE(dynamic_cast<CUndoRem*>(RecordOf(Stack().GetRedo(0))), nullptr);

    m_view->hints.clear();
    ASSERT_TRUE(Stack().Redo());
    EXPECT_EQ(Names(Layer()), "ANB");
    // Redo puts the object back without any hint to the views, unlike the first insertion. The
    // clear above is what lets this check see that.
    EXPECT_TRUE(m_view->hints.empty());
    EXPECT_NE(dynamic_cast<CUndoAdd*>(RecordOf(Stack().GetUndo(0))), nullptr);

    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(Names(Layer()), "AB");
    // The undo detaches the object from its layer; the local pointer still holds it, so its parent
    // can be read.
    EXPECT_EQ(added->GetParent(), nullptr);
}

TEST_F(UndoTest, SeveralNewObjectsAreOneStep)
{
    Put(L"A");
    CBaseDoVector objects;
    for (const wchar_t* name : { L"X", L"Y", L"Z" }) {
        objects.emplace_back(MakeRect(CRect(0, 0, 10, 10)).Get());
        objects.back()->SetName(name);
    }
    AddNewObjects(m_doc.get(), objects, 1, L"Paste");
    EXPECT_EQ(Names(Layer(1)), "XYZ");
    EXPECT_EQ(Names(Selection()), "XYZ");
    // Placing on spread 1 also moves the selection there from whichever spread it was on.
    EXPECT_EQ(Selection().GetSpreadIndex(), 1);
    ASSERT_EQ(Stack().UndoSize(), 1);
    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(Names(Layer(1)), "");
    EXPECT_EQ(Names(Layer(0)), "A");
    ASSERT_TRUE(Stack().Redo());
    EXPECT_EQ(Names(Layer(1)), "XYZ");
}

TEST_F(UndoTest, PlacingWithMissingInputsDoesNothing)
{
    Kernel::CPtr<CPolyCurveDo> object = MakeRect(CRect(0, 0, 10, 10));
    struct Case {
        const char* name;
        CVectrineDoc* doc;
        CBaseDo* object;
        int spread;
    };
    // Each row spoils one argument and leaves the others valid. The fixture has two spreads, so 2
    // is the first index past the end. The same object serves in all the rows, so one wrongly
    // placed would keep its parent and fail the following rows too.
    const Case cases[] = {
        { "no document", nullptr, object.Get(), 0 },
        { "no object", m_doc.get(), nullptr, 0 },
        { "negative spread", m_doc.get(), object.Get(), -1 },
        { "spread past the last", m_doc.get(), object.Get(), 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddNewObject(c.doc, c.object, c.spread, L"Add");
        EXPECT_EQ(object->GetParent(), nullptr);
        EXPECT_EQ(Stack().UndoSize(), 0);
    }
    AddNewObjects(m_doc.get(), CBaseDoVector(), 0, L"Add");
    EXPECT_EQ(Stack().UndoSize(), 0);
    EXPECT_TRUE(m_view->hints.empty());
}

TEST_F(UndoTest, DeletedObjectsReturnToTheirIndicesWhateverTheSelectionOrder)
{
    // B, D and E stand at indices 1, 3 and 4. Put back lowest first, the old indices fit: AC
    // becomes ABC, then ABCD, then ABCDE. Highest first, index 4 would lie past the end of AC, so
    // the order of selecting must not decide the order of restoring.
    const char* orders[] = { "BDE", "EDB", "DBE", "EBD" };
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        // Objects and steps of the previous round must go, or the names and the stack size of 1
        // expected below would be wrong.
        Layer().RemoveAll();
        Stack().Clear();
        std::map<char, CBaseDo*> objects;
        for (const wchar_t* name : { L"A", L"B", L"C", L"D", L"E" })
            objects[char(name[0])] = Put(name);
        Selection().SetSpread(0);
        Selection().SetObjects(CBaseDoVector());
        for (const char* c = order; *c; ++c)
            Selection().Add(objects[*c]);

        DeleteSelection(Selection());
        EXPECT_EQ(Names(Layer()), "AC");
        EXPECT_EQ(Selection().GetCount(), 0);
        ASSERT_EQ(Stack().UndoSize(), 1);
        // Clear is the description a deletion gets when the caller passes none.
        EXPECT_EQ(Narrow(Stack().GetUndo(0)->GetDescription(0)), "Clear");

        ASSERT_TRUE(Stack().Undo());
        EXPECT_EQ(Names(Layer()), "ABCDE");
        ASSERT_TRUE(Stack().Redo());
        EXPECT_EQ(Names(Layer()), "AC");
        // The second undo runs on a record made by the redo, so it shows that the indices were
        // taken afresh and correctly.
        ASSERT_TRUE(Stack().Undo());
        EXPECT_EQ(Names(Layer()), "ABCDE");
    }
}

TEST_F(UndoTest, RemovalRecordOfAnUnsortedSelectionStillRestoresTheOrder)
{
    CBaseDo* objects[5];
    const wchar_t* names[] = { L"A", L"B", L"C", L"D", L"E" };
    for (int i = 0; i < 5; ++i)
        objects[i] = Put(names[i]);
    Selection().SetSpread(0);
    Selection().SetObjects(CBaseDoVector { CBaseDoPtr(objects[3]), CBaseDoPtr(objects[0]), CBaseDoPtr(objects[1]) });
    // The record has to be made while the objects are still in the layer, because afterwards
    // nothing there tells that they stood at 3, 0 and 1. The removals below then run in the
    // selection's order, not the layer's.
    auto* record = new CUndoRem(Selection());
    for (CBaseDo* object : { objects[3], objects[0], objects[1] })
        m_doc->GetSpread(0)->RemoveObject(object);
    EXPECT_EQ(Names(Layer()), "CE");
    UndoDoc::AddUndoEvent(m_doc.get(), record, nullptr);
    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(Names(Layer()), "ABCDE");
}

TEST_F(UndoTest, DeletingKeepsAGivenDescriptionAndNothingSelectedDoesNothing)
{
    Put(L"A");
    // The rectangle is on the layer but not selected, so there is nothing to delete and neither a
    // step nor a hint may result.
    DeleteSelection(Selection());
    EXPECT_EQ(Stack().UndoSize(), 0);
    EXPECT_TRUE(m_view->hints.empty());

    Selection().SetSingle(Layer().GetAt(0));
    const CString description(L"Cut");
    DeleteSelection(Selection(), &description);
    ASSERT_EQ(Stack().UndoSize(), 1);
    EXPECT_EQ(Narrow(Stack().GetUndo(0)->GetDescription(0)), "Cut");
    EXPECT_EQ(m_view->hints,
              (std::vector<unsigned> { DocHint::BeginChange, DocHint::ObjectsRemoving, DocHint::EndChange }));
}

TEST_F(UndoTest, GroupEditRestoresItsOwnSettingsAndKeepsItsPresentChildren)
{
    Kernel::CPtr<CPolyCurveDo> a = MakeRect(CRect(0, 0, 10, 10)), b = MakeRect(CRect(20, 0, 30, 10));
    a->SetName(L"a");
    b->SetName(L"b");
    Kernel::CPtr<CGroupDo> group = MakeGroup({ a.Get(), b.Get() });
    group->SetName(L"G");
    m_doc->GetSpread(0)->AddObject(group.Get());
    Selection().SetSpread(0);
    Selection().SetSingle(group.Get());

    Kernel::CPtr<CPolyCurveDo> c = MakeRect(CRect(40, 0, 50, 10));
    c->SetName(L"c");
    {
        const CString description(L"Rename");
        // The scope takes its state from the selection on construction, so the group must be
        // selected first and changed only inside the block. The step is complete when the block
        // ends.
        CDocEditScope scope(*m_doc, &description);
        group->SetName(L"H");
        a->SetName(L"a2");
        group->Add(c.Get());
    }
    EXPECT_EQ(m_view->hints, (std::vector<unsigned> { DocHint::BeginEdit, DocHint::EndEdit }));
    ASSERT_EQ(Stack().UndoSize(), 1);

    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(Narrow(group->GetName()), "G");
    // The child added during the edit stays after the undo: the record restores the settings of
    // the group and its children, not the list of children. Going back to two would lose an object
    // that no record holds.
    ASSERT_EQ(group->GetCount(), 3);
    EXPECT_EQ(group->GetAt(0), a.Get());
    EXPECT_EQ(group->GetAt(1), b.Get());
    EXPECT_EQ(group->GetAt(2), c.Get());
    // Only the group was selected, yet its child gets its old name back, so the record reaches
    // down into the children.
    EXPECT_EQ(Narrow(a->GetName()), "a");
    EXPECT_EQ(Names(Selection()), "G");

    ASSERT_TRUE(Stack().Redo());
    EXPECT_EQ(Narrow(group->GetName()), "H");
    EXPECT_EQ(Narrow(a->GetName()), "a2");
    EXPECT_EQ(group->GetCount(), 3);
}

TEST_F(UndoTest, ScopesOnAnEmptySelectionOnlyOpenAndCloseAGroup)
{
    const CString description(L"Edit");
    {
        CDocEditScope scope(*m_doc, &description);
        EXPECT_TRUE(Stack().IsOpen());
    }
    EXPECT_FALSE(Stack().IsOpen());
    // A group closed with no record in it leaves no step behind, so the user never meets an undo
    // that does nothing.
    EXPECT_EQ(Stack().UndoSize(), 0);
    EXPECT_TRUE(m_view->hints.empty());

    {
        CDocChangeScope scope(*m_doc);
        EXPECT_TRUE(Stack().IsOpen());
    }
    EXPECT_FALSE(Stack().IsOpen());
    // Unlike the edit scope, the change scope announces its begin and end even when nothing is
    // selected.
    EXPECT_EQ(m_view->hints, (std::vector<unsigned> { DocHint::BeginChange, DocHint::EndChange }));
}

TEST_F(UndoTest, LockRecordPerformedTwiceGivesBackTheStateBeforeTheFirst)
{
    CBaseDo* a = Put(L"A");
    CBaseDo* b = Put(L"B");
    CBaseDo* c = Put(L"C");
    a->SetFlag(CBaseDo::FlagLocked, true);
    // The record must collect the flags before they change: A locked, B and C not, which reads as
    // L-- below. After the two changes the state is -L-, and each performance swaps one for the
    // other.
    auto* record = new CUndoLock(m_doc.get(), 0);
    for (CBaseDo* object : { a, b, c })
        record->Add(object);
    a->SetFlag(CBaseDo::FlagLocked, false);
    b->SetFlag(CBaseDo::FlagLocked, true);
    const CString description(L"Lock");
    UndoDoc::AddUndoEvent(m_doc.get(), record, &description);

    auto locks = [&] {
        std::string s;
        for (CBaseDo* object : { a, b, c })
            s += object->HasFlag(CBaseDo::FlagLocked) ? 'L' : '-';
        return s;
    };
    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(locks(), "L--");
    ASSERT_TRUE(Stack().Redo());
    EXPECT_EQ(locks(), "-L-");
    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(locks(), "L--");
    // Its own group inside the step: the stack still has one step to redo.
    EXPECT_EQ(Stack().RedoSize(), 1);
    // Three performances give three pairs of hints; adding the record to the stack announced
    // nothing.
    EXPECT_EQ(m_view->hints,
              (std::vector<unsigned> { DocHint::BeginEdit, DocHint::EndEdit, DocHint::BeginEdit, DocHint::EndEdit,
                                       DocHint::BeginEdit, DocHint::EndEdit }));
}

TEST_F(UndoTest, OrderUndoPutsObjectsBackInTheirLayersAndTheSelectionFollows)
{
    struct Case {
        const char* name;
        int target;
        const char* afterSource;
        const char* afterTarget;
    };
    // C and A move: within spread 0 to the top, or to spread 1 after D.
    const Case cases[] = {
        { "to the front", 0, "BEAC", nullptr },
        { "to another spread", 1, "BE", "DAC" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer(0).RemoveAll();
        Layer(1).RemoveAll();
        Stack().Clear();
        CBaseDo* a = Put(L"A");
        Put(L"B");
        CBaseDo* cObject = Put(L"C");
        Put(L"E");
        Put(L"D", 1);
        Selection().SetSpread(0);
        Selection().SetObjects(CBaseDoVector { CBaseDoPtr(cObject), CBaseDoPtr(a) });
        // Source positions can be read only before the move, and the target spread has to be named
        // now because the record cannot yet see where the objects will go.
        auto* record = new CUndoOrder(Selection(), c.target);
        // A goes first, then C, each to the end of the target. Within spread 0, ABCE becomes BCEA
        // and then BEAC; on spread 1, D becomes DA and then DAC.
        for (CBaseDo* object : { a, cObject }) {
            m_doc->GetSpread(0)->RemoveObject(object);
            Layer(c.target).Add(object);
        }
        EXPECT_EQ(Names(Layer(0)), c.afterSource);
        // With the move inside spread 0 there is no second layer to compare, so the expected text
        // is null and must not reach the comparison.
        if (c.afterTarget) {
            EXPECT_EQ(Names(Layer(1)), c.afterTarget);
        }
        // The selection is moved along with the objects, so the check after the undo proves that
        // the record brings it back to spread 0.
        Selection().SetSpread(c.target);
        UndoDoc::AddUndoEvent(m_doc.get(), record, nullptr);

        ASSERT_TRUE(Stack().Undo());
        EXPECT_EQ(Names(Layer(0)), "ABCE");
        EXPECT_EQ(Names(Layer(1)), "D");
        EXPECT_EQ(Selection().GetSpreadIndex(), 0);
        // The objects were selected as C, A but come back as AC, in layer order.
        EXPECT_EQ(Names(Selection()), "AC");

        ASSERT_TRUE(Stack().Redo());
        EXPECT_EQ(Names(Layer(0)), c.afterSource);
        if (c.afterTarget) {
            EXPECT_EQ(Names(Layer(1)), c.afterTarget);
        }
        EXPECT_EQ(Selection().GetSpreadIndex(), c.target);

        ASSERT_TRUE(Stack().Undo());
        EXPECT_EQ(Names(Layer(0)), "ABCE");
        EXPECT_EQ(Names(Layer(1)), "D");
    }
}

TEST_F(UndoTest, NothingRecordChangesNothingHoweverOftenPerformed)
{
    Put(L"A");
    std::unique_ptr<CUndoEvent> record(new CUndoNothing);
    for (int i = 0; i < 5; ++i) {
        // The call finishes before reset deletes the old record, so the record is alive while it
        // performs. It must return a new object each time: returning itself would leave the
        // pointer holding a deleted record.
        record.reset(record->Undo());
        ASSERT_NE(dynamic_cast<CUndoNothing*>(record.get()), nullptr);
    }
    EXPECT_EQ(record->GetDocument(), nullptr);
    EXPECT_EQ(record->GetSpreadIndex(), -1);
    EXPECT_EQ(Names(Layer()), "A");
    EXPECT_TRUE(m_view->hints.empty());
}


TEST_F(UndoTest, ColourTableEditsUndoAndRedoTheWholeTable)
{
    CColourTableVn& table = m_doc->GetColourTable();
    // Starting from an empty table makes before hold exactly one entry, whatever a new document
    // puts in.
    table.RemoveAll();
    table.Add(QuarnGDI::CRGBColour(RGB(1, 2, 3), L"First", 0));
    const CColourTableVn before(table);
    const CString description(L"Add New Colour...");
    {
        // The scope has to be open before the table is changed, since its copy of the old table is
        // what the undo puts back. The step is on the stack once the block ends.
        CColourTableEditScope scope(*m_doc, nullptr, &description);
        table.Add(QuarnGDI::CRGBColour(RGB(4, 5, 6), L"Second", 0));
    }
    const CColourTableVn after(table);
    EXPECT_EQ(m_view->hints.back(), unsigned(DocHint::ColourTableEntry));
    ASSERT_EQ(Stack().UndoSize(), 1);
    EXPECT_EQ(Narrow(Stack().GetUndo(0)->GetDescription(64)), "Add New Colour...");

    // Undo and redo swap whole tables, announced entry first, then colours.
    for (int round = 0; round < 2; ++round) {
        // Each pass swaps the tables once in either direction. The second pass works on the copies
        // stored by the first, so it would show a table lost or altered by swapping.
        m_view->hints.clear();
        ASSERT_TRUE(Stack().Undo());
        EXPECT_TRUE(table == before) << round;
        EXPECT_EQ(m_view->hints, (std::vector<unsigned> { DocHint::ColourTableEntry, DocHint::ColoursChanged }));
        ASSERT_TRUE(Stack().Redo());
        EXPECT_TRUE(table == after) << round;
    }

    // Without a description the scope records nothing: the next undo is
    // the recorded step, which puts back the whole table it copied.
    {
        CColourTableEditScope scope(*m_doc, nullptr, nullptr);
        table.Add(QuarnGDI::CRGBColour(RGB(7, 8, 9), L"Third", 0));
    }
    // The table now holds First, Second and Third. The undo replaces it with the copy that holds
    // only First, so the unrecorded Third goes as well as Second.
    ASSERT_TRUE(Stack().Undo());
    EXPECT_TRUE(table == before);
}

} // namespace
