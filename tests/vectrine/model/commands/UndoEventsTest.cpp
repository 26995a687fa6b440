// Undo records on the command stack: every kind alternates correctly over
// Undo, Redo, Undo; two documents each undo only their own; the Edit menu's
// Undo and Redo texts, the history lists, the undo depth preference and the
// document's modified state.
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/undo/CmdUndoEvent.h"
#include "commands/targets/UndoCt.h"
#include "model/undo/UndoEventsLayers.h"
#include "model/undo/UndoEventsPages.h"
#include "model/undo/UndoStack.h"
#include "model/document/DocHint.h"
#include "model/settings/PreferenceChange.h"
#include "model/settings/Preferences.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VnDocModel.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/selection/Selection.h"

#include <Common/CmdStack.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <afxdocview.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ObjectsTest;

namespace {

// Casts character by character, so the result is faithful for plain ASCII texts like those of
// these tests. It gives std::string values that the checks can compare and print.
std::string Narrow(const CString& text)
{
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i)
        narrow += static_cast<char>(text[i]);
    return narrow;
}

// Records the hints the document sends.
class CHintView : public CView
{
public:
    std::vector<unsigned> hints;

protected:
    void OnDraw(CDC*) override {}
    // Replaces the MFC default, which invalidates the view's window. This view is created without
    // a window.
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(static_cast<unsigned>(hint)); }
};

// A command that counts its steps on a shared integer, with a description.
class CCountCmd : public QCCmd
{
public:
    // The integer is held by reference, so it must still exist whenever the command is done,
    // undone or redone.
    CCountCmd(int& counter, const wchar_t* description) : m_counter(counter), m_description(description) {}
    CString GetDescription(int maxLength) const override { return Shorten(m_description, maxLength); }
    bool CanUndo() const override { return true; }
    // Repeats on a selection that holds something.
    bool CanRepeat(CObject* target) const override
    {
        // A null target or one of another class makes the cast null, and the command then counts
        // as not repeatable.
        const auto* selection = dynamic_cast<CSelection*>(target);
        return selection != nullptr && selection->GetCount() > 0;
    }
    void BaseDo(CObject*) override { ++m_counter; }
    void Undo() override { --m_counter; }
    void Redo() override { ++m_counter; }
    // The clone shares the counter, so steps done by the original and by its copies add up in one
    // number.
    QCCmd* Clone() const override { return new CCountCmd(m_counter, m_description); }

private:
    int& m_counter;
    CString m_description;
};

// Takes the state the Edit menu's update handlers give.
class CSeenCmdUI : public CCmdUI
{
public:
    // DoUpdate sends the update message for m_nID, so the id chooses the handler that answers.
    explicit CSeenCmdUI(UINT id) { m_nID = id; }
    // The MFC version acts on a menu item or control window. There is none here, so the state is
    // only kept.
    void Enable(BOOL on) override { enabled = on != FALSE; }
    void SetText(LPCTSTR text) override { this->text = Narrow(text); }
    bool enabled { false };
    std::string text;
};

// Holds one document with a hint-recording view attached, and counted references to the connectors
// a test adds. State turns what the records change into one string, so a test can compare the
// document before a change, after it and after each undo or redo.
class UndoEventsTest : public CoreTest
{
public:
    void SetUp() override
    {
        CoreTest::SetUp();
        m_doc = MakeDoc();
        m_view = new CHintView;
        m_doc->AddView(m_view);
    }

    void TearDown() override
    {
        // The view must leave the document before either is destroyed. It has no window whose
        // destruction would delete it, so it is deleted by hand.
        m_doc->RemoveView(m_view);
        delete m_view;
        m_doc.reset();
        CoreTest::TearDown();
    }

