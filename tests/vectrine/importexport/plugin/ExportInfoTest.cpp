// The export plug-in interface through a plug-in of the test's own, loaded
// by name: every query, pages rendered in order into the plug-in's context,
// cancels before and after the first page, a page that names no spread, the
// status window counting one page, and the resource handle and autosave hold
// put back.
#include "../../model/CoreTestSupport.h"
#include "../../model/objects/ObjectsTestSupport.h"
#include "plugin/ExportPluginRun.h"

#include "app/AutoSave.h"
#include "importexport/export/ExportInfo.h"
#include "importexport/export/Exporter.h"
#include "model/document/DrawingScale.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/units/Measure.h"

#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// SetUp makes this the units module's scale, so sizes in these tests are in 1/72000 inch and one
// spread is 72000 units a side.
constexpr int kInch = 72000;

// Each test gets a fresh document and a freshly loaded plug-in. A test fills in the asking half of
// an ExportPluginRun, passes it to Export, and then compares the answers which the plug-in wrote
// into the same record.
class ExportInfoTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ResetUnitsModule();
        SetUnitsPerInch(kInch);
        // A failed assertion here skips the test body but not TearDown, which is why TearDown
        // checks the library handle before freeing it.
        m_library = ::LoadLibraryW(L"vnexporttest.dll");
        ASSERT_NE(m_library, nullptr);
        // The lookup needs the plain name, which the plug-in gets from its extern "C" declaration.
        // The cast is unchecked, so MakeExporter must keep to that function's signature.
        m_make = reinterpret_cast<MakeExporter>(::GetProcAddress(m_library, "VnMakeTestExporter"));
        ASSERT_NE(m_make, nullptr);
        // Three one-inch spreads, each with a square in its own third.
        m_doc = std::make_unique<CVectrineDoc>();
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(kInch, kInch));
        model.SetMargins(CRect(0, 0, 0, 0));
        m_doc->SetDocModel(model);
        ASSERT_TRUE(m_doc->InsertPages(1, 2));
        ASSERT_EQ(m_doc->GetSpreadCount(), 3);
        for (int i = 0; i < 3; ++i) {
            CSpread* pSpread = m_doc->GetSpread(i);
            ASSERT_EQ(pSpread->GetPageRect(0), CRect(0, 0, kInch, kInch));
            // Square i fills its third less 2000 units at either side: for i = 1 that is 26000 to
            // 46000. On the plug-in's bitmap of 30 pixels, at 2400 units each, this is about pixel
            // 10.8 to 19.2, so the sample at x = 15 hits this square and neither neighbour.
            pSpread->AddObject(ObjectsTest::MakeRect(CRect(i * kInch / 3 + 2000, 20000, (i + 1) * kInch / 3 - 2000, 52000)).Get());
        }
    }
    void TearDown() override
    {
        // The document goes first, while the units it was built with are still set.
        m_doc.reset();
        if (m_library != nullptr)
            ::FreeLibrary(m_library);
        ResetUnitsModule();
        CoreTest::TearDown();
    }

    // The plug-in's exporter made, saved once and destroyed, as the file
    // command does.
    void Export(ExportPluginRun& run, const CString& path = L"C:\\out\\drawing.plt")
    {
        CExportInfo info(m_owner, QCFileName(path), m_doc.get());
        // The exporter's code lives in the library, so it has to be destroyed before TearDown
        // frees that. Declared after info, it also goes before the object it was given.
        std::unique_ptr<CExporter> exporter(m_make(&run));
        // Save answers true once its bitmap could be made, even if rendering was cancelled;
        // run.rendered holds the answer about the pages.
        EXPECT_TRUE(exporter->Save(&info));
        // What a quit left is not for the next test.
        MSG msg;
        // The filter takes quit messages alone and leaves others in the queue.
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    using MakeExporter = CExporter* (*)(ExportPluginRun*);
    HMODULE m_library { nullptr };
    MakeExporter m_make { nullptr };
    std::unique_ptr<CVectrineDoc> m_doc;
    // Only a value to recognise when the plug-in reports its owner window.
    HWND m_owner { reinterpret_cast<HWND>(0x1234) };
    // Anything but the program's: the status window cannot load from it.
    HINSTANCE m_pluginResources { reinterpret_cast<HINSTANCE>(0x5678) };
};

} // namespace

