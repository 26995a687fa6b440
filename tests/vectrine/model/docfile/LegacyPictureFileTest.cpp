// Documents of the oldest format: a compound file whose picture is the text
// stream "CONTENTS" opens as a current document, saves as one and reopens
// the same; anything that is not such a picture gives the message of a file
// that is no document, and opens nothing.
#include "DocFileTestSupport.h"
#include "../LegacyPictureFixtures.h"

#include "model/document/Guides.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/bitmaps/FillSharedBitmapHq.h"

#include <Common/Printer.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <vntext.h>

#include <filesystem>

using namespace DocFileTest;
namespace fixtures = LegacyPictureFixtures;

namespace {

// Each test gets its own temporary folder, and message boxes go to the shared list for as long as
// it runs.
class LegacyPictureFileTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        Messages::Shown().clear();
        m_previousHook = VnSetMessageBoxHook(&Messages::Hook);
    }
    void TearDown() override
    {
        // The earlier hook is put back, so tests that run later in the same program don't record
        // into this list.
        VnSetMessageBoxHook(m_previousHook);
        CoreTest::TearDown();
    }

    CString PathOf(const char* name) const { return Win(m_folder.Native(name)); }
    std::string NativeOf(const char* name) const { return m_folder.Native(name); }

    // A compound file of the oldest kind: its "CONTENTS" stream only (none
    // when the text is null).
    void WriteLegacy(const char* name, const std::string* pText)
    {
        IStorage* root = nullptr;
        // The helper returns on failure but the test goes on. The create flag lets the cases of
        // one test write the same file name again and again.
        ASSERT_EQ(StgCreateDocfile(PathOf(name), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &root), S_OK);
        CKStorage storage(root, true);
        // The text is stored byte for byte, with no compression and no closing zero. A null text
        // still yields a valid compound file, with another stream in it, so the missing "CONTENTS"
        // is all that is wrong.
        if (pText != nullptr)
            WriteStream(storage, L"CONTENTS", Bytes(pText->begin(), pText->end()));
        else
            WriteStream(storage, L"OTHER", Bytes(4, 1));
        storage.Commit();
    }

    TestSupport::TempFolder m_folder;
    VN_MESSAGEBOX_HOOK m_previousHook { nullptr };
};

// Every object of the first spread, in stacking order, by class name.
std::vector<std::string> ClassesOf(CVectrineDoc& doc)
{
    std::vector<std::string> names;
    // Reads the current layer only. The class name comes from the runtime class, so it is that of
    // the actual object and not of a base.
    CLayer* pLayer = doc.GetSpread(0)->GetCurrentLayer();
    for (int i = 0; i < pLayer->GetCount(); ++i)
        names.push_back(pLayer->GetAt(i)->GetRuntimeClass()->m_lpszClassName);
    return names;
}

