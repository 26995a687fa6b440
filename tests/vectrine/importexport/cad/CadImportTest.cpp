// CAD drawings opened as new documents in the running program: drawings
// ezdxf writes arrive at ezdxf's own coordinates on their layers, the
// import leaves nothing to undo and every other open drawing as it was,
// and drawings that cannot be read give a message and no document.
#include "../../app/AppTestSupport.h"

#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "importexport/import/CADImporter.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/document/DrawingScale.h"
#include "model/units/Measure.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <Common/CmdStack.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <Story/Story.h>
#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

CVectrineApp theApp;

namespace {

PrivateWorld g_world;
std::vector<std::wstring> g_boxes;

int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text ? text : L"");
    return IDOK;
}

// Drawing units (millimetres, and unitless drawings) to document units.
constexpr double kMm = 72000 / 25.4;
// Curves are cubic pieces of arcs and sampled splines: a tenth of a
// millimetre is well within what either gives.
constexpr double kTolerance = 0.1 * kMm;

std::string Script()
{
    return std::string(VN_TEST_DATA_DIR) + "/make_drawing.py";
}

// One model-space entity as ezdxf sees it: its layer, kind and extents.
struct Entity {
    std::string layer;
    std::string kind;
    double x0, y0, x1, y1;
};

std::vector<Entity> ReadExpected(const std::string& path)
{
    std::vector<Entity> entities;
    std::ifstream in(path + ".expected");
    Entity e;
    while (in >> e.layer >> e.kind >> e.x0 >> e.y0 >> e.x1 >> e.y1)
        entities.push_back(e);
    return entities;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A drawing's extents in drawing units, as document units with y downwards.
CRect DocumentBox(const Entity& e)
{
    return CRect(int(std::lround(e.x0 * kMm)), int(std::lround(-e.y1 * kMm)), int(std::lround(e.x1 * kMm)),
                 int(std::lround(-e.y0 * kMm)));
}

::testing::AssertionResult Near(const CRect& actual, const CRect& expected)
{
    if (std::abs(actual.left - expected.left) <= kTolerance && std::abs(actual.top - expected.top) <= kTolerance &&
        std::abs(actual.right - expected.right) <= kTolerance &&
        std::abs(actual.bottom - expected.bottom) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.left << ", " << actual.top << ", " << actual.right << ", "
                                         << actual.bottom << ") instead of (" << expected.left << ", " << expected.top
                                         << ", " << expected.right << ", " << expected.bottom << ")";
}

// The outline box of an object without its line: the union of its curves,
// through groups.
CRect CurveBox(const CBaseDo* pObject)
{
    CRect box;
    if (const auto* pCurve = dynamic_cast<const CPolyCurveDo*>(pObject)) {
        const Q2DPolyCurve* pCurves = const_cast<CPolyCurveDo*>(pCurve)->GetEditCurves();
        if (pCurves != nullptr)
            box = pCurves->GetBBox();
    } else if (const auto* pGroup = dynamic_cast<const CGroupDo*>(pObject)) {
        // Lines have boxes without area, which a union of rectangles drops.
        for (int i = 0; i < pGroup->GetCount(); ++i) {
            const CRect inner = CurveBox(pGroup->GetItem(i));
            box = i == 0 ? inner
                         : CRect(std::min(box.left, inner.left), std::min(box.top, inner.top),
                                 std::max(box.right, inner.right), std::max(box.bottom, inner.bottom));
        }
    }
    return box;
}

COLORREF SolidFill(const CBaseDo* pObject)
{
    const auto* pFilled = dynamic_cast<const CFilledDo*>(pObject);
    const auto* pFill =
        pFilled != nullptr ? dynamic_cast<const QuarnGDI::CFillSolid*>(&pFilled->GetFill(false, false)) : nullptr;
    return pFill != nullptr ? pFill->GetRGB() : COLORREF(-1);
}

class CadImport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_world.Create(TestMachineRegistry());
        VnSetMessageBoxHook(&AnswerBox);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }

    static void TearDownTestSuite() { g_world.Remove(); }

    void SetUp() override
    {
        PumpMessages(theApp);
        g_boxes.clear();
        // Each test starts with one empty drawing.
        if (Documents().empty())
            theApp.GetDocTemplate()->OpenDocumentFile(nullptr);
        std::vector<CVectrineDoc*> documents = Documents();
        for (size_t i = 1; i < documents.size(); ++i)
            documents[i]->OnCloseDocument();
        PumpMessages(theApp);
    }

    static std::vector<CVectrineDoc*> Documents()
    {
        std::vector<CVectrineDoc*> documents;
        CVNTemplate* pTemplate = theApp.GetDocTemplate();
        for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            documents.push_back(dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)));
        return documents;
    }

    // A drawing ezdxf writes, with what ezdxf reads of it beside it.
    std::string Drawing(const std::string& version)
    {
        const std::string file = m_folder.Native("drawing-" + version + ".dxf");
        EXPECT_EQ(TestSupport::RunProgram({ "/usr/bin/python3", Script(), "drawing", file, version }), 0);
        return file;
    }

    // The streams of a document's spreads as saved.
    static std::string ArchiveForm(CVectrineDoc* pDoc)
    {
        std::string form;
        for (int i = 0; i < pDoc->GetSpreadCount(); ++i) {
            CSpread* pSpread = pDoc->GetSpread(i);
            form += TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { pSpread->Serialize(ar); }));
            form += "|";
        }
        return form;
    }

    static CDocument* Open(const std::string& file)
    {
        CDocument* pDocument = theApp.OpenDocumentFile(VnFromNativePath(file).c_str());
        PumpMessages(theApp);
        return pDocument;
    }

    TestSupport::TempFolder m_folder;
};

