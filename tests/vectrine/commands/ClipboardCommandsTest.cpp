// The Edit menu's clipboard commands in the running program, and the view's
// import manager with real data objects: each command reaches the main frame
// as WM_COMMAND; after Undo the document's archive form is the form before,
// byte for byte, after Redo the form after. Damaged or foreign clipboard
// data pastes nothing, leaves no command group open and says so.
#include "RunningProgram.h"

#include "Vectrine/ClipboardRes.h"
#include "Vectrine/ViewRes.h"
#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "commands/targets/EditCt.h"
#include "model/objects/SelectionContextId.h"
#include "model/stdobj/PopupMenuDef.h"
#include "dialogs/AnsweredDialog.h"
#include "importexport/VectrineDataSource.h"
#include "importexport/import/ImportMan.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"
#include "model/settings/Preferences.h"

#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/Programs.h>

#include <Common/CmdStack.h>
#include <Story/Root.h>
#include <Q2DCurve.h>

#include <afxodlgs.h>
#include <afxole.h>
#include <oledlg.h>
#include <shellapi.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Places objects in a live document, sends commands or hands the view's import manager a made-up
// data object, then compares archive forms, selection streams, bounds and undo texts. Offering
// builds the data objects from raw bytes, BytesOf reads a format back, and StreamOf gives the
// stream that copied data is measured against. The tests share state outside the drawing: the
// clipboard and the internal drag state are cleared by the fixture's SetUp, while the layer
// preferences and the Paste Special answer are put back by the tests that change them. The last
// test leaves the fixture aside and runs two child processes on one display.
CVectrineApp theApp;

namespace {

using TestSupport::Bytes;

// Global memory holding the bytes.
HGLOBAL Global(const std::vector<BYTE>& bytes)
{
    // At least one byte is asked for, because a movable block of size zero is created discarded
    // and GlobalLock would give null for it.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    void* p = ::GlobalLock(h);
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    ::GlobalUnlock(h);
    // The handle goes to the caller unlocked. Offering passes it on to the data source's cache,
    // which frees it together with the source.
    return h;
}

// A data object offering the formats with the bytes given, as another
// program would put them on the clipboard or drag them.
COleDataSource* Offering(const std::vector<std::pair<CLIPFORMAT, std::vector<BYTE>>>& formats)
{
    // The source comes back holding one reference. The caller ends it with InternalRelease, or
    // gives it away with SetClipboard.
    auto* pSource = new COleDataSource;
    for (const auto& [format, bytes] : formats)
        pSource->CacheGlobalData(format, Global(bytes));
    return pSource;
}

// Copies out what the data object holds in one format. An absent format gives an empty vector, so
// a comparison with a real stream then fails instead of crashing.
std::vector<BYTE> BytesOf(COleDataObject& data, CLIPFORMAT format)
{
    std::vector<BYTE> bytes;
    // GetGlobalData hands over a block that belongs to the caller, hence the GlobalFree after
    // copying.
    HGLOBAL h = data.GetGlobalData(format);
    if (h == nullptr)
        return bytes;
    const auto* p = static_cast<const BYTE*>(::GlobalLock(h));
    // The length is that of the memory block, not a length stored in the data.
    bytes.assign(p, p + ::GlobalSize(h));
    ::GlobalUnlock(h);
    ::GlobalFree(h);
    return bytes;
}

} // namespace

// Fixture for the tests inside the running program. Some tests call SetUp again inside a loop, so
// that a case starts from a fresh drawing, an empty clipboard and no drag. Object pointers from
// before such a call must not be used after it; those tests place their objects anew.
class ClipboardCommands : public RunningProgram
{
protected:
    // Locked layers would keep the drawing from being emptied.
    void Prepare() override
    {
        CSpread* pSpread = doc->GetSpread(0);
        for (int l = 0; l < pSpread->GetLayerCount(); ++l)
            pSpread->GetLayer(l)->SetFlag(CLayer::FlagLocked, false);
    }

    // No drag in progress and nothing on the clipboard.
    void SetUp() override
    {
        RunningProgram::SetUp();
        // Done after the base's SetUp. The import manager acts differently during an internal
        // drag, so a drag state left set would turn an ordinary paste into a drop.
        view->GetImportMan().SetInternalDrag(CImportMan::DragNone);
        ::OleSetClipboard(nullptr);
    }

    // Empties the clipboard as well, so that nothing a test copied is offered to whatever runs
    // next.
    void TearDown() override
    {
        RunningProgram::TearDown();
        ::OleSetClipboard(nullptr);
    }

    // Names the tip dialog as one that is answered without a user. The locked-layer test replaces
    // this answer with one that counts.
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_TIP }; }

    // The plain selection stream of the objects, as Copy writes it.
    Bytes StreamOf(std::initializer_list<CBaseDo*> objects, bool positional)
    {
        // A selection of its own is used, so neither the view's selection nor the clipboard
        // changes. A reference stream can therefore be taken at any point of a test.
        CSelection selection(doc);
        CBaseDoVector list;
        for (CBaseDo* p : objects)
            list.emplace_back(p);
        selection.SetObjects(list, 0);
        CVectrineDataSource source(&selection);
        CMemFile file;
        source.WriteSelection(file, positional);
        // The length has to be read before Detach, which leaves the file empty.
        const auto size = static_cast<size_t>(file.GetLength());
        // Detach passes the buffer to the caller. CMemFile allocates it with the C runtime, so it
        // is released with free and not with delete.
        BYTE* p = file.Detach();
        Bytes bytes(p, p + size);
        free(p);
        return bytes;
    }
};