    // Static and independent of the fixture's own document, so a test can make a second one beside
    // it.
    static std::unique_ptr<CVectrineDoc> MakeDoc()
    {
        auto doc = std::make_unique<CVectrineDoc>();
        // Without this, MFC would delete the document when its last view is removed, while the
        // unique_ptr still owns it.
        doc->m_bAutoDelete = FALSE;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(1000, 2000));
        doc->SetDocModel(model);
        return doc;
    }

    // Layer names in order with flags, colours and textures. Which layer is
    // current is left out: undoing an addition or removal makes the layer
    // at the first recorded index current, not the one current before.
    static std::string Layers(CVectrineDoc& doc)
    {
        std::ostringstream out;
        CSpread* spread = doc.GetSpread(0);
        for (int i = 0; i < spread->GetLayerCount(); ++i) {
            CLayer* layer = spread->GetLayer(i);
            out << Narrow(layer->GetName()) << ":"
                << (layer->GetFlags() & 0xF) << ":" << layer->GetColour()
                << (layer->GetPaperTexture() ? ":T" : "") << " ";
        }
        return out.str();
    }

    // Everything the records of this test change.
    std::string State(CVectrineDoc& doc)
    {
        // Routers are told apart by their runtime class name alone, and they come from
        // m_connectors, not from the document passed in. A connector that was not added through
        // AddConnector is left out.
        std::ostringstream out;
        out << "pages " << doc.GetPageCount() << " spreads " << doc.GetSpreadCount() << " | " << Layers(doc);
        const CConnectorMan& manager = doc.GetConnectorMan();
        out << "| layout " << manager.GetStandoff() << "," << manager.GetBridgeRadius() << "," << manager.GetBridgeGap();
        out << " | routers";
        for (const auto& connector : m_connectors)
            out << " " << connector->GetRouter()->GetRuntimeClass()->m_lpszClassName;
        return out.str();
    }

    // A new document already has a layer at index 0, so the named layers follow from index 1:
    // after AddLayers with A and B, GetLayer(1) is A. Layer 0 is made current at the end, so each
    // test starts from a known current layer.
    void AddLayers(const std::vector<const wchar_t*>& names)
    {
        for (const wchar_t* name : names)
            m_doc->GetSpread(0)->AddLayer(new CLayer(name));
        m_doc->GetSpread(0)->SetCurrentLayer(0);
    }

    CConnectorDo* AddConnector(int kind)
    {
        Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
        // The unique_ptr keeps ownership of the router and frees it when this method returns.
        std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(kind, connector.Get()));
        connector->SetRouter(router.get(), false);
        m_doc->GetSpread(0)->AddObject(connector.Get());
        // This reference lets State and Connectors reach the connector later, in the order of
        // adding.
        m_connectors.push_back(connector);
        return connector.Get();
    }

    QCCmdStack& Stack() { return m_doc->GetCmdStack(); }
    const std::vector<Kernel::CPtr<CConnectorDo>>& Connectors() const { return m_connectors; }

    std::unique_ptr<CVectrineDoc> m_doc;
    CHintView* m_view { nullptr };
    std::vector<Kernel::CPtr<CConnectorDo>> m_connectors;
};

// A change made and recorded by the test, as the commands make theirs.
struct EventCase {
    const char* name;
    // Sets up the document before its first state is taken. It may be null when a new document
    // will do.
    std::function<void(UndoEventsTest&, CVectrineDoc&)> prepare;
    // Makes the change and returns the record for it. The caller puts the record on the stack, so
    // the case itself must not.
    std::function<CUndoEvent*(UndoEventsTest&, CVectrineDoc&)> change;
};

