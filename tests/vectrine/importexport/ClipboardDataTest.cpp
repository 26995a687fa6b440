// The selection as clipboard data: the formats a source offers, its private
// copy once detached, pixel sizes at 96 dots an inch, the white and the
// transparent DIB, the key object written as a back-reference, the
// positional stream as the plain one with the place appended, and the areas
// an export source draws.
#include "../model/CoreTestSupport.h"
#include "../model/objects/ObjectsTestSupport.h"

#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "model/pictures/QGdiBitmapFile.h"
#include "importexport/VectrineDataSource.h"
#include "importexport/import/ImportMan.h"
#include "model/document/DocumentContent.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"
#include "model/selection/Selection.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

namespace {

// A serial class of the process that no drawing holds, which counts how
// often it is made.
class CProbeNotContent : public CObject
{
    DECLARE_SERIAL(CProbeNotContent)
public:
    // MFC makes a serial object from an archive through this default constructor, so the counter
    // goes up even when the reading fails afterwards.
    CProbeNotContent() { ++s_made; }
    // The count lasts as long as the process, so a test sets it to 0 right before the reading it
    // wants to watch.
    static inline int s_made = 0;
};
// The class has to be registered under its name. MFC reports badClass for a name it can't find
// too, so with an unknown name the refusal test would pass without reaching the check it is about.
// The schema 1 matches the one that test writes into its class record.
IMPLEMENT_SERIAL(CProbeNotContent, CObject, 1)

class ClipboardData : public CoreTest
{
protected:
    // Each test starts from an empty drawing on a sheet of 4 by 2 inches, at 72000 units an inch,
    // without margins. The base class sets up first, and the sheet goes in through a document
    // model built here.
    void SetUp() override
    {
        CoreTest::SetUp();
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(4 * 72000, 2 * 72000));
        model.SetMargins(CRect(0, 0, 0, 0));
        doc.SetDocModel(model);
    }

    // Puts an object on the first spread and hands back a plain pointer. The caller's smart
    // pointer is mostly a temporary that ends with the statement, so the result is good only as
    // long as the spread, or a selection, still holds the object.
    CBaseDo* Add(const Kernel::CPtr<CPolyCurveDo>& object)
    {
        doc.GetSpread(0)->AddObject(object.Get());
        return object.Get();
    }

    // Builds a selection of its own over the document and leaves the one from doc.GetSelection()
    // alone. The objects go in before the key, since the key is one of them; without a key
    // argument a null key is set.
    CSelection Select(std::initializer_list<CBaseDo*> objects, CBaseDo* pKey = nullptr)
    {
        CSelection selection(&doc);
        CBaseDoVector list;
        for (CBaseDo* p : objects)
            list.emplace_back(p);
        selection.SetObjects(list, 0);
        selection.SetKeyObject(pKey);
        return selection;
    }

    // Writes the selection into a memory file and returns the bytes, which lets the tests compare
    // streams and patch them.
    static TestSupport::Bytes Stream(CVectrineDataSource& source, bool positional)
    {
        CMemFile file;
        source.WriteSelection(file, positional);
        // The length has to be read before Detach, which takes the buffer away and leaves the file
        // at length 0.
        const auto size = static_cast<size_t>(file.GetLength());
        BYTE* p = file.Detach();
        TestSupport::Bytes bytes(p, p + size);
        // After Detach the buffer belongs to the caller. CMemFile allocates with malloc, so free
        // is the match, and the bytes have been copied out by then.
        free(p);
        return bytes;
    }

    CVectrineDoc doc;
};

} // namespace