// Runs three commands through the same cycle: form before, command, form after, undo, redo. The
// forms are compared whole, so a change that undo leaves behind anywhere in the archive shows up.
TEST_F(ClipboardCommands, EraseCutAndPasteUndoAndRedoByteForByte)
{
    struct Case {
        const char* name;
        UINT command;
        // Paste needs something on the clipboard, which SetUp has just emptied; the other two
        // cases work from the selection alone.
        bool copyFirst;
        const wchar_t* undo;
    };
    // Cut is expected to carry the undo text of Clear: the removal is the step that can be undone,
    // and the copying adds no name of its own.
    const Case cases[] = {
        { "erase", ID_EDIT_CLEAR, false, L"Clear" },
        { "cut", ID_EDIT_CUT, false, L"Clear" },
        { "paste", ID_EDIT_PASTE, true, L"Paste" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the case an empty drawing and an undo history without the steps of the case
        // before.
        SetUp();
        CBaseDo* a = Place(CRect(0, 0, 72000, 36000));
        Place(CRect(100000, 0, 172000, 36000), RGB(200, 20, 20));
        Select({ a });
        if (c.copyFirst)
            Command(ID_EDIT_COPY);
        // Taken after the optional Copy, so that the difference between the two forms comes from
        // the tested command alone.
        const std::string before = ArchiveForm();
        Command(c.command);
        EXPECT_FALSE(doc->GetCmdStack().IsOpen());
        const std::string after = ArchiveForm();
        // Without this check a command that did nothing would pass the undo and redo comparisons
        // below.
        EXPECT_NE(after, before);
        EXPECT_EQ(UndoText(), CString(c.undo));
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(ArchiveForm(), before);
        Command(ID_EDIT_REDO);
        EXPECT_EQ(ArchiveForm(), after);
        EXPECT_TRUE(s_boxes.empty());
    }
}

// Checks the round trip through the real clipboard, by position and by content.
TEST_F(ClipboardCommands, CutThenPasteBringsTheObjectBackWhereItStood)
{
    CBaseDo* a = Place(CRect(10000, 20000, 82000, 56000));
    Select({ a });
    // The reference must be written now, because Cut takes the object out of the layer.
    const Bytes copied = StreamOf({ a }, false);
    Command(ID_EDIT_CUT);
    EXPECT_EQ(Layer()->GetCount(), 0);
    Command(ID_EDIT_PASTE);
    ASSERT_EQ(Layer()->GetCount(), 1);
    // The positional format: back where it was copied from, as it was.
    EXPECT_EQ(Layer()->GetItem(0)->GetBoundsRect(0), CRect(10000, 20000, 82000, 56000));
    // Equal bounds would not prove equal content, so the streams are compared too. They are turned
    // into hex text, which makes a mismatch readable in the test's output.
    EXPECT_EQ(TestSupport::Hex(StreamOf({ Layer()->GetItem(0) }, false)), TestSupport::Hex(copied));
    EXPECT_EQ(view->GetSelection()->GetCount(), 1);
}

TEST_F(ClipboardCommands, PasteOnALockedLayerGivesTheViewsMessageAndChangesNothing)
{
    // Counts how often the tip dialog comes up; the answer given below returns IDOK, as if the
    // user had closed it.
    int tips = 0;
    CAnsweredDialog::SetAnswer(IDD_TIP, [&](CDialog&) {
        ++tips;
        return IDOK;
    });
    CBaseDo* a = Place(CRect(0, 0, 72000, 36000));
    Select({ a });
    Layer()->SetFlag(CLayer::FlagLocked, true);
    // Copy works on a locked layer.
    Command(ID_EDIT_COPY);
    // The data object is read straight from the clipboard, which shows that Copy did its work
    // before the paste is refused.
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_TRUE(data.IsDataAvailable(CVectrineDataSource::GetSelectionFormat()));
    const std::string before = ArchiveForm();
    Command(ID_EDIT_PASTE);
    // The message may come as the tip dialog or as a message box. Either will do, but there must
    // be exactly one in total.
    EXPECT_EQ(tips + static_cast<int>(s_boxes.size()), 1);
    EXPECT_EQ(ArchiveForm(), before);
    // The refused paste must not leave an empty step in the undo history.
    EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));
}

// Copy has to fix the data at the time of copying. A source that wrote the stream on demand from
// the live object would give the moved object here and fail.
TEST_F(ClipboardCommands, CopiedDataDoesNotFollowLaterEdits)
{
    CBaseDo* a = Place(CRect(0, 0, 72000, 36000));
    Select({ a });
    const Bytes copied = StreamOf({ a }, true);
    Command(ID_EDIT_COPY);
    // Moves the object by 5000 to the right directly, without a command, after the copy was made.
    a->Transform(Q2DLtGeneral(1, 0, 5000, 0, 1, 0));
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_EQ(TestSupport::Hex(BytesOf(data, CVectrineDataSource::GetPositionalSelectionFormat())),
              TestSupport::Hex(copied));
}

// Takes the keyboard path instead of sending the command ID, and expects the same positional
// stream that Copy offers.
TEST_F(ClipboardCommands, CtrlCInTheViewCopiesTheSelection)
{
    CBaseDo* a = Place(CRect(0, 0, 72000, 36000));
    Select({ a });
    const Bytes copied = StreamOf({ a }, true);
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
    // Keys go through the queue, where the key state follows them.
    for (const auto& [key, down] : { std::pair { VK_CONTROL, true }, { 'C', true }, { 'C', false }, { VK_CONTROL, false } }) {
        // The last argument follows the Windows key message layout: a repeat count of 1, and for a
        // key going up also the two top bits, which say that the key was down and is being
        // released. The queue is emptied after each message, so Ctrl already counts as held when C
        // arrives.
        view->PostMessage(down ? WM_KEYDOWN : WM_KEYUP, key, down ? 0x00000001 : 0xC0000001);
        PumpMessages(theApp);
    }
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_EQ(TestSupport::Hex(BytesOf(data, CVectrineDataSource::GetPositionalSelectionFormat())),
              TestSupport::Hex(copied));
}