TEST_F(ExportInfoTest, QueriesAnswerForTheFirstSpreadAndOutOfRangeIndexesAnswerNothing)
{
    CSpread& first = *m_doc->GetSpread(0);
    auto* pHidden = new CLayer(CString(L"Hidden"));
    // FlagLocked is a bit number, hence the shift. Setting the whole word leaves the other flags
    // clear, so the layer is expected to be locked but neither visible nor printable.
    pHidden->SetFlags(1 << CLayer::FlagLocked);
    pHidden->SetColour(RGB(1, 2, 3));
    first.AddLayer(pHidden);
    ExportPluginRun run;
    run.pluginResources = m_pluginResources;
    Export(run, L"C:\\out\\Drawing.DXF");

    EXPECT_EQ(run.path, CString(L"C:\\out\\Drawing.DXF"));
    EXPECT_EQ(run.extension, QCFileName(L"C:\\out\\Drawing.DXF").GetExt());
    EXPECT_EQ(run.owner, m_owner);
    EXPECT_EQ(run.scaleUnit, 1) << "a drawing scale never changed";
    // The plug-in asks from -1 up to and including the count, so two layers make four entries in
    // each list below. The first and last are the out of range answers: an empty name, colour 0
    // and false.
    ASSERT_EQ(run.layerCount, 2);
    // Index -1, the two layers, then the count.
    EXPECT_EQ(run.layerNames, (std::vector<CString> { L"", first.GetLayer(0)->GetName(), L"Hidden", L"" }));
    EXPECT_EQ(run.layerColours, (std::vector<int> { 0, int(first.GetLayer(0)->GetColour()), int(RGB(1, 2, 3)), 0 }));
    EXPECT_EQ(run.visible, (std::vector<bool> { false, true, false, false }));
    EXPECT_EQ(run.locked, (std::vector<bool> { false, false, true, false }));
    EXPECT_EQ(run.printable, (std::vector<bool> { false, true, false, false }));
    EXPECT_EQ(run.pageCount, 3);
    // Three pages make five entries, with an empty size at both ends.
    EXPECT_EQ(run.pageSizes, (std::vector<CSize> { CSize(0, 0), CSize(kInch, kInch), CSize(kInch, kInch), CSize(kInch, kInch),
                                                   CSize(0, 0) }));

    m_doc->GetDrawingScale().SetUnit(3);
    ExportPluginRun scaled;
    scaled.pluginResources = m_pluginResources;
    Export(scaled);
    // The expected value is the scale's page unit, not the 3 set above, as that is what the
    // interface passes on.
    EXPECT_EQ(scaled.scaleUnit, m_doc->GetDrawingScale().GetPageUnit());
}

// Page -1 asks for the whole document, other values for one spread counted from 0. A cancel counts
// only if pages remain: it stops the run over three spreads after the first, but with a single
// page the work is already complete and the answer stays true.
TEST_F(ExportInfoTest, PagesRenderInOrderUntilCancelledAndAnswerTrueOnlyWhenAllWereRendered)
{
    struct Case {
        const char* name;
        int page;
        bool quit, cancel;
        bool rendered;
        std::vector<bool> pixels;  // the first, second and third spread's squares
        size_t drawings;
    };
    const Case cases[] = {
        { "every page", -1, false, false, true, { true, true, true }, 3 },
        { "the second page only", 1, false, false, true, { false, true, false }, 1 },
        { "the program ends before the first page", -1, true, false, false, { false, false, false }, 0 },
        { "cancelled while the first of three renders", -1, false, true, false, { true, false, false }, 1 },
        { "cancelled while the only page renders", 2, false, true, true, { false, false, true }, 1 },
        { "a page that names no spread", 3, false, false, false, { false, false, false }, 0 },
    };
    // The document's suspend count is read during each drawing and again after the export, to see
    // the hold taken and released.
    CAutoSave* pAutoSave = CAutoSave::Of(*m_doc);
    ASSERT_NE(pAutoSave, nullptr) << "the program's recovery copy is made with the document";
    // Taken before any export, because the plug-in switches the handle and leaves it switched.
    const HINSTANCE program = AfxGetResourceHandle();
    for (const Case& c : cases) {
        ExportPluginRun run;
        run.page = c.page;
        run.pluginResources = m_pluginResources;
        run.quitBeforeRendering = c.quit;
        run.cancelOnFirstDrawing = c.cancel;
        std::vector<int> holds;
        // The lambda refers to locals of this loop. It is called only inside Export, so they are
        // still there.
        run.onDrawing = [&] { holds.push_back(pAutoSave->GetSuspendCount()); };
        Export(run);
        EXPECT_EQ(run.rendered, c.rendered) << c.name;
        EXPECT_EQ(run.pixels, c.pixels) << c.name;
        // Each square is one fill, so labels count the drawings. This also guards the loops below,
        // which would check nothing if the lists were empty.
        EXPECT_EQ(run.statusLabels.size(), c.drawings) << c.name;
        for (const CString& label : run.statusLabels)
            EXPECT_EQ(label, CString(L"Page 1 of 1")) << c.name << ": however many pages";
        for (const HINSTANCE h : run.resourcesWhileDrawing)
            EXPECT_EQ(h, program) << c.name << ": the document draws with the program's resources";
        EXPECT_EQ(run.resourcesAfter, m_pluginResources) << c.name << ": the plug-in's own again";
        for (const int hold : holds)
            EXPECT_EQ(hold, 1) << c.name << ": no recovery copy while pages draw";
        EXPECT_EQ(pAutoSave->GetSuspendCount(), 0) << c.name;
        EXPECT_EQ(::FindWindowW(nullptr, run.caption), nullptr) << c.name << ": the status window is gone";
        // Save ends with the plug-in's handle still set, so the next case would otherwise start
        // from the wrong one.
        AfxSetResourceHandle(program);
    }
}