TEST_F(ClipboardData, FormatsOfferedFollowWhatIsSelected)
{
    CBaseDo* pSquare = Add(ObjectsTest::MakeRect(CRect(0, 0, 72000, 72000)));
    // The text gets the document's story root before its words and joins the spread last; the
    // other tests with text take the first two steps in the same order.
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    text->SetDocumentRoot(&doc.GetStoryRoot());
    text->SetText(L"Words");
    doc.GetSpread(0)->AddObject(text.Get());

    const CLIPFORMAT plain = CVectrineDataSource::GetSelectionFormat();
    const CLIPFORMAT positional = CVectrineDataSource::GetPositionalSelectionFormat();
    const CLIPFORMAT transparent = CVectrineDataSource::GetTransparentDibFormat();
    struct Case {
        const char* name;
        std::vector<CBaseDo*> objects;
        bool text;
    };
    // The same text object stays on the spread in both cases. What changes the offer is whether it
    // is selected, not whether the drawing has it.
    const Case cases[] = {
        { "shape", { pSquare }, false },
        { "shape and text", { pSquare, text.Get() }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSelection selection(&doc);
        CBaseDoVector list(c.objects.begin(), c.objects.end());
        selection.SetObjects(list, 0);
        // Made on the heap because this source is used through its COM interface and ends by its
        // reference count, unlike the sources on the stack in the other tests.
        auto* pSource = new CVectrineDataSource(&selection);
        pSource->OfferFormats(nullptr, FALSE, nullptr, nullptr);
        COleDataObject data;
        // GetInterface adds no reference, and FALSE tells the data object not to release one when
        // it lets go. The count of 1 from the construction is therefore still there for
        // InternalRelease at the end of the loop.
        data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
        for (CLIPFORMAT format : { plain, positional, transparent, static_cast<CLIPFORMAT>(CF_DIB),
                                   static_cast<CLIPFORMAT>(CF_METAFILEPICT) })
            EXPECT_TRUE(data.IsDataAvailable(format)) << format;
        // Plain text is on offer only when the selection holds a text object. IsDataAvailable
        // gives a BOOL, hence the comparison before it meets the bool.
        EXPECT_EQ(data.IsDataAvailable(CF_UNICODETEXT) != FALSE, c.text);
        data.Release();
        pSource->InternalRelease();
    }
}

TEST_F(ClipboardData, ADetachedSourceKeepsWhatWasCopiedAndWhereItStood)
{
    CBaseDo* pSquare = Add(ObjectsTest::MakeRect(CRect(72000, 36000, 144000, 108000)));
    CBaseDo* pOther = Add(ObjectsTest::MakeRect(CRect(0, 0, 36000, 36000)));
    CSelection selection = Select({ pSquare, pOther }, pSquare);
    CVectrineDataSource source(&selection);
    // Both streams and the rectangle are taken while the source still looks at the live document,
    // as the measure for everything after the detaching.
    const TestSupport::Bytes plainBefore = Stream(source, false);
    const TestSupport::Bytes positionalBefore = Stream(source, true);
    const CRect rectBefore = source.GetRect();

    source.DetachFromDocument();
    ASSERT_TRUE(source.IsDetached());
    // A detached source still has a document, but another one than the drawing it was copied from.
    ASSERT_NE(source.GetDocument(), nullptr);
    EXPECT_NE(source.GetDocument(), &doc);
    // Detaching twice changes nothing.
    source.DetachFromDocument();
    // The drawing changes after the copy: the clipboard does not.
    pSquare->Transform(Q2DLtGeneral(2, 0, 5000, 0, 2, 5000));
    // This object alone gives the selection its left and top edge at 0. If the source still looked
    // at the drawing, the rectangle and the bounds below would shrink or move.
    doc.GetSpread(0)->RemoveObject(pOther);
    EXPECT_EQ(TestSupport::Hex(Stream(source, false)), TestSupport::Hex(plainBefore));
    EXPECT_EQ(TestSupport::Hex(Stream(source, true)), TestSupport::Hex(positionalBefore));
    EXPECT_EQ(source.GetRect(), rectBefore);
    ASSERT_NE(source.GetSelectionInfo(), nullptr);
    // The union of the two squares as they were copied: from 0, 0 of the small one to 144000,
    // 108000 of the big one.
    EXPECT_EQ(source.GetSelectionInfo()->GetBounds(), CRect(0, 0, 144000, 108000));
    // The private copy draws what was copied.
    std::unique_ptr<CDIBitmap> dib(source.RenderDib(96, false));
    // The width is 144000 units, so 144000 * 96 / 72000 = 192 pixels, with one pixel allowed
    // either way.
    ASSERT_TRUE(dib);
    EXPECT_NEAR(dib->GetDib()->bmiHeader.biWidth, 192, 1);
}

TEST_F(ClipboardData, PixelSizesAtNinetySixDotsAndWhiteOrTransparentDibs)
{
    // A red inch square with an inch of nothing beside it.
    Add(ObjectsTest::MakeRect(CRect(0, 0, 72000, 72000)));
    struct Case { CRect rect; LONG width; LONG height; };
    // Pixels are units * 96 / 72000: 72000 gives 96 and 144000 gives 192. The strip of 100 units
    // comes to 0.13 of a pixel and still gets a width of 1, so that a thin area has a bitmap at
    // all.
    const Case cases[] = {
        { CRect(0, 0, 72000, 72000), 96, 96 },
        { CRect(0, 0, 100, 72000), 1, 96 },
        { CRect(0, 0, 144000, 72000), 192, 96 },
    };
    for (const Case& c : cases) {
        // This source is made from a rectangle of the spread with no selection, so the area may
        // reach beyond the objects and take in empty paper.
        CVectrineDataSource source(&doc, 0, nullptr, c.rect);
        for (const bool keepAlpha : { false, true }) {
            std::unique_ptr<CDIBitmap> dib(source.RenderDib(96, keepAlpha));
            ASSERT_TRUE(dib);
            const BITMAPINFOHEADER& header = dib->GetDib()->bmiHeader;
            EXPECT_EQ(header.biWidth, c.width);
            EXPECT_EQ(header.biHeight, c.height);
            // Keeping alpha needs a fourth byte for each pixel; without it the picture is put on
            // white and three are enough.
            EXPECT_EQ(header.biBitCount, keepAlpha ? 32 : 24);
        }
    }
    CVectrineDataSource source(&doc, 0, nullptr, CRect(0, 0, 144000, 72000));
    std::unique_ptr<CDIBitmap> white(source.RenderDib(96, false));
    std::unique_ptr<CDIBitmap> clear(source.RenderDib(96, true));
    ASSERT_TRUE(white && clear);
    // Row 48 (bottom-up), pixel 150: beside the square.
    const auto* pWhite = reinterpret_cast<const BYTE*>(white->GetDib()) + sizeof(BITMAPINFOHEADER);
    // Rows of a DIB are padded to whole DWORDs: 192 * 24 = 4608 bits are 144 DWORDs, so a row
    // takes 576 bytes.
    const size_t whiteRow = ((192 * 24 + 31) / 32) * 4;
    const BYTE* pixel = pWhite + 48 * whiteRow + 150 * 3;
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 255);
    const auto* pClear = reinterpret_cast<const BYTE*>(clear->GetDib()) + sizeof(BITMAPINFOHEADER);
    // Rows of 32-bit pixels need no padding, so the pixel index is row * 192 + column. The byte at
    // offset 3 is alpha: 0 at column 150, where nothing is drawn, and 255 at column 40, within the
    // square's 96 columns.
    EXPECT_EQ(pClear[(48 * 192 + 150) * 4 + 3], 0);
    EXPECT_EQ(pClear[(48 * 192 + 40) * 4 + 3], 255);
    // The enhanced metafile of the same area.
    std::unique_ptr<CEnhMetafile> picture(source.RenderEnhMetafile(96, -1));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->IsValid());
}