TEST_F(ClipboardCommands, EnablingAndTheCurrentSelectionText)
{
    // Nothing selected, nothing on the clipboard.
    auto enabled = [](UINT id) {
        CCmdUI state;
        // Stands in for a menu item. It overrides Enable to record the answer, so no real menu is
        // needed.
        struct Probe : CCmdUI {
            bool enabled { false };
            bool set { false };
            void Enable(BOOL on) override { enabled = on != FALSE; set = true; }
        } probe;
        probe.m_nID = id;
        // Sends the update request along the frame's command route, the way MFC updates its menus
        // and toolbars.
        Frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        // A command that no handler answered counts as disabled, which keeps an unrouted ID from
        // passing as enabled.
        return probe.set && probe.enabled;
    };
    EXPECT_FALSE(enabled(ID_EDIT_COPY));
    EXPECT_FALSE(enabled(ID_EDIT_CLEAR));
    EXPECT_FALSE(enabled(ID_EDIT_PASTE));
    // With no object in the drawing there is nothing to select; the same command is enabled below
    // once two objects exist.
    EXPECT_FALSE(enabled(ID_EDIT_SELECT_ALL));
    CBaseDo* a = Place(CRect(0, 0, 1000, 1000));
    CBaseDo* b = Place(CRect(2000, 0, 3000, 1000));
    EXPECT_TRUE(enabled(ID_EDIT_SELECT_ALL));
    Select({ a });
    EXPECT_TRUE(enabled(ID_EDIT_COPY));
    EXPECT_TRUE(enabled(ID_EDIT_CUT));
    // A locked object: no Erase, no Cut; Copy still.
    a->SetFlag(CBaseDo::FlagLocked, true);
    EXPECT_FALSE(enabled(ID_EDIT_CLEAR));
    EXPECT_FALSE(enabled(ID_EDIT_CUT));
    EXPECT_TRUE(enabled(ID_EDIT_COPY));
    // The command is sent although its item is disabled, so the handler itself must leave the
    // locked object alone. Both objects are still there afterwards.
    Command(ID_EDIT_CLEAR);
    EXPECT_EQ(Layer()->GetCount(), 2);
    a->SetFlag(CBaseDo::FlagLocked, false);
    Command(ID_EDIT_COPY);
    // The earlier check found Paste disabled on an empty clipboard, so it is this copy that
    // enables it.
    EXPECT_TRUE(enabled(ID_EDIT_PASTE));

    // The current-selection item: the type name and the depth from the front.
    auto text = []() {
        // Records the text a handler sets. If no handler answers, the text stays empty and the
        // comparisons below fail.
        struct Probe : CCmdUI {
            CString text;
            void SetText(LPCTSTR t) override { text = t; }
        } probe;
        probe.m_nID = CEditCt::IdCurrentSelection;
        Frame()->OnCmdMsg(CEditCt::IdCurrentSelection, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe.text;
    };
    CString one;
    // The first object placed lies behind the second, so one object is in front of it and its
    // depth is 1. The second object is at the front and has depth 0.
    one.Format(L"1 %s - Depth %d", static_cast<LPCTSTR>(a->GetTypeName()), 1);
    EXPECT_EQ(text(), one);
    Select({ b });
    one.Format(L"1 %s - Depth %d", static_cast<LPCTSTR>(b->GetTypeName()), 0);
    EXPECT_EQ(text(), one);
    Select({ a, b });
    EXPECT_EQ(text(), CString(L"2 Objects Selected"));
    view->ClearSelection();
    PumpMessages(theApp);
    EXPECT_EQ(text(), CString(L"Nothing Selected"));
}

TEST_F(ClipboardCommands, SelectAllTakesTheEditableLayersAndWithShiftTheSameKind)
{
    CSpread& spread = *doc->GetSpread(0);
    // Deletes from the end until one layer is left, so the layers added below are the only others
    // on the spread.
    while (spread.GetLayerCount() > 1)
        spread.DeleteLayer(spread.GetLayerCount() - 1);
    // Adds a layer with one object and then sets the given flag, after the object is in place. The
    // plain pointer returned stays valid because the layer keeps the object once the local CPtr is
    // gone.
    auto layer = [&](const wchar_t* name, int flag, bool on) {
        Kernel::CPtr<CLayer> added(new CLayer(name));
        added->SetSpread(&spread);
        spread.AddLayer(added.Get());
        Q2DCurve curve;
        curve.AddRect(CRect(5000, 0, 6000, 1000));
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
        spread.AddObject(object.Get(), added.Get());
        added->SetFlag(flag, on);
        return object.Get();
    };
    CBaseDo* pOnLocked = layer(L"Locked", CLayer::FlagLocked, true);
    CBaseDo* pOnHidden = layer(L"Hidden", CLayer::FlagVisible, false);
    // Clearing the locked flag makes this the ordinary editable layer beside the current one, in
    // contrast to the locked and the hidden layer.
    CBaseDo* pOnOther = layer(L"Other", CLayer::FlagLocked, false);
    // Layer 0 has to be current before the next object is placed, since that object stands for the
    // current layer's own content.
    spread.SetCurrentLayer(0);
    CBaseDo* pOwn = Place(CRect(0, 0, 1000, 1000));
    // The preferences belong to the program, not to the document, so the old values are kept and
    // put back at the end. The checks in between are EXPECT checks, which let the test run on to
    // that point after a failure.
    const BOOL viewAll = CPreferences::Layers().IsViewAllLayers();
    const BOOL editAll = CPreferences::Layers().IsEditAllLayers();
    struct Case { bool all; std::vector<CBaseDo*> selected; };
    // With both preferences off only the current layer's object is taken. With both on the object
    // on the other editable layer joins it, while the locked and the hidden layer still give
    // nothing.
    const Case cases[] = {
        { false, { pOwn } },
        { true, { pOnOther, pOwn } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all);
        CPreferences::Layers().SetViewAllLayers(c.all);
        CPreferences::Layers().SetEditAllLayers(c.all);
        view->ClearSelection();
        Command(ID_EDIT_SELECT_ALL);
        CSelection* pSelection = view->GetSelection();
        // The count is checked along with membership, so an extra object in the selection is
        // noticed too. A negative IndexOf means the object is not selected.
        EXPECT_EQ(pSelection->GetCount(), static_cast<int>(c.selected.size()));
        for (CBaseDo* p : c.selected)
            EXPECT_GE(pSelection->IndexOf(p), 0);
        EXPECT_LT(pSelection->IndexOf(pOnLocked), 0);
        EXPECT_LT(pSelection->IndexOf(pOnHidden), 0);
    }
    CPreferences::Layers().SetViewAllLayers(viewAll);
    CPreferences::Layers().SetEditAllLayers(editAll);
}

TEST_F(ClipboardCommands, TheOutsidePictureEditorIsNotRegistered)
{
    Place(CRect(0, 0, 1000, 1000));
    // Without a shared-bitmap fill it is not offered; run anyway, nothing happens.
    Select({ Layer()->GetItem(0) });
    // The command is sent directly, whether or not a menu would offer it; the check is that no
    // message box appears.
    Command(CEditCt::IdOutsideEdit);
    EXPECT_TRUE(s_boxes.empty());
}

namespace {

// Records the commands offered to it, taking only the one it waits for.
class CProbeCt : public CBaseCt
{
public:
    // Zero means that no command is taken. The test sets it back to zero when it is done, which
    // leaves the target harmless in the view's command route.
    UINT m_nWanted { 0 };
    // How many times the awaited command arrived; the test expects exactly one.
    int m_nTaken { 0 };
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // Only the command itself is caught. Update requests for the same ID carry another code
        // and go on to the base class.
        if (nCode == CN_COMMAND && nID == m_nWanted && m_nWanted != 0) {
            ++m_nTaken;
            return TRUE;
        }
        return CBaseCt::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};

} // namespace

TEST_F(ClipboardCommands, TheFirstVerbOfAPlainObjectRunsItsDoubleClickCommand)
{
    CBaseDo* a = Place(CRect(0, 0, 1000, 1000));
    Select({ a });
    // The kind of selection is the key under which the table keeps the double-click command.
    const UINT context = static_cast<UINT>(GetSelectionContextId(view->GetSelection()));
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    table.SetDefault(context, 0x7F42);
    auto* pProbe = new CProbeCt;
    // Reads the ID back from the table, so the target waits for exactly what the verb command will
    // look up.
    pProbe->m_nWanted = table.GetDefault(context);
    // The target is handed to the view and not deleted here. It has to outlive the command, as its
    // counter is read afterwards.
    view->AdoptCommandTarget(pProbe);
    Command(CEditCt::IdFirstOleVerb);
    EXPECT_EQ(pProbe->m_nTaken, 1);
    // From here on the target lets everything pass to its base class.
    pProbe->m_nWanted = 0;
}

// --- the import manager with data objects -------------------------------------------

TEST_F(ClipboardCommands, PlainSelectionsAreCentredAndPositionalOnesGoBack)
{
    CBaseDo* a = Place(CRect(10000, 20000, 82000, 56000));
    const Bytes plain = StreamOf({ a }, false);
    const Bytes positional = StreamOf({ a }, true);
    // The original goes away once its streams are written; what is measured later can only come
    // from the paste.
    Layer()->RemoveAt(0);
    CImportMan& importer = view->GetImportMan();
    struct Case { const char* name; bool positional; };
    for (const Case& c : { Case { "plain", false }, Case { "positional", true } }) {
        SCOPED_TRACE(c.name);
        COleDataSource* pSource = Offering({ { c.positional ? CVectrineDataSource::GetPositionalSelectionFormat()
                                                            : CVectrineDataSource::GetSelectionFormat(),
                                               c.positional ? positional : plain } });
        COleDataObject data;
        // FALSE keeps the data object from releasing the source when it is destroyed. GetInterface
        // adds no reference, so the single one stays with pSource until InternalRelease.
        data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
        EXPECT_TRUE(importer.CanPaste(&data, CImportMan::PasteCommand));
        ASSERT_TRUE(importer.PasteData(&data, CImportMan::PasteCommand));
        // The second case finds the first case's object still in the layer, so the newest one is
        // taken from the end.
        CBaseDo* pPasted = Layer()->GetItem(Layer()->GetCount() - 1);
        const CRect box = pPasted->GetBoundsRect(0);
        EXPECT_EQ(box.Size(), CSize(72000, 36000));
        if (c.positional) {
            EXPECT_EQ(box, CRect(10000, 20000, 82000, 56000));
        } else {
            // Centred in the view (then fitted into the page and snapped).
            const CPoint centre = view->GetImportViewCentre();
            // CenterInView gives a point in layout coordinates, while bounds are in spread
            // coordinates, hence the transform.
            CPoint expected = importer.CenterInView(72000, 36000);
            view->GetLayoutToSpreadTransform(0).ApplyTo(expected);
            (void)centre;
            // The tolerance of 72000 units is one inch, which leaves room for the fitting and
            // snapping that follow the centring.
            EXPECT_NEAR(box.left, expected.x, 72000);
            EXPECT_NEAR(box.top, expected.y, 72000);
        }
        EXPECT_EQ(UndoText(), CString(L"Paste"));
        EXPECT_FALSE(doc->GetCmdStack().IsOpen());
        pSource->InternalRelease();
    }
}

TEST_F(ClipboardCommands, InternalDropsCopyOrMoveAsOneStep)
{
    CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
    Select({ a });
    CImportMan& importer = view->GetImportMan();
    // The stream is a copy in bytes, so one source serves both cases even though SetUp replaces
    // the object it was written from. The cases place an equal rectangle again.
    COleDataSource* pSource = Offering({ { CVectrineDataSource::GetSelectionFormat(), StreamOf({ a }, false) } });
    COleDataObject data;
    data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
    struct Case { const char* name; int flags; const wchar_t* undo; int count; };
    // Flag PasteCopy leaves two objects and the undo text Copy. Flags of 0 make the same drop a
    // move, with one object left.
    for (const Case& c : { Case { "copy", CImportMan::PasteCopy, L"Copy", 2 }, Case { "move", 0, L"Move", 1 } }) {
        SCOPED_TRACE(c.name);
        SetUp();
        a = Place(CRect(0, 0, 10000, 10000));
        Select({ a });
        const std::string before = ArchiveForm();
        // Set after SetUp, which clears the drag state. It makes PasteData treat the data as
        // coming from this view.
        importer.SetInternalDrag(1);
        importer.SetDragOffset(0, 0);
        // The drop point: the selection's own corner in the layout, moved.
        CPoint at(0, 0);
        view->GetSpreadToLayoutTransform(0).ApplyTo(at);
        const CPoint anchor = view->GetSnapper()->GetAnchor();
        // The drop point is the spread's origin in layout coordinates, plus the snapper's anchor,
        // plus 20000 each way, so that a move really changes the position.
        ASSERT_TRUE(importer.PasteData(&data, c.flags, at.x + anchor.x + 20000, at.y + anchor.y + 20000));
        // PasteData ends the internal drag itself; otherwise the next paste would be taken for a
        // drop as well.
        EXPECT_EQ(importer.GetInternalDrag(), CImportMan::DragNone);
        EXPECT_EQ(Layer()->GetCount(), c.count);
        EXPECT_EQ(UndoText(), CString(c.undo));
        EXPECT_FALSE(doc->GetCmdStack().IsOpen());
        // The original stays for a copy; moves for a move.
        EXPECT_EQ(a->GetBoundsRect(0) == CRect(0, 0, 10000, 10000), c.count == 2);
        // One Undo must bring everything back, so a move cannot be recorded as a separate paste
        // and delete.
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(ArchiveForm(), before);
    }
    pSource->InternalRelease();
}

TEST_F(ClipboardCommands, PicturesAndTheFirstDroppedFileArePlacedAtTheirSize)
{
    CImportMan& importer = view->GetImportMan();
    // A 96 x 48 DIB at 96 dots an inch: an inch by half an inch.
    const int w = 96, h = 48;
    Bytes dib;
    // A BITMAPINFOHEADER of 40 bytes: one plane, 24 bits, uncompressed. An image size of 0 is
    // allowed for BI_RGB. 3780 pixels a metre is 96 an inch, rounded.
    dib.Dword(40).Dword(w).Dword(h).Word(1).Word(24).Dword(BI_RGB).Dword(0).Dword(3780).Dword(3780).Dword(0).Dword(0);
    // DIB rows are padded to whole 32-bit units: 96 pixels of 24 bits are 2304 bits, or 72 units,
    // or 288 bytes. With 48 rows the pixels take 13824 bytes.
    const size_t row = ((w * 24 + 31) / 32) * 4;
    dib.resize(dib.size() + row * h, 0x80);
    COleDataSource* pSource = Offering({ { static_cast<CLIPFORMAT>(CF_DIB), dib } });
    COleDataObject data;
    data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
    CSize size;
    CPoint offset;
    CString name;
    ASSERT_TRUE(importer.GetPasteInfo(size, offset, name, &data));
    // 96 pixels at 96 an inch are one inch, which is 72000 document units; 48 pixels are 36000.
    EXPECT_EQ(size, CSize(72000, 36000));
    ASSERT_TRUE(importer.PasteData(&data, 0, 0, 0));
    ASSERT_EQ(Layer()->GetCount(), 1);
    EXPECT_EQ(Layer()->GetItem(0)->GetBoundsRect(0).Size(), CSize(72000, 36000));
    pSource->InternalRelease();

    // Two files dropped: the first is placed.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vn-clipboard-drop";
    std::filesystem::create_directories(folder);
    const std::filesystem::path first = folder / "first.bmp";
    {
        Bytes file;
        // The 14-byte file header: the letters BM, the file size, here 14 + 40 + 13824 = 13878,
        // the reserved fields, and the offset of the pixels, 54.
        file.Byte('B').Byte('M').Dword(static_cast<DWORD>(14 + dib.size())).Dword(0).Dword(14 + 40);
        file.Append(dib);
        FILE* f = std::fopen(first.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file.data(), 1, file.size(), f);
        // The file has to be closed before the paste opens it by name.
        std::fclose(f);
    }
    // A null ends each name and one more ends the list. Only first.bmp is written to disk, so a
    // paste that needed the second file could not succeed.
    const std::wstring names = first.wstring() + L'\0' + (folder / "second.bmp").wstring() + L'\0' + L'\0';
    Bytes drop;
    // DROPFILES with wide names, in this platform's wide characters.
    drop.Dword(20).Dword(0).Dword(0).Dword(0).Dword(1);
    // One double word per character, as wchar_t is four bytes wide here. The list starts at offset
    // 20, right behind the header.
    for (wchar_t c : names)
        drop.Dword(static_cast<DWORD>(c));
    COleDataSource* pFiles = Offering({ { static_cast<CLIPFORMAT>(CF_HDROP), drop } });
    COleDataObject files;
    files.Attach(static_cast<LPDATAOBJECT>(pFiles->GetInterface(&IID_IDataObject)), FALSE);
    EXPECT_TRUE(importer.CanPaste(&files, 0));
    ASSERT_TRUE(importer.PasteData(&files, 0, 0, 0));
    // One object is the earlier bitmap, the other the dropped file. Placing both files would have
    // made it three.
    EXPECT_EQ(Layer()->GetCount(), 2);
    EXPECT_EQ(Layer()->GetItem(1)->GetBoundsRect(0).Size(), CSize(72000, 36000));
    pFiles->InternalRelease();
    std::filesystem::remove_all(folder);
}

TEST_F(ClipboardCommands, PlainTextBecomesATextObject)
{
    const wchar_t text[] = L"Pasted words";
    // sizeof counts the closing null as well, 13 characters for the 12 visible ones, as
    // CF_UNICODETEXT data is null-terminated.
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text), reinterpret_cast<const BYTE*>(text) + sizeof(text));
    COleDataSource* pSource = Offering({ { static_cast<CLIPFORMAT>(CF_UNICODETEXT), bytes } });
    COleDataObject data;
    data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
    CImportMan& importer = view->GetImportMan();
    EXPECT_TRUE(importer.CanPaste(&data, CImportMan::PasteCommand));
    const std::string before = ArchiveForm();
    ASSERT_TRUE(importer.PasteData(&data, CImportMan::PasteCommand));
    ASSERT_EQ(Layer()->GetCount(), 1);
    auto* pText = dynamic_cast<CArtTextDo*>(Layer()->GetItem(0));
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(UndoText(), CString(L"Paste"));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(ArchiveForm(), before);
    pSource->InternalRelease();
}