TEST_F(CadImport, EzdxfDrawingsOpenAsNewUntitledDrawingsAtEzdxfsCoordinates)
{
    for (const std::string version : { "R12", "R2000", "R2018" }) {
        SCOPED_TRACE(version);
        const std::string file = Drawing(version);
        const std::vector<Entity> expected = ReadExpected(file);
        ASSERT_FALSE(expected.empty());
        const size_t before = Documents().size();
        auto* pDoc = dynamic_cast<CVectrineDoc*>(Open(file));
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(Documents().size(), before + 1);
        EXPECT_TRUE(g_boxes.empty());
        // Untitled: a save asks for a name, and the DXF file is never written.
        EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
        EXPECT_EQ(pDoc->GetTitle().Find(L".dxf"), -1);
        // Measured in the drawing's millimetres, at 1:1.
        EXPECT_EQ(pDoc->GetDrawingScale().GetPageUnit(), kUnitMillimetres);
        EXPECT_EQ(pDoc->GetDrawingScale().GetWorldUnit(), kUnitMillimetres);
        EXPECT_FALSE(pDoc->GetDrawingScale().IsScaled());

        // The drawing's layers in its order, without the empty layer the new
        // document began with.
        CSpread* pSpread = pDoc->GetSpread(0);
        std::vector<std::string> names;
        for (int i = 0; i < pSpread->GetLayerCount(); ++i)
            names.push_back(VnWideToUtf8(pSpread->GetLayer(i)->GetName().GetString()));
        EXPECT_EQ(names, (std::vector<std::string> { "0", "Defpoints", "A", "B", "Hidden" }));
        auto layer = [&](const std::string& name) -> CLayer* {
            for (int i = 0; i < pSpread->GetLayerCount(); ++i)
                if (VnWideToUtf8(pSpread->GetLayer(i)->GetName().GetString()) == name)
                    return pSpread->GetLayer(i);
            return nullptr;
        };
        ASSERT_NE(layer("Hidden"), nullptr);
        EXPECT_TRUE(layer("B")->HasFlag(CLayer::FlagLocked));
        EXPECT_TRUE(layer("B")->HasFlag(CLayer::FlagVisible));
        EXPECT_FALSE(layer("A")->HasFlag(CLayer::FlagLocked));
        EXPECT_FALSE(layer("Hidden")->HasFlag(CLayer::FlagVisible));
        // An insert of a block without entities leaves no empty group.
        EXPECT_EQ(layer("0")->GetCount(), 0);

        // Every entity, in file order on its layer, as the object of its kind
        // at ezdxf's extents.
        std::map<std::string, int> next;
        for (const Entity& e : expected) {
            if (e.kind == "INSERT-EMPTY")
                continue;
            SCOPED_TRACE(e.kind);
            CLayer* pLayer = layer(e.layer);
            ASSERT_NE(pLayer, nullptr);
            const int index = next[e.layer]++;
            ASSERT_LT(index, pLayer->GetCount());
            CBaseDo* pObject = pLayer->GetItem(index);
            if (e.kind == "TEXT" || e.kind == "MTEXT") {
                auto* pText = dynamic_cast<CArtTextDo*>(pObject);
                ASSERT_NE(pText, nullptr);
                const CString text = pText->GetTextAtt()->GetStory()->GetText();
                EXPECT_EQ(text.Left(4), CString(e.kind == "TEXT" ? L"Hell" : L"Line"));
                // A line of text starts its baseline at the insertion point;
                // a paragraph hangs from it.
                const CRect box = pText->GetBoundsRect(0);
                EXPECT_NEAR(box.left, e.x0 * kMm, 1 * kMm);
                // Its capitals stand as high as the drawing says: the
                // size is the height over the face's own capital ratio.
                const Story::CGlyphAtts& atts = pText->GetTextAtt()->GetStory()->GetGlyphAtts(0);
                CCADImporter probe;
                const double ratio = probe.GetCapHeight(atts.GetFace(), false, false);
                EXPECT_GT(ratio, 0.5);
                EXPECT_LT(ratio, 0.9);
                EXPECT_NEAR(atts.GetInt(Story::GlyphIntSize) * ratio, (e.kind == "TEXT" ? 2.5 : 3) * kMm, 0.02 * kMm);
                if (e.kind == "TEXT") {
                    EXPECT_LT(box.top, -e.y0 * kMm);
                    EXPECT_NEAR(box.bottom, -e.y0 * kMm, 1 * kMm);
                } else {
                    EXPECT_NEAR(box.top, -e.y0 * kMm, 1 * kMm);
                    EXPECT_GT(box.bottom, -e.y0 * kMm + 6 * kMm);  // two lines of 3 mm capitals
                }
            } else if (e.kind == "DIMENSION") {
                auto* pDimension = dynamic_cast<CDimensionLineDo*>(pObject);
                ASSERT_NE(pDimension, nullptr);
                EXPECT_EQ(pDimension->GetEndPoint(0), CPoint(int(std::lround(e.x0 * kMm)), int(std::lround(-e.y0 * kMm))));
                EXPECT_EQ(pDimension->GetEndPoint(1), CPoint(int(std::lround(e.x1 * kMm)), int(std::lround(-e.y1 * kMm))));
                // The dimension line passes through the drawing's (0, -10);
                // the extension lines reach a little past it.
                const int bottom = pDimension->GetBoundsRect(0).bottom;
                EXPECT_GE(bottom, 10 * kMm);
                EXPECT_LE(bottom, 10 * kMm + 4 * kMm);
                // It shows what it measures.
                ASSERT_NE(pDimension->GetTextAtt(), nullptr);
                const Story::CStory* pStory = pDimension->GetTextAtt()->GetStory();
                ASSERT_NE(pStory, nullptr);
                EXPECT_FALSE(pStory->GetText(0, pStory->GetClientGlyphCount()).IsEmpty());
                // Its words as high as ezdxf's default dimension text (2.5 mm).
                const Story::CGlyphAtts& glyphs = pStory->GetGlyphAtts(0);
                CCADImporter probe;
                EXPECT_NEAR(glyphs.GetInt(Story::GlyphIntSize) * probe.GetCapHeight(glyphs.GetFace(), false, false),
                            2.5 * kMm, 0.02 * kMm);
                EXPECT_FALSE(pDimension->GetTextBox().IsRectEmpty());
                const QuarnGDI::CFill& words = pDimension->GetFill(true, false);
                EXPECT_NE(dynamic_cast<const QuarnGDI::CFillSolid*>(&words), nullptr);
            } else if (e.kind == "INSERT") {
                auto* pGroup = dynamic_cast<CGroupDo*>(pObject);
                ASSERT_NE(pGroup, nullptr);
                // The outer block holds the inner one's group and a circle.
                ASSERT_EQ(pGroup->GetCount(), 2);
                EXPECT_NE(dynamic_cast<CGroupDo*>(pGroup->GetItem(0)), nullptr);
                EXPECT_TRUE(Near(CurveBox(pGroup), DocumentBox(e)));
            } else {
                auto* pCurve = dynamic_cast<CPolyCurveDo*>(pObject);
                ASSERT_NE(pCurve, nullptr) << pObject->GetRuntimeClass()->m_lpszClassName;
                EXPECT_TRUE(Near(CurveBox(pCurve), DocumentBox(e)));
            }
            if (e.kind == "HATCH") {
                // Two boundaries, the hole subtracted: one object with the
                // hatch's colour (yellow, index 2).
                EXPECT_EQ(SolidFill(pObject), RGB(255, 255, 0));
                EXPECT_GE(static_cast<CPolyCurveDo*>(pObject)->GetEditCurves()->GetSize(), 2);
            }
            if (e.kind == "LWPOLYLINE") {
                // A line weight of 100 (one millimetre).
                ASSERT_NE(pObject->GetLineStyle(), nullptr);
                EXPECT_DOUBLE_EQ(pObject->GetLineStyle()->GetWidth(), 2834.6456692913385);
            }
            if (e.kind == "LINE") {
                ASSERT_NE(pObject->GetLineStyle(), nullptr);
                EXPECT_NE(dynamic_cast<const QuarnGDI::CLineStyleDashed*>(pObject->GetLineStyle()), nullptr);
            }
        }
        for (const auto& [name, count] : next)
            EXPECT_EQ(layer(name)->GetCount(), count) << name;

        // Nothing to undo, nothing selected.
        EXPECT_FALSE(pDoc->GetCmdStack().CanUndo());
        EXPECT_EQ(pDoc->GetSelection().GetCount(), 0);
    }
}

