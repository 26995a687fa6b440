// The documents reach the window hosting them only through the host and
// their drawing views only through the view interface: opening shows the
// studio panes before a byte is read, the last document going hides them,
// and redraws and preferences reach the drawing views alone.
#include "DocFileTestSupport.h"

#include "model/settings/PreferenceChange.h"
#include "model/host/DocumentHost.h"
#include "model/host/DocumentView.h"
#include "model/document/SpreadRect.h"
#include "model/undo/UndoDoc.h"

#include <Common/Progress.h>

#include <string>
#include <vector>

using namespace DocFileTest;

namespace {

// Notes what the documents ask; the panes are shown or not as told.
class CRecordingHost : public IDocumentHost
{
public:
    // Besides noting the call it changes the state that AnyStudioPaneVisible reports, so a
    // document that asks again sees the result of its own request.
    void ShowStudioPanes(bool show) override
    {
        calls.push_back(show ? "show" : "hide");
        panesVisible = show;
    }
    bool AnyStudioPaneVisible() const override { return panesVisible; }
    void SaveStudioLayout() override { calls.push_back("save layout"); }
    CVectrineDoc* GetActiveVectrineDoc() const override { return activeDoc; }
    IDocumentView* GetActiveDocumentView() const override { return nullptr; }
    // The resource id is ignored, and the progress object is made from the range and the step
    // alone.
    std::unique_ptr<QCProgress> MakeProgress(UINT, int start, int end, int step) override
    {
        return std::make_unique<QCProgress>(start, end, step);
    }
    void SendCommand(UINT) override {}
    LRESULT Notify(UINT, UINT, NMHDR*) override { return 0; }
    bool IsAuthoringMode() const override { return false; }

    // Holds the calls in the order they came, so a comparison also catches a repeated or an
    // additional one.
    std::vector<std::string> calls;
    bool panesVisible { false };
    CVectrineDoc* activeDoc { nullptr };
};

// The lookup is a plain function pointer and can't carry the fixture with it, so the host of the
// running test is reached through this variable.
CRecordingHost* g_host = nullptr;

IDocumentHost* RecordingHost() { return g_host; }

// A drawing view as the document sees it.
class CDrawingView : public CView, public IDocumentView
{
public:
    void OnDraw(CDC*) override {}
    void InvalidateSpreadRect(const CSpreadRect& area) override
    {
        areas.emplace_back(area.GetSpreadIndex(), area.GetRect());
    }
    // Keeps the optional as it arrives, so a change that leaves the undo levels unset could be
    // told from one that sets them.
    void ApplyPreferences(const PreferenceChange& change) override { undoLevels.push_back(change.undoLevels); }
    bool IsTextContext() const override { return false; }

    std::vector<std::pair<int, CRect>> areas;
    std::vector<std::optional<int>> undoLevels;
};

// Any other view of the document.
class CPlainView : public CView
{
public:
    // CView leaves OnDraw pure virtual, so even a view that draws nothing has to define it.
    void OnDraw(CDC*) override {}
};

class DocumentHostTest : public CoreTest
{
protected:
    // The host pointer is set before the lookup is installed, so the lookup doesn't return null
    // while a test runs.
    void SetUp() override
    {
        CoreTest::SetUp();
        Messages::Shown().clear();
        m_previousHook = VnSetMessageBoxHook(&Messages::Hook);
        g_host = &m_host;
        SetDocumentHostLookup(&RecordingHost);
    }
    // Undoes SetUp in reverse: the lookup goes before the pointer it reads. Documents made by a
    // test must be gone by now, since a document calls the host while it is being destroyed.
    void TearDown() override
    {
        SetDocumentHostLookup(nullptr);
        g_host = nullptr;
        VnSetMessageBoxHook(m_previousHook);
        CoreTest::TearDown();
    }

    // The same file in the temporary folder as NativeOf gives, but in the form the document
    // functions take; NativeOf serves the plain file streams.
    CString PathOf(const char* name) const { return Win(m_folder.Native(name)); }
    std::string NativeOf(const char* name) const { return m_folder.Native(name); }