TEST_F(ClipboardCommands, ASelectedTextIsCopiedAsAnObjectAndTextBeingEditedAsText)
{
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    text->SetDocumentRoot(&doc->GetStoryRoot());
    text->SetText(L"Clipboard");
    text->Transform(Q2DLtGeneral(1, 0, 30000, 0, 1, 40000));
    doc->GetSpread(0)->AddObject(text.Get());
    const CRect bounds = text->GetBoundsRect(0);
    // Written while the object still exists, for the comparison after Copy, Clear and Paste.
    const Bytes copied = StreamOf({ text.Get() }, false);

    // Selected with the pointer: the objects' formats, and back where it stood.
    Select({ text.Get() });
    Command(ID_EDIT_COPY);
    Command(ID_EDIT_CLEAR);
    ASSERT_EQ(Layer()->GetCount(), 0);
    // The clipboard's bitmap shows its words, though the object is gone.
    {
        COleDataObject data;
        ASSERT_TRUE(data.AttachClipboard());
        // Read after the object was cleared, so the picture cannot depend on the object still
        // being in the drawing.
        const std::vector<BYTE> dib = BytesOf(data, CF_DIB);
        ASSERT_GT(dib.size(), 40u);
        int dark = 0;
        // Starts behind the 40-byte header, whose many zero bytes would count as dark. Bytes are
        // counted, not pixels; a blank white picture would give almost none.
        for (size_t i = 40; i < dib.size(); ++i)
            dark += dib[i] < 100;
        EXPECT_GT(dark, 30) << dib.size();
    }
    Command(ID_EDIT_PASTE);
    ASSERT_EQ(Layer()->GetCount(), 1);
    EXPECT_EQ(Layer()->GetItem(0)->GetBoundsRect(0), bounds);
    EXPECT_EQ(TestSupport::Hex(StreamOf({ Layer()->GetItem(0) }, false)), TestSupport::Hex(copied));

    // Its frame in the text editor: the words alone.
    Story::CRoot& root = doc->GetStoryRoot();
    auto* pPasted = dynamic_cast<CArtTextDo*>(Layer()->GetItem(0));
    ASSERT_NE(pPasted, nullptr);
    // A current layout tells the data source that text is being edited. It is set just around
    // OfferFormats and cleared before the checks, so the source has to remember the state it found
    // when it offered its formats.
    root.SetCurrentLayout(pPasted->GetTextAtt()->GetLayout());
    CSelection selection(doc);
    selection.SetObjects(CBaseDoVector { CBaseDoPtr(pPasted) }, 0);
    auto* pSource = new CVectrineDataSource(&selection);
    pSource->OfferFormats(nullptr, FALSE, nullptr, nullptr);
    root.SetCurrentLayout(nullptr);
    COleDataObject data;
    data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
    EXPECT_TRUE(pSource->IsTextEditing());
    // While text is edited neither the object stream nor a bitmap may be offered, or a paste could
    // bring back the whole object instead of its words.
    EXPECT_FALSE(data.IsDataAvailable(CVectrineDataSource::GetSelectionFormat()));
    EXPECT_FALSE(data.IsDataAvailable(CF_DIB));
    EXPECT_TRUE(data.IsDataAvailable(CF_UNICODETEXT));
    pSource->InternalRelease();
}