// For people to look at: the import drawn as the program draws it, beside
// ezdxf's own drawing add-on's picture of the same file.
TEST_F(CadImport, PicturesOfAnImportBesideEzdxfsOwn)
{
    const std::string file = Drawing("R2018");
    auto* pDoc = dynamic_cast<CVectrineDoc*>(Open(file));
    ASSERT_NE(pDoc, nullptr);
    CSpread* pSpread = pDoc->GetSpread(0);
    CRect area;
    for (int i = 0; i < pSpread->GetLayerCount(); ++i) {
        const CRect box = pSpread->GetLayer(i)->GetBounds();
        if (!box.IsRectEmpty())
            area = area.IsRectEmpty() ? box : (area | box);
    }
    ASSERT_FALSE(area.IsRectEmpty());
    area.InflateRect(area.Width() / 20, area.Height() / 20);
    // About 800 pixels across.
    const int unitsPerPixel = std::max(1, area.Width() / 800);
    QuarnGDI::CBitmapRC target;
    ASSERT_TRUE(target.Create(area.Width() / unitsPerPixel, area.Height() / unitsPerPixel, &area));
    target.Clear(RGB(255, 255, 255));
    QuarnGDI::CRenderContextStack stack(&target);
    for (int i = 0; i < pSpread->GetLayerCount(); ++i)
        pSpread->GetLayer(i)->Render(stack);
    // Something drawn beside the white.
    int inked = 0;
    for (int y = 0; y < area.Height() / unitsPerPixel; ++y)
        for (int x = 0; x < area.Width() / unitsPerPixel; ++x)
            inked += (target.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    EXPECT_GT(inked, 1000);
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string ours = (std::filesystem::path(VN_TEST_OUTPUT) / "import-R2018.png").string();
    EXPECT_TRUE(target.GetBitmap()->Save(CString(ours.c_str()))) << ours;

    const std::string theirs = (std::filesystem::path(VN_TEST_OUTPUT) / "ezdxf-R2018.png").string();
    if (TestSupport::RunProgram({ "/usr/bin/python3", "-c", "import matplotlib" }) != 0)
        GTEST_SKIP() << "python3-matplotlib is missing: no picture of ezdxf's";
    EXPECT_EQ(TestSupport::RunProgram({ "/usr/bin/python3", Script(), "picture", file, theirs }), 0);
}

TEST_F(CadImport, AnImportLeavesEveryOtherOpenDrawingAsItWas)
{
    // Another drawing, with an object on each of two layers, active while
    // the import runs and merges layers and combines outlines.
    CVectrineDoc* pOther = Documents().front();
    CSpread* pSpread = pOther->GetSpread(0);
    pSpread->InsertLayer(0, new CLayer(CString(L"Under")));
    for (int i = 0; i < 2; ++i) {
        Q2DCurve curve;
        curve.AddRect(CRect(1000 * i, 0, 1000 * i + 5000, 5000));
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
        object->SetFill(QuarnGDI::CFillSolid(RGB(40, 90, 200)), false, true);
        pSpread->GetLayer(i)->Add(object.Get());
        object->GetRotationCentre();
        pOther->GetSelection().Add(object.Get(), 0);
    }
    pOther->ClearCmdStack();
    const std::string before = ArchiveForm(pOther);
    const int selected = pOther->GetSelection().GetCount();

    const std::string bytes = ReadBytes(Drawing("R2018"));
    CVectrineDoc* pImported = nullptr;
    {
        CCADImporter importer;
        ASSERT_TRUE(importer.LoadFromMemory(bytes.data(), bytes.size()));
        pImported = dynamic_cast<CVectrineDoc*>(theApp.GetDocTemplate()->OpenDocumentFile(nullptr));
        ASSERT_NE(pImported, nullptr);
        // The other drawing's view is the active one from here on.
        POSITION pos = pOther->GetFirstViewPosition();
        CView* pView = pOther->GetNextView(pos);
        pView->GetParentFrame()->ActivateFrame();
        PumpMessages(theApp);
        ASSERT_EQ(CVectrineDoc::GetActiveDoc(), pOther);

        importer.ApplyTo(pImported);
        importer.BeginSelectionMode();
        importer.CombineSelection(0);
        importer.MergeLayers(2, true, false);
    }
    PumpMessages(theApp);
    EXPECT_EQ(ArchiveForm(pOther), before);
    EXPECT_EQ(pOther->GetSelection().GetCount(), selected);
    EXPECT_EQ(pOther->GetSpread(0)->GetLayerCount(), 2);
    EXPECT_FALSE(pOther->GetCmdStack().CanUndo());
    // The merge went to the imported drawing: one layer, "A", holding all.
    ASSERT_EQ(pImported->GetSpread(0)->GetLayerCount(), 1);
    EXPECT_EQ(pImported->GetSpread(0)->GetLayer(0)->GetName(), CString(L"A"));
    EXPECT_GE(pImported->GetSpread(0)->GetLayer(0)->GetCount(), 10);
}

TEST_F(CadImport, DrawingsThatCannotBeReadGiveAMessageAndNoDocument)
{
    const std::string good = ReadBytes(Drawing("R2018"));
    auto dxf = [](const std::string& blocks, const std::string& entities) {
        return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
               "0\nENDSEC\n0\nEOF\n";
    };
    auto block = [](const std::string& name, const std::string& entities) {
        return "0\nBLOCK\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n" + entities + "0\nENDBLK\n";
    };
    auto insert = [](const std::string& name) { return "0\nINSERT\n2\n" + name + "\n10\n0\n20\n0\n"; };
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += block("N" + std::to_string(i), insert("N" + std::to_string(i + 1)));
    deep += block("N200", "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "empty", "" },
        { "not a drawing", "%PDF-1.4\n" + std::string(200, '\x01') },
        { "cut in the middle", good.substr(0, good.size() / 2) },
        { "cut in a value", good.substr(0, good.find("AcDbLine") + 4) },
        { "a broken group code", dxf("", "0\nLINE\nten\n0\n") },
        { "a huge edge count", dxf("", "0\nHATCH\n91\n1\n92\n0\n93\n2147483647\n") },
        { "a huge hatch path count", dxf("", "0\nHATCH\n91\n999999999\n92\n2\n") },
        { "blocks nested 200 deep", dxf(deep, insert("N0")) },
        { "a block inserting itself", dxf(block("S", insert("S")), insert("S")) },
        { "only entities of kinds not read", dxf("", "0\nWIDGET\n8\n0\n1\nx\n0\n3DSOLID\n1\nabc\n") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = m_folder.Native("bad.dxf");
        WriteBytes(file, c.bytes);
        g_boxes.clear();
        const size_t before = Documents().size();
        EXPECT_EQ(Open(file), nullptr);
        EXPECT_EQ(Documents().size(), before);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_FALSE(g_boxes[0].empty());
    }

    // Entities the reader does not know are passed over; what it knows opens.
    const std::string file = m_folder.Native("unknown.dxf");
    WriteBytes(file, dxf("", "0\nWIDGET\n8\n0\n1\nx\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n0\n3DSOLID\n1\nabc\n"));
    g_boxes.clear();
    auto* pDoc = dynamic_cast<CVectrineDoc*>(Open(file));
    ASSERT_NE(pDoc, nullptr);
    EXPECT_TRUE(g_boxes.empty());
    int objects = 0;
    for (int i = 0; i < pDoc->GetSpread(0)->GetLayerCount(); ++i)
        objects += pDoc->GetSpread(0)->GetLayer(i)->GetCount();
    EXPECT_EQ(objects, 1);
}

} // namespace