TEST_F(LegacyPictureFileTest, AnOldPictureOpensSavesAndReopensAsACurrentDocument)
{
    const std::string text = fixtures::Full().Text();
    WriteLegacy("old.vnd", &text);
    // Taken before the file is probed or opened, to show further down that neither changed it.
    const std::vector<char> before = ReadFile(NativeOf("old.vnd"));
    EXPECT_EQ(CVectrineDoc::ProbeFile(PathOf("old.vnd")), CVectrineDoc::ProbeDocument);

    CVectrineDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(PathOf("old.vnd")));
    EXPECT_TRUE(Messages::Shown().empty()) << (Messages::Shown().empty() ? std::string() : CStringA(Messages::Shown()[0].c_str()).GetString());
    // The document reports the version of the file it came from until it is saved; the check after
    // saving expects the current one.
    EXPECT_EQ(doc.GetFileVersion(), 4u);
    // In 1/72000 inch this is a sheet of 8.5 by 5.5 inches, with margins of half an inch.
    EXPECT_EQ(doc.GetDocModel().GetDocSheetSize(), CSize(612000, 396000));
    EXPECT_EQ(doc.GetDocModel().GetMargins(), CRect(36000, 36000, 36000, 36000));
    CSpread* pSpread = doc.GetSpread(0);
    // The size is asserted because the next line reads the second guide, which has to exist; it
    // lies one inch along, at 72000.
    ASSERT_EQ(pSpread->GetHorizontalGuides().GetSize(), 2);
    EXPECT_EQ(pSpread->GetHorizontalGuides()[1], 72000);
    ASSERT_EQ(pSpread->GetVerticalGuides().GetSize(), 1);
    // Combinations became their curves (the empty one nothing), the placed
    // picture a curve with a bitmap fill.
    const std::vector<std::string> expected = { "CQsGroup1Do", "CQsGroup1Do", "CArtTextDo", "CPolyCurveDo",
                                                "CPolyCurveDo", "CGroupDo", "CPolyCurveDo", "CPolyCurveDo",
                                                "CPolyCurveDo", "CEnvelopeDo", "CQsGroup1Do", "CArtTextDo" };
    EXPECT_EQ(ClassesOf(doc), expected);
    // Index 8 is the ninth name in the list above, the curve that the placed picture became. The
    // class name doesn't tell it from the other curves, so its fill is checked.
    auto* pPicture = dynamic_cast<CFilledDo*>(pSpread->GetCurrentLayer()->GetAt(8));
    ASSERT_NE(pPicture, nullptr);
    EXPECT_NE(dynamic_cast<const CFillSharedBitmapHq*>(&pPicture->GetFill(false, true)), nullptr);
    EXPECT_EQ(ReadFile(NativeOf("old.vnd")), before) << "opening leaves the file as it was";

    // Drawn for people to look at: the sheet, and its top left corner where
    // the curves of 16-bit points lie.
    {
        QuarnGDI::CBitmapRC target;
        const CRect sheet(0, 0, 612000, 396000);
        // 1224 by 792 pixels for 612000 by 396000 units makes 500 units a pixel in both
        // directions, the divisor used for the samples below.
        ASSERT_TRUE(target.Create(1224, 792, &sheet));
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        pSpread->Render(stack, CSpread::DrawFlagLayers);
        // The folder has to exist before the first picture is saved; the second block relies on it
        // too.
        std::filesystem::create_directories(VN_PICTURES_DIR);
        EXPECT_TRUE(target.GetBitmap()->Save(CString((std::filesystem::path(VN_PICTURES_DIR) / "legacy-picture.png").string().c_str())));
        // Takes a place in document units: 80000, 50000 is pixel 160, 100. The mask drops the top
        // byte, and what is left reads as red, green, blue from the high end, so red is FF0000
        // here and not 0000FF as in a COLORREF.
        const auto pixel = [&](int x, int y) { return target.GetPixel(x / 500, y / 500) & 0xFFFFFF; };
        EXPECT_EQ(pixel(80000, 50000), DWORD(0xFF0000)) << "the red rounded rectangle";
        EXPECT_EQ(pixel(370000, 60000), DWORD(0xFFFF00)) << "the yellow star's middle (ink 00FFFF: red and green)";
        // Smooth drawing mixes neighbouring pixels, so no exact colour is expected. The low byte
        // is blue and must be more than three times the red in the high byte.
        const DWORD corner = pixel(255000, 125000);
        EXPECT_GT(corner & 0xFF, 3 * ((corner >> 16) & 0xFF)) << "the bitmap's blue top left pixel, drawn smoothly";
    }
    {
        QuarnGDI::CBitmapRC target;
        const CRect corner(0, 0, 24000, 20000);
        // A closer view: 960 by 800 pixels for 24000 by 20000 units is 25 units a pixel, so the
        // sample at 4000, 14000 is pixel 160, 560.
        ASSERT_TRUE(target.Create(960, 800, &corner));
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        pSpread->Render(stack, CSpread::DrawFlagLayers);
        EXPECT_TRUE(target.GetBitmap()->Save(CString((std::filesystem::path(VN_PICTURES_DIR) / "legacy-picture-corner.png").string().c_str())));
        const auto pixel = [&](int x, int y) { return target.GetPixel(x / 25, y / 25) & 0xFFFFFF; };
        EXPECT_EQ(pixel(4000, 14000), DWORD(0x66D966)) << "the curve's first figure, tinted green";
    }

    // Saved under another name, so the old file stays and the new one is read by a second document
    // that shares nothing with the first.
    ASSERT_TRUE(doc.OnSaveDocument(PathOf("current.vnd")));
    EXPECT_EQ(doc.GetFileVersion(), unsigned(CVectrineDoc::kCurrentFileVersion));
    CVectrineDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(PathOf("current.vnd")));
    // The same drawing: model, settings and the spread's record byte for byte.
    ExpectSameDrawing(doc, reopened, false);
    EXPECT_EQ(ClassesOf(reopened), expected);
}