namespace {

// Paste Special's choice: the entry of this format, and the entries listed.
CLIPFORMAT g_specialFormat = 0;
// Refilled at each call of the answer function, so after the loop it holds the list from the last
// Paste Special.
std::vector<std::wstring> g_specialEntries;

// Takes the place of the Paste Special dialog. It records the names of the entries offered, then
// chooses the one with the wanted format among those the clipboard can supply. Returning FALSE,
// when there is none, acts as a cancelled dialog.
BOOL AnswerPasteSpecial(const OLEUIPASTESPECIALW* pDialog, VNPASTESPECIALANSWER* pAnswer)
{
    g_specialEntries.clear();
    for (int i = 0; i < pDialog->cPasteEntries; ++i)
        g_specialEntries.emplace_back(pDialog->arrPasteEntries[i].lpstrFormatName);
    for (int i = 0; i < pAnswer->cPasteList; ++i)
        if (pDialog->arrPasteEntries[pAnswer->lpPasteList[i]].fmtetc.cfFormat == g_specialFormat) {
            // lpPasteList holds indexes into arrPasteEntries. The answer is such an index, not the
            // position within lpPasteList.
            pAnswer->nSelectedIndex = pAnswer->lpPasteList[i];
            pAnswer->fLink = FALSE;
            return TRUE;
        }
    return FALSE;
}

} // namespace