// Each case gets a new document, is prepared, changed and recorded, and is then undone and redone
// while State is compared. A record that restores only once, or restores in the wrong order, fails
// in the second round.
TEST_F(UndoEventsTest, EveryRecordAlternatesOverUndoRedoUndo)
{
    const EventCase cases[] = {
        { "two pages inserted", [](auto&, CVectrineDoc& doc) { ASSERT_TRUE(doc.InsertPages(1, 2)); },
          [](auto&, CVectrineDoc& doc) -> CUndoEvent* {
              EXPECT_TRUE(doc.InsertPages(2, 2));
              // A new document has one page, so preparation makes three and this insertion five.
              // The record needs only the first index and the count, as undoing an insertion means
              // removing those pages.
              return new CUndoAddPages(&doc, 2, 2);
          } },
        { "two pages removed", [](auto&, CVectrineDoc& doc) { ASSERT_TRUE(doc.InsertPages(1, 3)); },
          [](auto&, CVectrineDoc& doc) -> CUndoEvent* {
              auto* record = new CUndoRemovePages(&doc);
              // The record exists before the removal, because RemovePages is given its inner
              // record to work with. Four pages become two.
              EXPECT_TRUE(doc.RemovePages(record->GetRecord(), 1, 2));
              return record;
          } },
        { "auto-connector settings", nullptr,
          [](auto&, CVectrineDoc& doc) -> CUndoEvent* {
              CConnectorMan& manager = doc.GetConnectorMan();
              auto* record = new CUndoChangeLayoutPrefs(&doc, 0);
              // The old values go into the record before the manager is changed. Taken afterwards,
              // they would be the new ones and undo would restore nothing.
              record->Set(manager.GetStandoff(), manager.GetBridgeRadius(), manager.GetBridgeGap());
              // Three different numbers, so a record that mixed up two of the settings would show
              // in State.
              manager.SetStandoff(111);
              manager.SetBridgeRadius(222);
              manager.SetBridgeGap(333);
              return record;
          } },
        { "routers changed", [](UndoEventsTest& t, CVectrineDoc&) { t.AddConnector(0), t.AddConnector(1); },
          [](UndoEventsTest& t, CVectrineDoc& doc) -> CUndoEvent* {
              auto* record = new CUndoChangeRouter(&doc, 0);
              for (const auto& connector : t.Connectors()) {
                  // The connector is recorded while it still has its old router, and only then
                  // gets the manual one made from it.
                  record->AddConnector(connector.Get());
                  std::unique_ptr<CConnectorRouter> manual(
                      CConnectorRouter::CreateFrom(CConnectorRouter::KindManual, *connector->GetRouter()));
                  connector->SetRouter(manual.get(), false);
              }
              return record;
          } },
        { "two layers added", [](UndoEventsTest& t, CVectrineDoc&) { t.AddLayers({ L"A", L"B" }); },
          [](auto&, CVectrineDoc& doc) -> CUndoEvent* {
              auto* record = new CUndoAddLayer(&doc, 0);
              for (const wchar_t* name : { L"N1", L"N2" }) {
                  auto* layer = new CLayer(name);
                  // Both go in at index 1, so N2 pushes N1 on to index 2. The order becomes the
                  // first layer, N2, N1, A, B, the reverse of the order of recording.
                  doc.GetSpread(0)->InsertLayer(1, layer);
                  record->AddLayer(layer);
              }
              return record;
          } },
        { "two layers removed", [](UndoEventsTest& t, CVectrineDoc&) { t.AddLayers({ L"A", L"B", L"C" }); },
          [](auto&, CVectrineDoc& doc) -> CUndoEvent* {
              CSpread* spread = doc.GetSpread(0);
              auto* record = new CUndoRemLayer(&doc, 0);
              // From the last to the first, as the delete command records.
              for (int index : { 3, 1 }) {
                  // The layer's index can be read only while it is still in the spread, so
                  // recording comes before deleting. Taking 3 before 1 keeps the second index
                  // valid: C goes, then A, and B stays.
                  record->AddLayerWithIndex(spread->GetLayer(index));
                  spread->DeleteLayer(index);
              }
              return record;
          } },
        { "layer moved from 0 to 3", [](UndoEventsTest& t, CVectrineDoc&) { t.AddLayers({ L"A", L"B", L"C" }); },
          [](auto&, CVectrineDoc& doc) -> CUndoEvent* {
              CSpread* spread = doc.GetSpread(0);
              auto* record = new CUndoOrderLayer(&doc, 0);
              // Holds the layer through the gap between its deletion from the spread and its
              // insertion at the new place.
              Kernel::CPtr<CLayer> layer(spread->GetLayer(0));
              // Kept as a pointer, since the move shifts the indices.
              CLayer* current = spread->GetCurrentLayer();
              record->AddLayerWithIndex(layer.Get());
              spread->DeleteLayer(0);
              // Three layers remain after the deletion, at 0 to 2, so index 3 puts the layer at
              // the end.
              spread->InsertLayer(3, layer.Get());
              // AddLayers made layer 0 current, which is the very layer being moved, so its index
              // is looked up again and is now 3.
              spread->SetCurrentLayer(spread->IndexOfLayer(current));
              return record;
          } },
        { "layer edited", [](UndoEventsTest& t, CVectrineDoc&) { t.AddLayers({ L"A" }); },
          [](auto&, CVectrineDoc& doc) -> CUndoEvent* {
              CLayer* layer = doc.GetSpread(0)->GetLayer(1);
              auto* record = new CUndoEditLayer(&doc, 0);
              // Recorded before the edits, so that the record can hold the old name, colour and
              // flags.
              record->AddLayer(layer);
              layer->SetName(L"Renamed");
              layer->SetColour(RGB(1, 2, 3));
              // Flips exactly the four low bits that Layers prints, so each of them has to be
              // restored.
              layer->SetFlags(CLayer::kDefaultFlags ^ 0xF);
              return record;
          } },
        { "paper texture removed", [](UndoEventsTest& t, CVectrineDoc& doc) {
              t.AddLayers({ L"A" });
              // Gives the layer a texture to lose. State shows it as a T after the colour, and the
              // change below makes that T vanish.
              doc.GetSpread(0)->GetLayer(1)->SetPaperTexture(new QuarnGDI::CFillSolid(RGB(9, 9, 9)), 1.0, false);
          },
          [](auto&, CVectrineDoc& doc) -> CUndoEvent* {
              CLayer* layer = doc.GetSpread(0)->GetLayer(1);
              auto* record = new CUndoEditLayerTexture(&doc, 0);
              record->AddLayer(layer);
              layer->SetPaperTexture(nullptr, 1.0, false);
              return record;
          } },
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        // State prints these connectors, so those of an earlier case must not carry over into the
        // next.
        m_connectors.clear();
        m_doc = MakeDoc();
        m_doc->AddView(m_view);
        if (c.prepare)
            c.prepare(*this, *m_doc);
        // Taken after the preparation, so undo has to lead back to the prepared document, not to
        // an empty one.
        const std::string before = State(*m_doc);
        const CString description(c.name);
        UndoDoc::AddUndoEvent(m_doc.get(), c.change(*this, *m_doc), &description);
        const std::string after = State(*m_doc);
        // If State could not see the change, all the comparisons below would hold without proving
        // anything.
        ASSERT_NE(before, after);
        ASSERT_EQ(Stack().UndoSize(), 1);
        // Undoing leaves a record for redo, and redoing leaves one for undo. Two rounds and the
        // last undo below therefore also use the records made along the way, not just the first
        // one.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(Stack().Undo());
            EXPECT_EQ(State(*m_doc), before) << "undo " << round;
            ASSERT_TRUE(Stack().Redo());
            EXPECT_EQ(State(*m_doc), after) << "redo " << round;
        }
        ASSERT_TRUE(Stack().Undo());
        EXPECT_EQ(State(*m_doc), before);
        // MFC expects a view to have no document when it is added to one, so the view is released
        // before the next case attaches it again.
        m_doc->RemoveView(m_view);
    }
    // TearDown removes the view from m_doc, so the test must end with the view attached to a
    // document.
    m_doc = MakeDoc();
    m_doc->AddView(m_view);
}