TEST_F(ClipboardData, TheKeyObjectIsABackReferenceAndThePlaceFollowsThePlainStream)
{
    // The three squares stand apart and are written in this order, which is what the expected
    // index of each key and the order of the reference numbers rest on.
    CBaseDo* a = Add(ObjectsTest::MakeRect(CRect(0, 0, 1000, 1000)));
    CBaseDo* b = Add(ObjectsTest::MakeRect(CRect(2000, 0, 3000, 1000)));
    CBaseDo* c = Add(ObjectsTest::MakeRect(CRect(4000, 0, 5000, 1000)));
    struct Case { CBaseDo* key; int index; };
    std::vector<WORD> lastTags;
    for (const Case& k : { Case { a, 0 }, Case { b, 1 }, Case { c, 2 } }) {
        CSelection selection = Select({ a, b, c }, k.key);
        CVectrineDataSource source(&selection);
        const TestSupport::Bytes plain = Stream(source, false);
        const TestSupport::Bytes positional = Stream(source, true);
        // The checks below cut 8 bytes off the front and 2 off the end, so a shorter stream has to
        // stop the test here.
        ASSERT_GT(plain.size(), 10u);
        // Schema 16 and the count 3, little-endian.
        EXPECT_EQ(TestSupport::Hex(TestSupport::Bytes(plain.begin(), plain.begin() + 8)), "1000000003000000");
        // The key: an object tag, no class, naming an object written before.
        const WORD tag = static_cast<WORD>(plain[plain.size() - 2] | (plain[plain.size() - 1] << 8));
        // In an MFC archive the tag 0 is a null object, and the high bit marks a class. A tag that
        // is neither is the number of an object already in the stream, so the key isn't written a
        // second time.
        EXPECT_NE(tag, 0);
        EXPECT_EQ(tag & 0x8000, 0);
        lastTags.push_back(tag);
        // The positional stream: the plain one, schema 10 and the rectangle.
        ASSERT_EQ(positional.size(), plain.size() + 4 + 16);
        // A reader that knows only the plain format can read the positional stream the same way,
        // because the place comes after everything else.
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), positional.begin()));
        // The rectangle is the union of the three squares, 0, 0 to 5000, 1000. With its schema it
        // makes the 20 extra bytes: one DWORD and four more.
        EXPECT_EQ(TestSupport::Hex(TestSupport::Bytes(positional.begin() + plain.size(), positional.end())),
                  TestSupport::Hex(TestSupport::Bytes().Dword(10).Dword(0).Dword(0).Dword(5000).Dword(1000)));
        // Read back, the key is the same object of the three.
        CVectrineDoc other;
        // Reading goes into a second document, so the objects found are new ones and the key can't
        // match by being a pointer of the first drawing.
        CSelection read(&other);
        // The memory file works directly on the bytes of the vector, which therefore has to
        // outlive it. The cast is there because the constructor takes a plain pointer; the file is
        // only read from.
        CMemFile file(const_cast<BYTE*>(plain.data()), static_cast<UINT>(plain.size()));
        CImportMan::ReadSelection(file, read, nullptr);
        ASSERT_EQ(read.GetCount(), 3);
        EXPECT_EQ(read.GetKeyObject(), read.GetItem(k.index));
    }
    // Three objects, three different references.
    EXPECT_LT(lastTags[0], lastTags[1]);
    // MFC numbers objects as it writes them, so a key that stands later in the selection has a
    // higher number. A key that always named the first object would fail here.
    EXPECT_LT(lastTags[1], lastTags[2]);
}