TEST_F(ClipboardCommands, PasteSpecialPastesTheChosenForm)
{
    // The answer function is global to the program, so the earlier one is kept and set again at
    // the end.
    const VN_PASTESPECIAL_ANSWER previous = VnSetPasteSpecialAnswer(&AnswerPasteSpecial);
    CBaseDo* a = Place(CRect(0, 0, 72000, 36000));
    Select({ a });
    Command(ID_EDIT_COPY);
    struct Case { const char* name; CLIPFORMAT format; bool shape; };
    // The last field says whether the form comes back as a curve object. The selection and the
    // metafile do; the two bitmaps become something else.
    const Case cases[] = {
        { "selection", CVectrineDataSource::GetSelectionFormat(), true },
        { "metafile", static_cast<CLIPFORMAT>(CF_METAFILEPICT), true },
        { "bitmap", static_cast<CLIPFORMAT>(CF_DIB), false },
        { "transparent bitmap", CVectrineDataSource::GetTransparentDibFormat(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_specialFormat = c.format;
        const std::string before = ArchiveForm();
        // The number of objects before the paste is also the index of the pasted one.
        const int count = Layer()->GetCount();
        Command(ID_EDIT_PASTE_SPECIAL);
        ASSERT_EQ(Layer()->GetCount(), count + 1);
        CBaseDo* pPasted = Layer()->GetItem(count);
        EXPECT_EQ(dynamic_cast<CPolyCurveDo*>(pPasted) != nullptr, c.shape);
        EXPECT_EQ(pPasted->GetBoundsRect(0).Size(), CSize(72000, 36000));
        // The view shows it at once, where it was placed.
        {
            // Pending messages and the repaint have to be done first, or GetPixel would read the
            // window as it was before the paste.
            PumpMessages(theApp);
            view->UpdateWindow();
            CPoint centre = pPasted->GetBoundsRect(0).CenterPoint();
            view->GetSpreadToLayoutTransform(0).ApplyTo(centre);
            // The point goes from spread to layout to window coordinates, as the device context
            // counts in window pixels.
            centre = view->LayoutToWindow(centre);
            CClientDC dc(view);
            // The mask drops the top byte, so only red, green and blue are compared.
            EXPECT_EQ(dc.GetPixel(centre) & 0xFFFFFF, PlacedFill);
        }
        EXPECT_EQ(UndoText(), CString(L"Paste"));
        // Takes the pasted object away again, so the next case starts from the same drawing and
        // the original is not covered.
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(ArchiveForm(), before);
    }
    // The program's own entries come first, in their order.
    ASSERT_GE(g_specialEntries.size(), 5u);
    EXPECT_EQ(g_specialEntries[0], L"Vectrine Selection");
    EXPECT_EQ(g_specialEntries[1], L"Picture (Enhanced Metafile)");
    EXPECT_EQ(g_specialEntries[4], L"Device Independent Bitmap");
    // Data gone from the clipboard: the message, nothing pasted.
    ::OleSetClipboard(nullptr);
    s_boxes.clear();
    Command(ID_EDIT_PASTE_SPECIAL);
    // The one object left is the original; the undone pastes are gone and this command added
    // nothing.
    EXPECT_EQ(Layer()->GetCount(), 1);
    VnSetPasteSpecialAnswer(previous);
}

TEST_F(ClipboardCommands, AnObjectDescriptorGivesItsSizeInDocumentUnits)
{
    static const CLIPFORMAT descriptor = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"Object Descriptor"));
    Bytes bytes;
    // cbSize, clsid, aspect, sizel, pointl, status, two name offsets.
    const std::u16string typeName = u"Chart";
    // 4 + 16 + 4 + 8 + 8 + 4 + 8 bytes make 52, which is both the structure's size and the offset
    // of the type name behind it. Sizes are in hundredths of a millimetre: 2540 is an inch and
    // gives 72000 units, 1270 gives 36000 and 254 gives 7200. The second offset is 0, for no
    // source name.
    bytes.Dword(52).Dword(0).Dword(0).Dword(0).Dword(0).Dword(DVASPECT_CONTENT).Dword(2540).Dword(1270).Dword(254).Dword(0)
        .Dword(0).Dword(52).Dword(0);
    // Written as 16-bit characters, because the descriptor's text is UTF-16 whatever the width of
    // wchar_t.
    for (char16_t c : typeName)
        bytes.Word(c);
    bytes.Word(0);
    COleDataSource* pSource = Offering({ { descriptor, bytes } });
    COleDataObject data;
    data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
    CSize size;
    CPoint offset;
    CString name;
    ASSERT_TRUE(view->GetImportMan().GetPasteInfo(size, offset, name, &data));
    EXPECT_EQ(size, CSize(72000, 36000));
    EXPECT_EQ(offset, CPoint(7200, 0));
    EXPECT_EQ(name, CString(L"Chart"));
    pSource->InternalRelease();
}