TEST_F(LegacyPictureFileTest, TheFirstVersionTakesItsSheetFromThePaper)
{
    fixtures::Picture p;
    p.header = "{{Vectrine Picture V1.0 }{";
    // The first entry holds a rectangle of 1000 by 2000. The test makes sure that it isn't taken
    // for the sheet size.
    p.body = { "r {0,0 1000,2000}", "o {1 0 { b{0,0,72000,72000} f {1 {c00FF00 t100}} } }" };
    const std::string text = p.Text();
    WriteLegacy("first.vnd", &text);
    CVectrineDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(PathOf("first.vnd")));
    EXPECT_EQ(doc.GetFileVersion(), 1u);
    CVnDocModel defaults(QuarnUiGdi::DocModel::TypeDrawing);
    defaults.SetDefaults();
    // The size is asked for at 12 units a point and scaled to the document's 1000 a point. A side
    // of 7344, which is 8.5 inches, becomes 612000. The expected value follows the default paper
    // code and isn't fixed in the test.
    const CSize paper = QCPrinter::GetPaperSizeFor(defaults.GetPaperCode(), 12.0);
    EXPECT_EQ(doc.GetDocModel().GetDocSheetSize(), CSize(::MulDiv(paper.cx, 1000, 12), ::MulDiv(paper.cy, 1000, 12)));
    EXPECT_NE(doc.GetDocModel().GetDocSheetSize(), CSize(1000, 2000));
    EXPECT_EQ(ObjectCount(doc), 1);
}

TEST_F(LegacyPictureFileTest, WhatIsNoOldPictureOpensNothing)
{
    const std::string full = fixtures::Full().Text();
    const struct {
        const char* what;
        // No value stands for a file without a "CONTENTS" stream, which differs from a stream
        // holding an empty text.
        std::optional<std::string> text;
    } cases[] = {
        { "version 4.01", std::string("{{Vectrine Picture V4.01 }{ }}") },
        { "version 0.99", std::string("{{Vectrine Picture V0.99 }{ }}") },
        { "no CONTENTS stream", std::nullopt },
        { "another header", std::string("{{Vectrine Drawing V2.0 }{ }}") },
        { "the picture cut in its objects", full.substr(0, full.size() / 2) },
        { "a kind 12 object", std::string("{{Vectrine Picture V4.0 }{ o {1 12 { } } }}") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is shared by all cases of the loop, so without this the second case would find
        // two messages.
        Messages::Shown().clear();
        WriteLegacy("bad.vnd", c.text ? &*c.text : nullptr);
        // Read anew for each case, as each one replaces the file of the same name.
        const std::vector<char> before = ReadFile(NativeOf("bad.vnd"));
        CVectrineDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(PathOf("bad.vnd")));
        // Exactly one message is expected, so a failure reported twice fails the test as well.
        EXPECT_EQ(Messages::Ids(), std::vector<int>{ 401 });
        // Matters most for the picture cut in half: objects read before the cut must not stay in
        // the document.
        EXPECT_EQ(ObjectCount(doc), 0);
        EXPECT_EQ(ReadFile(NativeOf("bad.vnd")), before);
    }
}

} // namespace