    CRecordingHost m_host;
    TestSupport::TempFolder m_folder;
    VN_MESSAGEBOX_HOOK m_previousHook { nullptr };
};

TEST_F(DocumentHostTest, OpeningShowsHiddenPanesBeforeTheFileIsRead)
{
    WriteFile(NativeOf("empty.vnd"), {});
    WriteFile(NativeOf("garbage.vnd"), std::vector<char>(600, 'x'));
    // The file of no bytes opens successfully, while the one of 600 letters fails. Panes that are
    // already visible cause no call.
    const struct {
        const char* file;
        bool visible;
        bool opens;
        std::vector<std::string> calls;
    } cases[] = {
        { "empty.vnd", false, true, { "show" } },
        { "empty.vnd", true, true, {} },
        // Shown before the read fails.
        { "garbage.vnd", false, false, { "show" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.visible ? " visible" : " hidden"));
        m_host.panesVisible = c.visible;
        {
            CVectrineDoc doc;
            m_host.activeDoc = &doc;
            // Cleared after the document is constructed and compared before it is destroyed, so
            // only the calls made by opening count. The destructor would add a "hide".
            m_host.calls.clear();
            EXPECT_EQ(doc.OnOpenDocument(PathOf(c.file)) != FALSE, c.opens);
            EXPECT_EQ(m_host.calls, c.calls);
            // The host must not keep the address of a document that ends with this block.
            m_host.activeDoc = nullptr;
        }
        // The failed opening may have left a message; it must not reach the next case.
        Messages::Shown().clear();
    }
}

TEST_F(DocumentHostTest, TheDocumentGoingHidesThePanesUnlessAnotherIsActive)
{
    CVectrineDoc other;
    const struct {
        const char* what;
        CVectrineDoc* active;  // null: the document itself
        bool none;
        std::vector<std::string> calls;
    } cases[] = {
        { "no active document", nullptr, true, { "hide" } },
        { "itself active", nullptr, false, { "hide" } },
        { "another active", &other, false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_host.panesVisible = true;
        {
            auto doc = std::make_unique<CVectrineDoc>();
            // Three cases from two fields: none gives a null active document, a set pointer gives
            // the other document, and otherwise the document about to be destroyed is the active
            // one.
            m_host.activeDoc = c.none ? nullptr : c.active ? c.active : doc.get();
            m_host.calls.clear();
            // The document is destroyed here, between clearing the calls and comparing them, so
            // the list holds just what its destructor asked of the host.
            doc.reset();
        }
        EXPECT_EQ(m_host.calls, c.calls);
    }
    m_host.activeDoc = nullptr;
}

TEST_F(DocumentHostTest, RedrawsAndPreferencesReachTheDrawingViewsOnly)
{
    CVectrineDoc doc;
    // By default MFC deletes a document when its last view is removed. This one is on the stack,
    // so that has to be off before RemoveView is called below.
    doc.m_bAutoDelete = FALSE;
    auto* drawing = new CDrawingView;
    auto* plain = new CPlainView;
    // The plain view is added first, so reaching the drawing view means passing over one that
    // lacks the view interface and going on.
    doc.AddView(plain);
    doc.AddView(drawing);

    // A level line still meets the window: one unit each way.
    UndoDoc::InvalidateSpreadRect(&doc, 1, CRect(50, 20, 10, 20));
    ASSERT_EQ(drawing->areas.size(), 1u);
    EXPECT_EQ(drawing->areas[0].first, 1);
    EXPECT_EQ(drawing->areas[0].second, CRect(9, 19, 51, 21));

    PreferenceChange change;
    change.undoLevels = 7;
    doc.ApplyPreferences(change);
    ASSERT_EQ(drawing->undoLevels.size(), 1u);
    EXPECT_EQ(drawing->undoLevels[0], std::optional<int>(7));

    // The views are taken off before they are deleted, so neither still points to the document in
    // its destructor.
    doc.RemoveView(drawing);
    doc.RemoveView(plain);
    delete drawing;
    delete plain;
}

} // namespace