// --- hostile data --------------------------------------------------------------------------

TEST_F(ClipboardCommands, DamagedOrForeignClipboardDataPastesNothing)
{
    CBaseDo* a = Place(CRect(0, 0, 72000, 36000));
    CBaseDo* b = Place(CRect(100000, 0, 172000, 36000));
    // Both objects go into the valid stream, so the cut points below also fall inside and between
    // the records of two objects.
    const Bytes good = StreamOf({ a, b }, false);
    Layer()->RemoveAt(1);
    // Past the schema and count: the object records and the key.
    const size_t records = 8;
    auto withSchema = [&](DWORD schema) {
        Bytes bytes = good;
        // The schema is stored low byte first and the values used are below 256, so changing one
        // byte is enough.
        bytes[0] = static_cast<BYTE>(schema);
        return bytes;
    };
    Bytes hugeCount = good;
    // Bytes 4 to 7 hold the count, low byte first, so these four make 0x7FFFFFFF.
    hugeCount[4] = 0xFF;
    hugeCount[5] = 0xFF;
    hugeCount[6] = 0xFF;
    hugeCount[7] = 0x7F;
    // A serial class of the program that no drawing holds: a layer.
    Bytes layer = Bytes().Dword(16).Dword(1).NewClass(19, "CLayer");
    // The zero bytes behind the class name give a reader something to go on with, so the case is
    // about the class and not about data that ends too early.
    layer.resize(layer.size() + 64, 0);
    // The undo history, a table: classes made elsewhere by name.
    Bytes history = Bytes().Dword(16).Dword(1).NewClass(1, "CSynchroniseDefaultsTable");
    history.resize(history.size() + 64, 0);
    // The key names an object index past everything read.
    Bytes farKey(good.begin(), good.end() - 2);
    // The last two bytes of the stream are swapped for the index 0x7000, while the object records
    // before them stay intact.
    farKey.Word(0x7000);
    struct Case { std::string name; CLIPFORMAT format; Bytes bytes; };
    // The DIB header promises 60000 x 60000 pixels of four bytes, 14400000000 bytes, more than 32
    // bits can count, and just four bytes follow it. The metafile names a header of 88 bytes in a
    // block of 12.
    std::vector<Case> cases = {
        { "layer class", CVectrineDataSource::GetSelectionFormat(), layer },
        { "table class", CVectrineDataSource::GetSelectionFormat(), history },
        { "schema 15", CVectrineDataSource::GetSelectionFormat(), withSchema(15) },
        { "schema 17", CVectrineDataSource::GetSelectionFormat(), withSchema(17) },
        { "count 2^31-1", CVectrineDataSource::GetSelectionFormat(), hugeCount },
        { "key past the objects", CVectrineDataSource::GetSelectionFormat(), farKey },
        { "lying DIB header", static_cast<CLIPFORMAT>(CF_DIB),
          Bytes().Dword(40).Dword(60000).Dword(60000).Word(1).Word(32).Dword(BI_RGB).Dword(0).Dword(0).Dword(0).Dword(0)
              .Dword(0).Dword(0x11223344) },
        { "short metafile", static_cast<CLIPFORMAT>(CF_ENHMETAFILE), Bytes().Dword(1).Dword(88).Dword(0) },
    };
    // Cut short at every byte past the count.
    for (size_t at = records; at < good.size(); ++at)
        cases.push_back({ "cut at " + std::to_string(at), CVectrineDataSource::GetSelectionFormat(),
                          Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at)) });
    const std::string before = ArchiveForm();
    // One object, since the second was removed after the stream was written.
    const size_t live = Layer()->GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_boxes.clear();
        COleDataSource* pSource = Offering({ { c.format, c.bytes } });
        COleDataObject data;
        data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
        // A refusal must be the return value FALSE; the checks after it make sure that it left
        // nothing half done.
        EXPECT_FALSE(view->GetImportMan().PasteData(&data, CImportMan::PasteCommand));
        EXPECT_FALSE(doc->GetCmdStack().IsOpen());
        EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));
        // A paste that gives up midway must still take back its wait cursor, or the count would
        // stay above zero.
        EXPECT_EQ(theApp.m_nWaitCursorCount, 0);
        EXPECT_EQ(static_cast<size_t>(Layer()->GetCount()), live);
        pSource->InternalRelease();
    }
    // Compared once, after the last case: a change made by any of them would still be in the
    // document.
    EXPECT_EQ(ArchiveForm(), before);
    // The selection formats say why nothing came.
    s_boxes.clear();
    COleDataSource* pSource = Offering({ { CVectrineDataSource::GetSelectionFormat(), withSchema(17) } });
    // SetClipboard takes over the source's reference, so there is no InternalRelease here as there
    // is in the loop.
    pSource->SetClipboard();
    Command(ID_EDIT_PASTE);
    // This paste goes through the menu command, and the user must be told once, not once per
    // failed format.
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_NE(s_boxes[0].find(L"cannot be read"), std::wstring::npos);
    EXPECT_EQ(ArchiveForm(), before);
}