// Four pages lose the two from index 1, and undo must bring the count back to four. The step then
// waiting for redo is inspected as well.
TEST_F(UndoEventsTest, PageRecordsRefreshEveryViewAndRestoreThePagesAtTheirIndex)
{
    ASSERT_TRUE(m_doc->InsertPages(1, 3));
    auto* record = new CUndoRemovePages(m_doc.get());
    ASSERT_TRUE(m_doc->RemovePages(record->GetRecord(), 1, 2));
    UndoDoc::AddUndoEvent(m_doc.get(), record, nullptr);
    // Drops the hints sent by the insertion and the removal, so a refresh found below came from
    // the undo.
    m_view->hints.clear();
    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(m_doc->GetPageCount(), 4);
    EXPECT_NE(std::find(m_view->hints.begin(), m_view->hints.end(), unsigned(DocHint::RefreshAll)), m_view->hints.end());
    auto* cmd = dynamic_cast<CCmdUndoEvent*>(Stack().GetRedo(0)->GetAt(0));
    ASSERT_NE(cmd, nullptr);
    // Undoing a removal puts an addition on the redo side. It must name the same place and number
    // as the removal did, index 1 and two pages.
    auto* add = dynamic_cast<CUndoAddPages*>(cmd->GetEvent());
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->GetFirstPageId(), 1);
    EXPECT_EQ(add->GetCount(), 2);
}