TEST_F(ClipboardData, AnExportSourceDrawsItsArea)
{
    CBaseDo* pSquare = Add(ObjectsTest::MakeRect(CRect(72000, 36000, 144000, 108000)));
    const CRect spread = doc.GetSpread(0)->GetBounds();
    CExportOptions options;
    // A null rectangle in the table means the selection's display bounds, which aren't known until
    // the case runs.
    struct Case { int area; bool selected; bool storesSelection; CRect rect; };
    // The selected region falls back to the whole spread when nothing is selected. With a
    // selection it takes over the rectangle but stores no selection; only the area of selected
    // objects keeps one.
    const Case cases[] = {
        { CExportOptions::AreaWholePage, true, false, spread },
        { CExportOptions::AreaSelectedRegion, false, false, spread },
        { CExportOptions::AreaSelectedRegion, true, false, CRect() },
        { CExportOptions::AreaSelectedObjects, true, true, CRect() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        // The document's own selection carries over from case to case, so it is emptied before
        // each one.
        doc.GetSelection().RemoveAll();
        if (c.selected)
            doc.GetSelection().SetSingle(pSquare, 0);
        // The bounds have to be worked out anew after the change, before they are read for the
        // comparison and before the source is built on them.
        doc.GetSelection().RecalcBounds();
        const CRect visible = doc.GetSelection().GetDisplayBounds();
        options.m_nExportArea = c.area;
        CVectrineDataSource source(&doc, 0, options);
        EXPECT_EQ(source.GetSelection() != nullptr, c.storesSelection);
        EXPECT_EQ(source.GetRect(), c.rect.IsRectNull() ? visible : c.rect);
    }
    // The export picture: the options' pixel size, alpha kept.
    options.m_nExportArea = CExportOptions::AreaWholePage;
    // 120 by 60 has the 2 to 1 shape of the 4 by 2 inch sheet. The size comes from the options,
    // not from the sheet at 96 dots, which would be 384 by 192.
    options.m_nWidth = 120;
    options.m_nHeight = 60;
    options.m_nFilterIndex = GetFilterRegistry().FindExportFilter(L"x.png", false);
    CVectrineDataSource source(&doc, 0, options);
    std::unique_ptr<CGdiFile> picture(source.RenderExportPicture(options));
    // The cast gives null both when no picture came back and when it is of another class, so this
    // one check covers the two before the bounds are read.
    ASSERT_NE(dynamic_cast<CQGdiBitmapFile*>(picture.get()), nullptr);
    EXPECT_EQ(picture->GetBounds(), CRect(0, 0, 120, 60));
}

TEST(DocumentContent, OnlyWhatADrawingHoldsIsMadeFromOutsideData)
{
    struct Case { const char* name; bool content; };
    // Objects, their fills, colours and line styles, curves, stories and bitmaps count as content.
    // The parts that make up the document itself, such as spreads, layers, pages, the selection
    // and the tables of defaults, do not.
    const Case cases[] = {
        { "CPolyCurveDo", true }, { "CGroupDo", true }, { "CArtTextDo", true }, { "CConnectorDo", true },
        { "QuarnGDI::CFillSolid", true }, { "QuarnGDI::CRGBColour", true }, { "QuarnGDI::CLineStyleNone", true },
        { "Q2DCurve", true }, { "CStory", true }, { "CDIBitmap", true }, { "CLinkedColour", true },
        { "CSpread", false }, { "CLayer", false }, { "CPage", false }, { "CSelection", false },
        { "CVnDocModel", false }, { "CFillTable", false }, { "CSynchroniseDefaultsTable", false },
        { "CObjectDefaults", false }, { "CColourTableVn", false },
    };
    for (const Case& c : cases) {
        const CRuntimeClass* pClass = CRuntimeClass::FromName(c.name);
        // A misspelt or unregistered name gives null here and stops the test, rather than passing
        // as a class that is no content.
        ASSERT_NE(pClass, nullptr) << c.name;
        EXPECT_EQ(IsDocumentContentClass(pClass) != FALSE, c.content) << c.name;
    }
}

TEST_F(ClipboardData, ASelectionAtTheFarEdgeOfTheCoordinatesHasACentre)
{
    // Pasted data may put objects anywhere the coordinates reach.
    CBaseDo* pFar = Add(ObjectsTest::MakeRect(CRect(2147480000, 2147480000, 2147483000, 2147483000)));
    CSelection selection = Select({ pFar });
    selection.RecalcBounds();
    // The edges add up to 4294963000, more than a LONG holds. Halving a sum wrapped to 32 bits
    // would give -2148 in place of 2147481500.
    EXPECT_EQ(selection.GetOutlineBounds().CenterPoint(), CPoint(2147481500, 2147481500));
}

TEST_F(ClipboardData, AClassNoDrawingHoldsIsRefusedBeforeItIsMadeEvenInsideAnObject)
{
    // An older text record reads one more object of any class: the data
    // names the probe there.
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    text->SetDocumentRoot(&doc.GetStoryRoot());
    text->SetText(L"Old");
    doc.GetSpread(0)->AddObject(text.Get());
    CSelection selection = Select({ text.Get() });
    CVectrineDataSource source(&selection);
    TestSupport::Bytes bytes = Stream(source, false);
    // Schema, count, the class record of "CArtTextDo", then its schema.
    const size_t schemaAt = 8 + 6 + std::string_view("CArtTextDo").size();
    // Makes sure of the layout before a byte is patched, so a change of the format shows up here
    // and not as a puzzling failure further down.
    ASSERT_EQ(std::string(bytes.begin() + 14, bytes.begin() + static_cast<std::ptrdiff_t>(schemaAt)), "CArtTextDo");
    // The low byte of a little-endian number. With 13 the reader takes the way for older text
    // records, the one that expects another object at the end.
    bytes[schemaAt] = 13;
    // In place of the key reference: the probe's class and some bytes.
    bytes.resize(bytes.size() - 2);
    bytes.NewClass(1, "CProbeNotContent").Dword(0).Dword(0);
    CProbeNotContent::s_made = 0;
    CVectrineDoc other;
    CSelection read(&other);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    EXPECT_EQ(TestSupport::ArchiveCause([&] { CImportMan::ReadSelection(file, read, nullptr); }),
              CArchiveException::badClass);
    // The cause alone would not tell whether an object was made and then thrown away. The counter
    // shows that none was.
    EXPECT_EQ(CProbeNotContent::s_made, 0);
    // A reading that fails part of the way leaves the selection empty, without the text that came
    // before the probe.
    EXPECT_EQ(read.GetCount(), 0);
}

TEST_F(ClipboardData, AnOlderTextFrameWiderThanTheCoordinatesIsDamage)
{
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    text->SetDocumentRoot(&doc.GetStoryRoot());
    text->SetText(L"Old");
    doc.GetSpread(0)->AddObject(text.Get());
    CSelection selection = Select({ text.Get() });
    CVectrineDataSource source(&selection);
    TestSupport::Bytes bytes = Stream(source, false);
    const size_t schemaAt = 8 + 6 + std::string_view("CArtTextDo").size();
    bytes[schemaAt] = 13;
    // No older object, then the frame from one end of the range to the other.
    bytes.resize(bytes.size() - 2);
    // The WORD 0 is the null object in the older object's place. Each edge of the frame fits a
    // LONG, but the width from -2000000000 to 2000000000 is 4000000000 and does not.
    bytes.Word(0).Dword(static_cast<DWORD>(-2000000000)).Dword(0).Dword(2000000000).Dword(1000);
    CVectrineDoc other;
    CSelection read(&other);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    // The cause differs from the refused class above: the classes here are fine, and it is the
    // values that are rejected.
    EXPECT_EQ(TestSupport::ArchiveCause([&] { CImportMan::ReadSelection(file, read, nullptr); }),
              CArchiveException::genericException);
    EXPECT_EQ(read.GetCount(), 0);
}

TEST_F(ClipboardData, ATextFrameScaledPastTheCoordinatesKeepsItsBox)
{
    // What an older text record's transform may ask of a pasted frame.
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    text->SetDocumentRoot(&doc.GetStoryRoot());
    text->SetText(L"Far");
    CTextAtt* pFrame = text->GetTextAtt();
    ASSERT_NE(pFrame, nullptr);
    // With a factor of 1e9 and a shift of 2000000000, a coordinate of 1 already lands at
    // 3000000000, beyond a LONG.
    pFrame->Transform(Q2DLtGeneral(1e9, 0, 2000000000, 0, 1e9, 2000000000));
    // The call itself is what is tried here: asking for the bounds has to come back from a frame
    // whose corners can't be held as coordinates.
    text->GetBoundsRect(0);
}