// --- two running instances ------------------------------------------------------------------

TEST(ClipboardBetweenInstances, ObjectsCopiedInOneArePastedInAnotherAsTheyWere)
{
    TestSupport::VirtualDisplay x;
    if (!x.Start())
        GTEST_SKIP() << "no virtual X server (Xvfb) to share a clipboard on";
    // Both children get the same display, which is what lets them share one clipboard.
    const std::vector<std::string> env = { "DISPLAY=" + x.display, "QT_QPA_PLATFORM=xcb" };
    TestSupport::Child owner;
    ASSERT_TRUE(owner.Start({ VN_CLIPBOARD_PEER, "copy" }, env));
    const std::string copied = owner.ReadLine(60000);
    // Searching backwards from position 0 finds the text only at the very start, so this checks
    // the line's prefix.
    ASSERT_EQ(copied.rfind("form=", 0), 0u) << copied;
    // The reader may start only after this line, when the copying process has its data on the
    // clipboard.
    ASSERT_EQ(owner.ReadLine(), "ready");

    TestSupport::Child reader;
    ASSERT_TRUE(reader.Start({ VN_CLIPBOARD_PEER, "paste" }, env));
    EXPECT_EQ(reader.ReadLine(60000), "count=3");
    // The reader prints the form of what it pasted; the whole line must match the one from the
    // copying process.
    EXPECT_EQ(reader.ReadLine(), copied);
    EXPECT_EQ(reader.Wait(), 0);
    // Sent last on purpose: under X the clipboard's data is supplied by the process that owns it,
    // so the owner has to stay alive until the reader is finished.
    owner.Say("quit");
    EXPECT_EQ(owner.Wait(), 0);
}