TEST_F(UndoEventsTest, RouterUndoSelectsTheConnectors)
{
    CConnectorDo* a = AddConnector(CConnectorRouter::KindStraight);
    CConnectorDo* b = AddConnector(CConnectorRouter::KindDogLeg);
    auto* record = new CUndoChangeRouter(m_doc.get(), 0);
    for (CConnectorDo* connector : { a, b }) {
        record->AddConnector(connector);
        std::unique_ptr<CConnectorRouter> manual(CConnectorRouter::CreateFrom(CConnectorRouter::KindManual, *connector->GetRouter()));
        connector->SetRouter(manual.get(), false);
    }
    UndoDoc::AddUndoEvent(m_doc.get(), record, nullptr);
    // Emptied first, so the two connectors selected afterwards can only come from the undo. They
    // are expected in the order they were recorded.
    m_doc->GetSelection().RemoveAll();
    ASSERT_TRUE(Stack().Undo());
    ASSERT_EQ(m_doc->GetSelection().GetCount(), 2);
    EXPECT_EQ(m_doc->GetSelection().GetAt(0), a);
    EXPECT_EQ(m_doc->GetSelection().GetAt(1), b);
}

// A command run through DoCmd and a record added directly both land in the open group. The single
// undo then has to take the counter from 1 to 0 and the layer's name from B to A.
TEST_F(UndoEventsTest, AnEventRecordedInsideAGroupIsOneStepWithIt)
{
    AddLayers({ L"A" });
    int counter = 0;
    m_doc->OpenCmdGroup();
    m_doc->DoCmd(new CCountCmd(counter, L"Count"));
    auto* record = new CUndoEditLayer(m_doc.get(), 0);
    record->AddLayer(m_doc->GetSpread(0)->GetLayer(1));
    m_doc->GetSpread(0)->GetLayer(1)->SetName(L"B");
    UndoDoc::AddUndoEvent(m_doc.get(), record, nullptr);
    m_doc->CloseCmdGroup();
    ASSERT_EQ(Stack().UndoSize(), 1);
    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(Narrow(m_doc->GetSpread(0)->GetLayer(1)->GetName()), "A");
}

// Both documents get the same kind of edit on a layer of the same name, so a record that reached
// the wrong document would show up as a wrong name in one of them.
TEST_F(UndoEventsTest, EachOfTwoDocumentsUndoesOnlyItsOwnRecords)
{
    std::unique_ptr<CVectrineDoc> other = MakeDoc();
    AddLayers({ L"A" });
    other->GetSpread(0)->AddLayer(new CLayer(L"A"));
    for (CVectrineDoc* doc : { m_doc.get(), other.get() }) {
        auto* record = new CUndoEditLayer(doc, 0);
        record->AddLayer(doc->GetSpread(0)->GetLayer(1));
        doc->GetSpread(0)->GetLayer(1)->SetName(doc == m_doc.get() ? L"Mine" : L"Other's");
        UndoDoc::AddUndoEvent(doc, record, nullptr);
    }
    // Undo in the other document, twice over, leaves this one alone.
    ASSERT_TRUE(other->GetCmdStack().Undo());
    EXPECT_EQ(Narrow(other->GetSpread(0)->GetLayer(1)->GetName()), "A");
    EXPECT_EQ(Narrow(m_doc->GetSpread(0)->GetLayer(1)->GetName()), "Mine");
    ASSERT_TRUE(other->GetCmdStack().Redo());
    EXPECT_EQ(Narrow(other->GetSpread(0)->GetLayer(1)->GetName()), "Other's");
    EXPECT_EQ(Narrow(m_doc->GetSpread(0)->GetLayer(1)->GetName()), "Mine");
    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(Narrow(m_doc->GetSpread(0)->GetLayer(1)->GetName()), "A");
    EXPECT_EQ(Narrow(other->GetSpread(0)->GetLayer(1)->GetName()), "Other's");
    // The group of each step is opened on the record's own document.
    EXPECT_FALSE(other->GetCmdStack().IsOpen());
    EXPECT_FALSE(Stack().IsOpen());
}

// Stores a stack followed by a marker number. If reading the stack took too few or too many bytes,
// the marker would not come back as written.
TEST_F(UndoEventsTest, OlderUndoStackReadsOnlyItsSchema)
{
    CMemFile file;
    {
        // The inner scope ends the storing archive, which flushes its buffer to the file before
        // the file is rewound and read.
        CArchive ar(&file, CArchive::store);
        CUndoStack stack;
        ar.WriteObject(&stack);
        ar << static_cast<int>(0x5EED);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    // ReadObject creates the object and leaves it to the caller, so the unique_ptr takes it over.
    std::unique_ptr<CObject> read(ar.ReadObject(RUNTIME_CLASS(CUndoStack)));
    ASSERT_NE(dynamic_cast<CUndoStack*>(read.get()), nullptr);
    EXPECT_EQ(static_cast<CUndoStack*>(read.get())->GetLevels(), 8);
    int after = 0;
    ar >> after;
    EXPECT_EQ(after, 0x5EED);
}

// ---- the Edit menu's Undo and Redo ------------------------------------------

class UndoTargetTest : public UndoEventsTest
{
public:
    void SetUp() override
    {
        UndoEventsTest::SetUp();
        // The base SetUp has to run first, as it creates the document bound here.
        m_target.Bind(m_doc.get(), nullptr);
        // Room for every step of these tests.
        PreferenceChange change;
        change.undoLevels = 20;
        m_doc->ApplyPreferences(change);
    }

    void Step(const wchar_t* description) { m_doc->DoCmd(new CCountCmd(m_counter, description)); }

    CSeenCmdUI Update(UINT id)
    {
        // Passing FALSE to DoUpdate keeps MFC from disabling the item by itself when no handler is
        // found. The enabled flag starts as false, so it is true only if a handler enabled the
        // item.
        CSeenCmdUI ui(id);
        ui.DoUpdate(&m_target, FALSE);
        return ui;
    }

    // Goes through the target's command routing, as a choice from the menu does, instead of
    // calling a handler directly.
    void Command(UINT id) { m_target.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

    CUndoCt m_target;
    int m_counter { 0 };
};

// The cases build on one another in one document, so their order matters: the second makes the
// step that the third undoes and the fourth redoes. A literal ampersand is doubled, since a single
// one in a menu text marks the access key.
TEST_F(UndoTargetTest, MenuTextsFollowTheHistory)
{
    struct Case {
        const char* name;
        std::function<void(UndoTargetTest&)> act;
        bool undoOn;
        const char* undo;
        bool redoOn;
        const char* redo;
    } cases[] = {
        { "empty history", [](UndoTargetTest&) {}, false, "&Undo\tCtrl+Z", false, "&Can't Repeat\tCtrl+Y" },
        { "an ampersand in the description", [](UndoTargetTest& t) { t.Step(L"Cut & Paste"); }, true,
          "&Undo Cut && Paste\tCtrl+Z", false, "&Can't Repeat\tCtrl+Y" },
        { "undone: redo", [](UndoTargetTest& t) { t.Command(ID_EDIT_UNDO); }, false, "&Undo\tCtrl+Z", true,
          "&Redo Cut && Paste\tCtrl+Y" },
        { "repeatable on the selection", [](UndoTargetTest& t) {
              t.Command(ID_EDIT_REDO);
              // The temporary pointer from MakeRect lasts until the end of this statement, by
              // which time the spread has the object.
              t.m_doc->GetSpread(0)->AddObject(MakeRect(CRect(0, 0, 10, 10)).Get());
              // With nothing left to redo, the Redo item offers a repeat once the selection holds
              // something. The selection stays for the next case, whose text is therefore also a
              // repeat.
              t.m_doc->GetSelection().SetObjects({ t.m_doc->GetSpread(0)->GetLayer(0)->GetAt(0) }, 0);
          },
          true, "&Undo Cut && Paste\tCtrl+Z", true, "&Repeat Cut && Paste\tCtrl+Y" },
        { "a long description is cut", [](UndoTargetTest& t) { t.Step(L"A very long description of a step"); },
          true, "&Undo A very long descriptio...\tCtrl+Z", true, "&Repeat A very long descriptio...\tCtrl+Y" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*this);
        const CSeenCmdUI undo = Update(ID_EDIT_UNDO), redo = Update(ID_EDIT_REDO);
        EXPECT_EQ(undo.enabled, c.undoOn);
        // A long description is cut to 25 characters with the dots included: 22 of the text and
        // three dots.
        EXPECT_EQ(undo.text, c.undo);
        EXPECT_EQ(redo.enabled, c.redoOn);
        EXPECT_EQ(redo.text, c.redo);
    }
}

// With nothing undone, redo means repeating the last command. The repeat counts as a step of its
// own, so both the counter and the undo history reach 2.
TEST_F(UndoTargetTest, RedoRepeatsOnTheSelectionAndItsListHoldsThatOneEntry)
{
    Step(L"Nudge");
    m_doc->GetSpread(0)->AddObject(MakeRect(CRect(0, 0, 10, 10)).Get());
    m_doc->GetSelection().SetObjects({ m_doc->GetSpread(0)->GetLayer(0)->GetAt(0) }, 0);
    EXPECT_EQ(Narrow(m_target.GetHistoryCaption(true)), "Repeats");
    ASSERT_EQ(m_target.GetHistory(true).size(), 1u);
    Command(ID_EDIT_REDO);
    EXPECT_EQ(m_counter, 2);
    EXPECT_EQ(Stack().UndoSize(), 2);
}

// The undo list runs from the newest step to the oldest. Picking 3 undoes Four, Three and Two,
// which takes the counter from 4 to 1.
TEST_F(UndoTargetTest, PickingTheThirdEntryUndoesThreeSteps)
{
    for (const wchar_t* name : { L"One", L"Two", L"Three", L"Four" })
        Step(name);
    const std::vector<CString> undo = m_target.GetHistory(false);
    ASSERT_EQ(undo.size(), 4u);
    EXPECT_EQ(Narrow(undo[0]), "Four");
    EXPECT_EQ(Narrow(undo[3]), "One");
    EXPECT_EQ(Narrow(m_target.GetHistoryCaption(false)), "Undoes");
    m_target.PickHistory(false, 3);
    EXPECT_EQ(m_counter, 1);
    EXPECT_EQ(Narrow(m_target.GetHistoryCaption(true)), "Redoes");
    const std::vector<CString> redo = m_target.GetHistory(true);
    ASSERT_EQ(redo.size(), 3u);
    // The redo list begins with the step undone last. Picking 2 redoes Two and Three, so the
    // counter goes from 1 to 3 and Four stays undone.
    EXPECT_EQ(Narrow(redo[0]), "Two");
    m_target.PickHistory(true, 2);
    EXPECT_EQ(m_counter, 3);
}

TEST_F(UndoTargetTest, HistoryKeepsTheUndoOrderingLevelAndFollowsItsChange)
{
    // Read from the preferences instead of written as a number, so the check holds whatever level
    // is set at this point.
    const int kept = CPreferences::Tools().GetUndoOrderingLevel();
    std::unique_ptr<CVectrineDoc> fresh = MakeDoc();
    EXPECT_EQ(fresh->GetCmdStack().GetStackSize(), kept);
    PreferenceChange change;
    change.undoLevels = 3;
    m_doc->ApplyPreferences(change);
    for (int i = 0; i < 5; ++i)
        Step(L"Step");
    // Five steps were done with room for three, so two have dropped out of the history.
    EXPECT_EQ(Stack().UndoSize(), 3);
    change.undoLevels = 2;
    // Lowering the level shortens an existing history at once, without waiting for the next
    // command.
    m_doc->ApplyPreferences(change);
    EXPECT_EQ(Stack().UndoSize(), 2);
}

// Whether the document is modified depends on where the history stands relative to the last save,
// not on whether the latest action was an undo.
TEST_F(UndoTargetTest, ModifiedAfterACommandAndNotAfterUndoingBackToTheSave)
{
    m_doc->MarkSaved();
    EXPECT_FALSE(m_doc->IsModified());
    Step(L"One");
    EXPECT_TRUE(m_doc->IsModified());
    Command(ID_EDIT_UNDO);
    EXPECT_FALSE(m_doc->IsModified());
    Command(ID_EDIT_REDO);
    EXPECT_TRUE(m_doc->IsModified());
    m_doc->MarkSaved();
    // This save was made with the step done, so undoing now leads away from the saved state and
    // the document counts as modified.
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(m_doc->IsModified());
}

} // namespace
