// PDF files opened as drawings: page sizes and counts, paths as shapes,
// lines and curves, clipping (outside, rectangles, curves), the error
// handler's counts and messages, and files that do not open.
#include "../model/CoreTestSupport.h"

#include "importexport/import/PdfImporter.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/containers/PortholeDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"

#include <Common/PaperSize.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/colour/CMYKColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <Story/GlyphAtts.h>
#include <Story/Story.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>
#include <vnpath.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds a whole PDF as a string. Objects are numbered by their place in the list, starting at 1,
// so references written inside the bodies have to agree with that order, and the first object has
// to be the catalog because the trailer names 1 0 as the root. trailerExtra goes inside the
// trailer dictionary, which is where the locked file gets its /Encrypt and /ID entries.
std::string HandPdf(const std::vector<std::string>& objects, const std::string& header = "%PDF-1.4",
                    const std::string& trailerExtra = "")
{
    std::string out = header + "\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's number,
        // counted in bytes from the start of the header. Text added to the output ahead of this
        // loop shifts the offsets along with it.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list. With four objects the section reads 0 5 and /Size is 5.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[32];
        // A cross-reference entry has to be exactly 20 bytes: ten digits, a space, five digits, a
        // space, the letter, a space and the newline. The space before the newline is part of that
        // width, and the 32-byte buffer leaves room for the terminating null.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailerExtra
        + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Wraps content as a stream object's body. /Length counts the content alone; the newline before
// endstream is not part of it.
std::string Stream(const std::string& content)
{
    return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// Pages of the given media boxes and contents.
std::string Pages(const std::vector<std::pair<std::string, std::string>>& pages, const std::string& header = "%PDF-1.4")
{
    // Object 2, the page tree, starts as an empty placeholder, since its /Kids list needs page
    // numbers that are known only after the loop. The slot must exist from the start so that the
    // pages are numbered from 3.
    std::vector<std::string> objects { "<< /Type /Catalog /Pages 2 0 R >>", "" };
    std::string kids;
    for (const auto& [box, content] : pages) {
        // Each page takes two objects, itself and then its contents. The first page is object 3
        // with contents 4, the second is 5 with contents 6, so the reference to page + 1 holds
        // only while the two are pushed one after the other.
        const size_t page = objects.size() + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + box + "] /Contents " + std::to_string(page + 1)
                          + " 0 R >>");
        objects.push_back(Stream(content));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return HandPdf(objects, header);
}

class PdfImport : public CoreTest
{
protected:
    std::wstring Write(const char* name, const std::string& bytes)
    {
        const std::string path = folder.Native(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a reader opens the path. Binary mode keeps the newlines as single bytes;
        // otherwise the offsets in the cross-reference table could stop matching. A file of the
        // same name is overwritten.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        // Widens the path byte by byte, with no decoding, which gives the same name as long as the
        // path is plain ASCII.
        return std::wstring(path.begin(), path.end());
    }
    // The file imported into doc; the importer stays for its counts.
    bool Import(const std::string& bytes)
    {
        // Opening and importing are separate steps, and a failed open returns before doc is
        // touched. Both the importer and doc are the fixture's, so a test that calls this twice
        // imports the second file over the first.
        const std::wstring path = Write("in.pdf", bytes);
        if (!importer.OpenFile(path.c_str()))
            return false;
        return importer.Import(&doc, nullptr);
    }
    std::vector<CBaseDo*> Objects(int spread = 0)
    {
        // Flattens a spread to one list, layer 0 first and in index order within a layer. The
        // tests rely on this order when they match objects to the order of the drawing operators
        // in the file. A spread that is not there gives an empty list.
        std::vector<CBaseDo*> out;
        CSpread* pSpread = doc.GetSpread(spread);
        for (int l = 0; pSpread && l < pSpread->GetLayerCount(); ++l)
            for (int i = 0; i < pSpread->GetLayer(l)->GetCount(); ++i)
                out.push_back(pSpread->GetLayer(l)->GetAt(i));
        return out;
    }

    // Members are destroyed in reverse order, so the importer goes first, then the document, and
    // the folder that holds the files goes last. Keep the folder declared ahead of the other two.
    TestSupport::TempFolder folder;
    CVectrineDoc doc;
    PdfImporter importer;
};

} // namespace

// Width and height are taken separately: 700 points come from the third page and 900 from the
// second, so the sheet is 700 x 900 although no page has that size. A point is 1000 document
// units, hence 700000 and 900000. That size matches no standard paper, which gives the user code.
TEST_F(PdfImport, PagesTakeTheLargestSizeAndTheFilesCount)
{
    ASSERT_TRUE(Import(Pages({ { "0 0 595.276 841.89", "" }, { "0 0 300 900", "" }, { "0 0 700 100", "" } })));
    EXPECT_EQ(importer.GetPageCount(), 3);
    EXPECT_EQ(doc.GetPageCount(), 3);
    const CSize sheet = doc.GetDocModel().GetDocSheetSize();
    EXPECT_EQ(sheet.cx, 700000);
    EXPECT_EQ(sheet.cy, 900000);
    EXPECT_EQ(doc.GetDocModel().GetPaperCode(), QCPaperSize::DMPAPER_USER_CODE);
}

TEST_F(PdfImport, StandardPagesTakeTheirPaper)
{
    struct Case {
        const char* name;
        const char* box;
        CSize sheet;
        int paper;
    };
    // A near miss snaps to the paper's exact size: 595.28 points would be 595280 units, yet the
    // sheet is expected at 595276. A landscape page keeps its width and height as seen but has the
    // same paper code as the upright one. A size that fits no paper keeps its own measurements, so
    // 600 x 800 stays 600000 x 800000.
    const Case cases[] = {
        { "A4", "0 0 595.276 841.89", CSize(595276, 841890), 9 },
        { "A4 a little off", "0 0 595.28 841.89", CSize(595276, 841890), 9 },
        { "Letter across", "0 0 792 612", CSize(792000, 612000), 1 },
        { "Letter turned by the page", "0 0 612 792", CSize(792000, 612000), 1 },
        { "no standard size", "0 0 600 800", CSize(600000, 800000), QCPaperSize::DMPAPER_USER_CODE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The word "turned" in a case's name is what selects the file with /Rotate 90, so renaming
        // that case changes what it tests. Its box is upright, 612 x 792, and the quarter turn
        // makes the expected sheet 792 x 612.
        const std::string rotate = std::string(c.name).find("turned") != std::string::npos ? " /Rotate 90" : "";
        std::string bytes = Pages({ { c.box, "" } });
        if (!rotate.empty())
            bytes = HandPdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              std::string("<< /Type /Page /Parent 2 0 R /MediaBox [") + c.box + "] /Contents 4 0 R" + rotate + " >>",
                              Stream("") });
        // The cases share one importer and one document, so each import after the first must also
        // replace the sheet size and paper that the previous case left behind.
        ASSERT_TRUE(Import(bytes));
        EXPECT_EQ(doc.GetDocModel().GetDocSheetSize(), c.sheet);
        EXPECT_EQ(doc.GetDocModel().GetPaperCode(), c.paper);
    }
}

TEST_F(PdfImport, PathsBecomeShapesLinesAndCurves)
{
    // y up in the file: a 200 x 100 page; the thin bar is 200 points wide and
    // 2 high; the curve is stroked 3 points wide.
    ASSERT_TRUE(Import(Pages({ { "0 0 400 300",
                                 "1 0 0 rg 10 200 100 50 re f "
                                 "0 0 0 rg 50 100 200 2 re f "
                                 "0 0 1 RG 3 w 10 10 m 60 60 110 40 160 10 c S "
                                 "0 1 0 rg 300 20 m 380 20 l 340 80 l h f "
                                 "1 1 0 rg 1 0 1 RG 2 w 300 150 m 380 150 l 340 250 l h B" } })));
    const std::vector<CBaseDo*> objects = Objects();
    // Five painting operators give five objects, in the file's order. The triangle painted with B
    // counts once, because its fill and stroke stay on the same shape.
    ASSERT_EQ(objects.size(), 5u);
    auto* pRect = dynamic_cast<CQsGroup1Do*>(objects[0]);
    ASSERT_NE(pRect, nullptr);
    // This one is written with re and f just like the first, but at 2 points high it is expected
    // as a stroked line and not as a filled rectangle. The bar's height becomes the line's width,
    // 2 points or 2000 units.
    auto* pLine = dynamic_cast<CPolyCurveDo*>(objects[1]);
    ASSERT_NE(pLine, nullptr);
    ASSERT_NE(pLine->GetLineStyle(), nullptr);
    EXPECT_DOUBLE_EQ(pLine->GetLineStyle()->GetWidth(), 2000);
    // The line runs through the bar's middle along its length: 200000 units.
    const CRect lineBounds = pLine->GetBoundsRect(0);
    EXPECT_NEAR(lineBounds.Width(), 200000, 2000);
    auto* pCurve = dynamic_cast<CPolyCurveDo*>(objects[2]);
    ASSERT_NE(pCurve, nullptr);
    EXPECT_DOUBLE_EQ(pCurve->GetLineStyle()->GetWidth(), 3000);
    EXPECT_NE(dynamic_cast<CPolyCurveDo*>(objects[3]), nullptr);
    // Filled and stroked: one shape with both.
    auto* pBoth = dynamic_cast<CPolyCurveDo*>(objects[4]);
    ASSERT_NE(pBoth, nullptr);
    // In the content stream rg sets the fill colour and RG the stroke colour. 1 1 0 rg must
    // therefore arrive as yellow in the fill, and 1 0 1 RG as magenta in the line's fill; swapping
    // the two would fail both checks.
    auto* pFill = dynamic_cast<const QuarnGDI::CFillSolid*>(&pBoth->GetFill(false, false));
    ASSERT_NE(pFill, nullptr);
    EXPECT_EQ(pFill->GetColour()->GetRGB(), RGB(255, 255, 0));
    auto* pLineFill = dynamic_cast<const QuarnGDI::CFillSolid*>(&pBoth->GetLineFill());
    ASSERT_NE(pLineFill, nullptr);
    EXPECT_EQ(pLineFill->GetColour()->GetRGB(), RGB(255, 0, 255));
    EXPECT_DOUBLE_EQ(pBoth->GetLineStyle()->GetWidth(), 2000);
}

TEST_F(PdfImport, ClipsDropCropOrKeep)
{
    ASSERT_TRUE(Import(Pages({ { "0 0 400 300",
                                 // outside a rectangular clip: nothing
                                 "q 0 0 100 100 re W n 0 0 0 rg 200 200 50 50 re f Q "
                                 // wholly inside: the shape itself
                                 "q 0 0 100 100 re W n 0 0 0 rg 10 10 20 20 re f Q "
                                 // under a curved clip: a porthole of the clip and the shape
                                 "q 200 50 m 200 150 350 150 350 50 c h W n 0 0 1 rg 150 0 250 200 re f Q" } })));
    const std::vector<CBaseDo*> objects = Objects();
    // Three shapes go in and two come out. The first lies at 200 to 250 while its clip ends at
    // 100, so nothing is made for it, and the surviving objects move up to indexes 0 and 1.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_NE(dynamic_cast<CQsGroup1Do*>(objects[0]), nullptr);
    auto* pPorthole = dynamic_cast<CPortholeDo*>(objects[1]);
    ASSERT_NE(pPorthole, nullptr);
    // The blue rectangle spans x 150 to 400 and y 0 to 200 and so reaches past the curve on every
    // side; it can be neither dropped nor kept as it is. The porthole holds the mask at index 0,
    // at the back, and the clipped shape at index 1.
    ASSERT_EQ(pPorthole->GetCount(), 2);
    EXPECT_TRUE(pPorthole->IsMaskAtBack());
    EXPECT_NE(dynamic_cast<CPolyCurveDo*>(pPorthole->GetAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<CQsGroup1Do*>(pPorthole->GetAt(1)), nullptr);
}

// Text in a font installed here stays words in that face, at the file's
// size, place and turn; a font of another name, and glyphs whose characters
// say nothing, become the font's outlines.
TEST_F(PdfImport, TextBecomesWordsWhereTheFontAllowsElseOutlines)
{
    // This character map sends the codes 00 to FF to U+E000 onwards, so the H of Hello, code 48 in
    // hex, reads as U+E048. That is a private use character, which leaves the glyph drawable but
    // without a usable letter.
    const std::string toPrivate = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 "
                                  "begincodespacerange <00> <FF> endcodespacerange 1 beginbfrange <00> <FF> <E000> "
                                  "endbfrange endcmap CMapName currentdict /CMap defineresource pop end end";
    // Makes a one-page file whose only font is object 5, named but not embedded, so the outcome
    // depends on whether that name fits a font installed on the machine. Object 6 exists only when
    // privateCodes is set, and /ToUnicode is written under the same condition so that it does not
    // refer to nothing.
    auto file = [&](const std::string& font, const std::string& content, bool privateCodes = false) {
        std::vector<std::string> objects { "<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Contents 4 0 R "
                                           "/Resources << /Font << /F1 5 0 R >> >> >>",
                                           Stream(content),
                                           "<< /Type /Font /Subtype /TrueType /BaseFont /" + font
                                               + (privateCodes ? " /ToUnicode 6 0 R" : "") + " >>" };
        if (privateCodes)
            objects.push_back(Stream(toPrivate));
        return HandPdf(objects);
    };
    enum Kind { Words, Outlines, Nothing };
    struct Case {
        const char* name;
        std::string bytes;
        Kind kind;
        const wchar_t* face;
        int rotation;      // hundredths of a degree, anticlockwise as seen
        bool outlined;     // the words drawn with a line
        int length = 54800; // of the ink along the baseline
    };
    const std::string hello = "BT /F1 24 Tf 50 100 Td (Hello) Tj ET";
    // In a TJ array the numbers are thousandths of the text size and are subtracted from the
    // advance, so -500 at 24 points widens a gap by 12 points, or 12000 units. The spaced case
    // therefore expects 54800 + 60000 = 114800. The text modes used are 2 for fill and stroke and
    // 3 for invisible.
    const Case cases[] = {
        { "an installed family", file("DejaVuSans", "0.5 0 0 rg " + hello), Words, L"DejaVu Sans", 0, false },
        { "its bold face by the file's name", file("DejaVuSans-Bold", hello), Words, L"DejaVu Sans", 0, false },
        { "turned a quarter", file("DejaVuSans", "BT /F1 24 Tf 0 1 -1 0 50 100 Tm (Hello) Tj ET"), Words,
          L"DejaVu Sans", 9000, false },
        { "filled and stroked", file("DejaVuSans", "2 Tr 1 w " + hello), Words, L"DejaVu Sans", 0, true },
        { "spaced out by the file", file("DejaVuSans", "BT /F1 24 Tf 50 100 Td [(H) -500 (e) -500 (l) -500 (l) -500 (o)] TJ ET"),
          // Four gaps of 12 points, and the story's bounds take the letter
          // space after the last glyph too.
          Words, L"DejaVu Sans", 0, false, 54800 + 5 * 12000 },
        { "a family not here", file("Helvetica", hello), Outlines, nullptr, 0, false },
        { "characters of a private use area", file("DejaVuSans", hello, true), Outlines, nullptr, 0, false },
        { "invisible", file("DejaVuSans", "3 Tr " + hello), Nothing, nullptr, 0, false },
        { "outside its clip", file("DejaVuSans", "0 0 10 10 re W n " + hello), Nothing, nullptr, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document and reader for each case keep objects and error counts from carrying
        // over, which the exact counts below depend on.
        CVectrineDoc drawing;
        PdfImporter reader;
        const std::wstring path = Write("text.pdf", c.bytes);
        ASSERT_TRUE(reader.OpenFile(path.c_str()));
        ASSERT_TRUE(reader.Import(&drawing, nullptr));
        EXPECT_EQ(reader.GetErrorHandler().GetErrorCount(), 0);
        std::vector<CBaseDo*> objects;
        for (int l = 0; l < drawing.GetSpread(0)->GetLayerCount(); ++l)
            for (int i = 0; i < drawing.GetSpread(0)->GetLayer(l)->GetCount(); ++i)
                objects.push_back(drawing.GetSpread(0)->GetLayer(l)->GetAt(i));
        if (c.kind == Nothing) {
            EXPECT_TRUE(objects.empty());
            continue;
        }
        ASSERT_EQ(objects.size(), 1u);
        // Bounds are in the spread's coordinates, so the page's corner is subtracted before
        // comparing with the file's numbers. The page is 200 points high and the baseline is at
        // 100, so it lies 100000 units from the top as well as from the bottom.
        const CRect page = drawing.GetSpread(0)->GetPageRect(0);
        const CRect box = objects[0]->GetBoundsRect(0);
        if (c.kind == Outlines) {
            // The five glyphs on the baseline 100 points down, from 50 across.
            auto* pShape = dynamic_cast<CPolyCurveDo*>(objects[0]);
            ASSERT_NE(pShape, nullptr);
            // Outlines are bounded by their ink, which begins slightly to the right of the text
            // origin at 50, hence 51000. The baseline can be held to 1000 units because no letter
            // in Hello goes below it, and the letters stand about 17.5 points above it.
            EXPECT_NEAR(box.left - page.left, 51000, 1500);
            EXPECT_NEAR(box.bottom - page.top, 100000, 1000);
            EXPECT_NEAR(box.top - page.top, 100000 - 17500, 1000);
            EXPECT_GT(box.Width(), 50000);
            continue;
        }
        auto* pText = dynamic_cast<CArtTextDo*>(objects[0]);
        ASSERT_NE(pText, nullptr);
        const Story::CStory* pStory = pText->GetTextAtt()->GetStory();
        EXPECT_EQ(pStory->GetText(), CString(L"Hello"));
        const Story::CGlyphAtts& atts = pStory->GetGlyphAtts(0);
        EXPECT_EQ(atts.GetFace(), CString(c.face));
        EXPECT_EQ(atts.GetInt(Story::GlyphIntSize), 24000);
        EXPECT_EQ(pText->GetRotation(), c.rotation);
        // The line style is read for plain text as well, so it must exist in those cases too; a
        // width above zero is what marks the words as outlined.
        EXPECT_EQ(pText->GetLineStyle()->GetWidth() > 0, c.outlined);
        if (c.rotation == 0) {
            // Its baseline starts where the file's does, and it is as wide.
            EXPECT_NEAR(box.left - page.left, 50000, 2000);
            // The bottom gets a wider margin than in the outline case, 7000 against 1000, since
            // the bounds of words need not stop at the ink and may take in room below the
            // baseline.
            EXPECT_NEAR(box.bottom - page.top, 100000, 7000);
            EXPECT_LT(box.top - page.top, 100000 - 17000);
            EXPECT_NEAR(box.Width(), c.length, 2000);
        } else {
            // Upwards from (50, 100).
            EXPECT_NEAR(box.left - page.left, 50000 - 24000, 7000);
            EXPECT_NEAR(box.bottom - page.top, 100000, 2000);
            EXPECT_NEAR(box.Height(), c.length, 2000);
        }
    }
}

// Text whose matrix stretches it past the coordinates the document keeps
// is not placed as words; what is placed stays within them.
TEST_F(PdfImport, TextPastTheCoordinatesStaysWithinThem)
{
    // The first matrix stretches the width and the third the height by 100000. Text of 18 points
    // then measures 1.8 million points, or 1800000000 units, close to the 2147483647 that a 32-bit
    // coordinate can hold. The middle matrix, with a largest factor of 150, is the one still
    // expected to arrive as words.
    for (const char* matrix : { "100000 0 30000 1 150 25", "0.2 -0.2 1 150 2 5", "1 0 0 100000 10 10" }) {
        SCOPED_TRACE(matrix);
        const std::string bytes = HandPdf(
            { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
              "/Resources << /Font << /F1 5 0 R >> >> >>",
              Stream(std::string("2 Tr BT /F1 18 Tf ") + matrix + " Tm [(Out) -200 (line)] TJ ET"),
              "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans >>" });
        CVectrineDoc drawing;
        PdfImporter reader;
        const std::wstring path = Write("far.pdf", bytes);
        ASSERT_TRUE(reader.OpenFile(path.c_str()));
        ASSERT_TRUE(reader.Import(&drawing, nullptr));
        for (int l = 0; l < drawing.GetSpread(0)->GetLayerCount(); ++l)
            for (int i = 0; i < drawing.GetSpread(0)->GetLayer(l)->GetCount(); ++i) {
                const CRect box = drawing.GetSpread(0)->GetLayer(l)->GetAt(i)->GetBoundsRect(2);
                EXPECT_GT(box.left, -ImportCoordinateLimit);
                EXPECT_LT(box.right, ImportCoordinateLimit);
                EXPECT_GT(box.top, -ImportCoordinateLimit);
                EXPECT_LT(box.bottom, ImportCoordinateLimit);
                // Compares two truths: the object is text exactly when the matrix is the middle
                // one. The literal has to stay identical to the one in the loop's list. The number
                // of objects is left open, so a matrix may also place nothing.
                EXPECT_EQ(dynamic_cast<CArtTextDo*>(drawing.GetSpread(0)->GetLayer(l)->GetAt(i)) != nullptr,
                          std::string(matrix) == "0.2 -0.2 1 150 2 5");
            }
    }
}

// Clips in force together show only where all of them overlap: curved ones
// are intersected with each other and with the rectangles that cut them.
TEST_F(PdfImport, CurvedClipsAreIntersected)
{
    // Two diamonds on a 400 x 300 page (y up in the file): the first spans
    // x 100..200, the second x 150..250, both y 100..200 in the file.
    const std::string first = "150 100 m 200 150 l 150 200 l 100 150 l h W n ";
    const std::string second = "200 100 m 250 150 l 200 200 l 150 150 l h W n ";
    // The fill covers the whole 400 x 300 page, so what remains visible is decided by the clips
    // alone.
    const std::string fill = "0 0 1 rg 0 0 400 300 re f";
    struct Case {
        const char* name;
        std::string content;
        bool shown;
        CRect mask; // in document units from the page's top left, y down
    };
    // The two diamonds' boxes overlap at x 150 to 200 and y 100 to 200, but the diamonds
    // themselves meet only in a smaller one. At x 175 each reaches 25 points from its middle, so
    // the mask runs from 125 to 175. For the rectangle, file heights 0 to 160 on a 300-point page
    // are 140 to 300 from the top, which cuts the first diamond to 140 to 200 and keeps its full
    // width.
    const Case cases[] = {
        { "one curve", "q " + first + fill + " Q", true, CRect(100000, 100000, 200000, 200000) },
        { "two curves: their overlap", "q " + first + second + fill + " Q", true, CRect(150000, 125000, 200000, 175000) },
        { "a curve cut by a rectangle", "q 0 0 400 160 re W n " + first + fill + " Q", true,
          CRect(100000, 140000, 200000, 200000) },
        { "a rectangle cut by a curve", "q " + first + "0 0 400 160 re W n " + fill + " Q", true,
          CRect(100000, 140000, 200000, 200000) },
        { "two curves apart", "q " + first + "300 100 m 350 150 l 300 200 l 250 150 l h W n " + fill + " Q", false,
          CRect() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVectrineDoc drawing;
        PdfImporter reader;
        const std::wstring path = Write("clips.pdf", Pages({ { "0 0 400 300", c.content } }));
        ASSERT_TRUE(reader.OpenFile(path.c_str()));
        ASSERT_TRUE(reader.Import(&drawing, nullptr));
        CLayer* pLayer = drawing.GetSpread(0)->GetLayer(0);
        int count = 0;
        for (int l = 0; l < drawing.GetSpread(0)->GetLayerCount(); ++l)
            count += drawing.GetSpread(0)->GetLayer(l)->GetCount();
        if (!c.shown) {
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_EQ(count, 1);
        // Looks for the layer that holds the object. The loop has no bound of its own; it ends
        // because the count above was asserted to be 1, so that assertion has to stay in front of
        // it.
        for (int l = 0; pLayer->GetCount() == 0; ++l)
            pLayer = drawing.GetSpread(0)->GetLayer(l + 1);
        auto* pPorthole = dynamic_cast<CPortholeDo*>(pLayer->GetAt(0));
        ASSERT_NE(pPorthole, nullptr);
        ASSERT_EQ(pPorthole->GetCount(), 2);
        const CRect page = drawing.GetSpread(0)->GetPageRect(0);
        // The mask's own bounds are compared, not the porthole's, since the intersected clip is
        // what is being tested. A margin of 300 units is 0.3 of a point.
        CRect mask = pPorthole->GetAt(0)->GetBoundsRect(0);
        mask.OffsetRect(-page.left, -page.top);
        EXPECT_NEAR(mask.left, c.mask.left, 300);
        EXPECT_NEAR(mask.top, c.mask.top, 300);
        EXPECT_NEAR(mask.right, c.mask.right, 300);
        EXPECT_NEAR(mask.bottom, c.mask.bottom, 300);
    }
}

// Axial and radial shadings become linear and radial fills over what they
// paint, their colours as stops; colours the file gives as inks stay inks.
TEST_F(PdfImport, ShadingsBecomeGradientsAndInksStayInks)
{
    const std::string redToBlue = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
    // Joins two linear ramps at 0.5: red to green, then green to blue. The joint becomes a middle
    // stop, and since stops run from 0 to 10000 it is expected at 5000.
    const std::string threeColours = "/Function << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] "
                                     "/Functions [ << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >> "
                                     "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 1 >> ] >>";
    auto file = [](const std::string& resources, const std::string& content) {
        return HandPdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Contents 4 0 R /Resources << "
                             + resources + " >> >>",
                         Stream(content) });
    };
    // The axis runs level from x 100 to x 300. The two words in extend say whether the colour
    // continues before the start and past the end.
    auto axial = [](const std::string& function, const std::string& extend) {
        return "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 300 0] " + function + " /Extend [" + extend
            + "] >>";
    };
    enum Kind { Linear, Radial, Inks };
    struct Case {
        const char* name;
        std::string bytes;
        Kind kind;
        std::vector<std::pair<int, COLORREF>> stops;
        CRect painted; // the gradient object's bounds within the clip (y down from the page's top)
    };
    // Extension decides the painted area. The clip spans x 50 to 350: with both ends extended the
    // gradient fills it, and without extension it stops at the axis, 100 to 300. In the radial
    // case the circle's radius is 50 in a square of 100, so it is the extension that covers the
    // corners.
    const Case cases[] = {
        { "an axial shading painted with sh",
          file("/Shading << /S1 " + axial(redToBlue, "true true") + " >>", "q 50 50 300 100 re W n /S1 sh Q"), Linear,
          { { 0, RGB(255, 0, 0) }, { 10000, RGB(0, 0, 255) } }, CRect(50000, 50000, 350000, 150000) },
        { "three colours, and no extension past the ends",
          file("/Shading << /S1 " + axial(threeColours, "false false") + " >>", "q 50 50 300 100 re W n /S1 sh Q"),
          Linear, { { 0, RGB(255, 0, 0) }, { 5000, RGB(0, 255, 0) }, { 10000, RGB(0, 0, 255) } },
          CRect(100000, 50000, 300000, 150000) },
        { "a shading pattern filling a path",
          file("/Pattern << /P1 << /PatternType 2 /Shading " + axial(redToBlue, "true true") + " >> >>",
               "/Pattern cs /P1 scn 50 50 300 100 re f"),
          Linear, { { 0, RGB(255, 0, 0) }, { 10000, RGB(0, 0, 255) } }, CRect(50000, 50000, 350000, 150000) },
        { "a radial shading about one centre",
          file("/Shading << /S1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [200 100 0 200 100 50] " + redToBlue
                   + " /Extend [true true] >> >>",
               "q 150 50 100 100 re W n /S1 sh Q"),
          Radial, { { 0, RGB(255, 0, 0) }, { 10000, RGB(0, 0, 255) } }, CRect(150000, 50000, 250000, 150000) },
        { "a fill in process inks", file("", "0.1 0.2 0.3 0.4 k 50 50 300 100 re f"), Inks, {},
          CRect(50000, 50000, 350000, 150000) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVectrineDoc drawing;
        PdfImporter reader;
        const std::wstring path = Write("shading.pdf", c.bytes);
        ASSERT_TRUE(reader.OpenFile(path.c_str()));
        ASSERT_TRUE(reader.Import(&drawing, nullptr));
        std::vector<CBaseDo*> objects;
        for (int l = 0; l < drawing.GetSpread(0)->GetLayerCount(); ++l)
            for (int i = 0; i < drawing.GetSpread(0)->GetLayer(l)->GetCount(); ++i)
                objects.push_back(drawing.GetSpread(0)->GetLayer(l)->GetAt(i));
        ASSERT_EQ(objects.size(), 1u);
        const CRect page = drawing.GetSpread(0)->GetPageRect(0);
        // Cropped to the clip where it reaches past it.
        CBaseDo* pObject = objects[0];
        CRect shown = pObject->GetBoundsRect(0);
        // A gradient may arrive inside a porthole. What shows is then the overlap of the mask's
        // bounds and the content's bounds, and pObject moves on to the content because the fill to
        // examine is there and not on the porthole.
        if (auto* pPorthole = dynamic_cast<CPortholeDo*>(pObject)) {
            ASSERT_EQ(pPorthole->GetCount(), 2);
            shown = pPorthole->GetAt(0)->GetBoundsRect(0);
            pObject = pPorthole->GetAt(1);
            shown.IntersectRect(shown, pObject->GetBoundsRect(0));
        }
        shown.OffsetRect(-page.left, -page.top);
        EXPECT_NEAR(shown.left, c.painted.left, 1000);
        EXPECT_NEAR(shown.top, c.painted.top, 1000);
        EXPECT_NEAR(shown.right, c.painted.right, 1000);
        EXPECT_NEAR(shown.bottom, c.painted.bottom, 1000);
        auto* pFilled = dynamic_cast<CFilledDo*>(pObject);
        ASSERT_NE(pFilled, nullptr);
        const QuarnGDI::CFill& fill = pFilled->GetFill(false, false);
        if (c.kind == Inks) {
            auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&fill);
            ASSERT_NE(pSolid, nullptr);
            // The colour's type is the point here: inks converted to RGB would fail this cast. The
            // value is checked channel by channel, for example 0.1 x 255 = 25.5, kept as 25 or
            // 0x19, and 0.4 x 255 = 102 or 0x66 in the top byte.
            auto* pInks = dynamic_cast<const QuarnGDI::CCMYKColour*>(pSolid->GetColour());
            ASSERT_NE(pInks, nullptr);
            // Cyan in the low byte, then magenta, yellow and black.
            EXPECT_EQ(pInks->GetKYMCValue(), 0x664C3319u);  // 0.1, 0.2, 0.3, 0.4 of 255, rounded down at halves
            continue;
        }
        const auto* pGradient = dynamic_cast<const QuarnGDI::CFillGradient*>(&fill);
        ASSERT_NE(pGradient, nullptr);
        EXPECT_EQ(dynamic_cast<const QuarnGDI::CFillRadial*>(&fill) != nullptr, c.kind == Radial);
        EXPECT_EQ(dynamic_cast<const QuarnGDI::CFillLinear*>(&fill) != nullptr, c.kind == Linear);
        ASSERT_EQ(pGradient->GetStopCount(), static_cast<INT_PTR>(c.stops.size()));
        for (size_t i = 0; i < c.stops.size(); ++i) {
            const QuarnGDI::CColourIntPair& stop = pGradient->GetColourIntPairs()[static_cast<INT_PTR>(i)];
            EXPECT_NEAR(stop.GetPosition(), c.stops[i].first, 1) << i;
            EXPECT_EQ(stop.GetColour()->GetRGB(), c.stops[i].second) << i;
        }
        // The first stop lies where the file's axis starts (or the centre).
        const Q2DDblPoint start = pGradient->GetControl(0);
        // The gradient keeps the shading's own axis and is not fitted to the object. With
        // extension the object begins at x 50 while the first stop still lies at 100; for the
        // radial case it is the centre at 200.
        EXPECT_NEAR(start.x - page.left, c.kind == Radial ? 200000 : 100000, 2);
    }
}

// The first page drawn by the reader for previews: its longer side the
// size asked for, turned as the page is; nothing without an open file.
TEST_F(PdfImport, ThumbnailsOfTheFirstPage)
{
    PdfImporter closed;
    EXPECT_EQ(closed.GetThumbnail(200), nullptr);
    struct Case {
        const char* name;
        std::string extra;
        int size, width, height;
    };
    // The page is 100 x 200, so a size of 200 gives 100 x 200 pixels, and 200 x 100 once the page
    // is turned. Asking for 2000 scales up to 1000 x 2000, so the size is a target and not just an
    // upper limit.
    const Case cases[] = {
        { "upright", "", 200, 100, 200 },
        { "turned a quarter", "/Rotate 90", 200, 200, 100 },
        { "the Open dialog's size", "", 2000, 1000, 2000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 100 x 200 page, red in its lower half (y up in the file).
        const std::string bytes = HandPdf({ "<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] /Contents 4 0 R "
                                                + c.extra + " >>",
                                            Stream("1 0 0 rg 0 0 100 100 re f") });
        PdfImporter reader;
        const std::wstring path = Write("thumb.pdf", bytes);
        ASSERT_TRUE(reader.OpenFile(path.c_str()));
        Kernel::CPtr<QuarnGDI::BitmapResource> pThumb(reader.GetThumbnail(c.size));
        ASSERT_NE(pThumb.Get(), nullptr);
        const QuarnGDI::CLtBitmap* pBitmap = pThumb->GetBitmap();
        ASSERT_NE(pBitmap, nullptr);
        EXPECT_EQ(pBitmap->Width(), c.width);
        EXPECT_EQ(pBitmap->Height(), c.height);
        // Red where the page is red, white elsewhere (BGR in memory).
        const BYTE* pRed = pBitmap->GetBits(::CPoint(c.width / 4, c.height * 3 / 4));
        const BYTE* pWhite = pBitmap->GetBits(::CPoint(c.width * 3 / 4, c.height / 4));
        // A picture wider than high can only be the turned case, and the samples move to the left
        // and right halves: (50, 50) must be red and (150, 50) white.
        if (c.width > c.height) {
            // Turned clockwise: the lower half is on the left.
            pRed = pBitmap->GetBits(::CPoint(c.width / 4, c.height / 2));
            pWhite = pBitmap->GetBits(::CPoint(c.width * 3 / 4, c.height / 2));
        }
        EXPECT_EQ(std::vector<BYTE>(pRed, pRed + 3), (std::vector<BYTE> { 0, 0, 255 }));
        EXPECT_EQ(std::vector<BYTE>(pWhite, pWhite + 3), (std::vector<BYTE> { 255, 255, 255 }));
    }
}

// For people to look at, and measured: a page of shapes, inks, a shading
// under two curved clips, text kept as text and text as outlines and a
// picture in inks, drawn as
// the program draws the import, beside pdftoppm's picture of the file (both
// under build/pictures/vectrine/importexport/). Allowed: at most 3% of the
// pixels off by more than 64 in a channel (edges, where the two smooth
// differently) and a mean difference of 4 levels.
TEST_F(PdfImport, AnImportedPageLooksLikePdftoppm)
{
    // The comparison needs an outside program, so without it the test is skipped and not failed.
    if (!TestSupport::HasProgram("pdftoppm"))
        GTEST_SKIP() << "no pdftoppm";
    const std::string content = "0 0 0.8 rg 20 120 80 60 re f "
                                "0.1 0.6 0.2 0 k 120 120 60 60 re f "
                                "0.8 0 0 RG 4 w 200 130 m 230 190 260 110 290 170 c S "
                                "q 20 20 m 20 100 120 100 120 20 c h W n 70 10 m 160 60 l 70 110 l h W n /S1 sh Q "
                                "0 0.3 0 rg BT /F1 20 Tf 150 60 Td (Vectrine) Tj ET "
                                "0.3 0 0.3 rg BT /F2 18 Tf 150 25 Td (Outline) Tj ET "
                                // a picture in inks: cyan, magenta / yellow, black
                                "q 40 0 0 40 240 20 cm BI /W 2 /H 2 /CS /DeviceCMYK /BPC 8 /F /AHx ID "
                                "FF000000 00FF0000 0000FF00 000000FF> EI Q";
    // F1 names the installed face and F2 the one that the text test expects as outlines, so the
    // page exercises both ways of placing text. The object numbers are fixed by this list's order:
    // contents 4, fonts 5 and 6.
    const std::string bytes = HandPdf(
        { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << "
          "/Font << /F1 5 0 R /F2 6 0 R >> /Shading << /S1 << /ShadingType 2 /ColorSpace /DeviceRGB "
          "/Coords [20 0 160 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.8 0] /C1 [0 0.5 1] /N 1 >> "
          "/Extend [true true] >> >> >> >>",
          Stream(content), "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans >>",
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>" });
    // Written to the test output folder and not the fixture's temporary one, so the file and both
    // pictures can be opened after the run.
    const std::filesystem::path out(VN_TEST_OUTPUT);
    const std::string pdf = (out / "pdf-import-page.pdf").string();
    std::ofstream(pdf, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    PdfImporter reader;
    ASSERT_TRUE(reader.OpenFile(std::wstring(pdf.begin(), pdf.end()).c_str()));
    ASSERT_TRUE(reader.Import(&doc, nullptr));
    EXPECT_EQ(reader.GetErrorHandler().GetErrorCount(), 0);

    // Ours, one pixel a point.
    CSpread* pSpread = doc.GetSpread(0);
    const CRect page = pSpread->GetPageRect(0);
    QuarnGDI::CBitmapRC target;
    // The 300 x 200 point page is drawn on 300 x 200 pixels, one a point, which matches the 72
    // dots per inch asked of pdftoppm below. The two sizes must stay equal, as the pixels are
    // compared by position. White is cleared in first because the layers paint only their objects.
    ASSERT_TRUE(target.Create(300, 200, &page));
    target.Clear(RGB(255, 255, 255));
    {
        // The block ends the render context stack's life before the bitmap is saved and its pixels
        // are read. Layers are drawn from index 0 up, so later ones cover earlier ones.
        QuarnGDI::CRenderContextStack stack(&target);
        for (int i = 0; i < pSpread->GetLayerCount(); ++i)
            pSpread->GetLayer(i)->Render(stack);
    }
    EXPECT_TRUE(target.GetBitmap()->Save(CString((out / "pdf-import-ours.png").string().c_str())));

    // Theirs, as a PPM to read here and a PNG to look at.
    const std::string theirs = (out / "pdf-import-pdftoppm").string();
    // With -singlefile pdftoppm adds no page number to the name, so the results are the given path
    // plus .ppm and .png, and the first can be opened by a fixed name.
    ASSERT_EQ(TestSupport::RunProgram({ "pdftoppm", "-r", "72", "-singlefile", pdf, theirs }), 0);
    ASSERT_EQ(TestSupport::RunProgram({ "pdftoppm", "-r", "72", "-singlefile", "-png", pdf, theirs }), 0);
    std::ifstream in(theirs + ".ppm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, levels = 0;
    in >> magic >> width >> height >> levels;
    // Exactly one whitespace byte separates the header from the pixels, and reading the number
    // leaves it in the stream. Skipping whitespace in general would be wrong, since the first
    // pixel bytes may happen to have such values.
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, 300);
    ASSERT_EQ(height, 200);
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    long long farOff = 0;
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD ours = target.GetPixel(x, y);  // red in the third byte
            const unsigned char* p = &pixels[(size_t(y) * width + x) * 3];
            // The PPM stores red, green, blue, while our pixel has red in the third byte, so the
            // shifts pair up matching channels.
            const int d[3] = { std::abs(int((ours >> 16) & 0xFF) - p[0]), std::abs(int((ours >> 8) & 0xFF) - p[1]),
                               std::abs(int(ours & 0xFF) - p[2]) };
            sum += (d[0] + d[1] + d[2]) / 3.0;
            // A pixel counts as far off by its worst channel, but the mean uses the average of the
            // three. Differences of 10, 70 and 0 add one to the far count and 26.7 to the sum.
            farOff += std::max({ d[0], d[1], d[2] }) > 64;
        }
    const double farShare = double(farOff) / (double(width) * height), mean = sum / (double(width) * height);
    // Printed on success too, so a slow drift towards the limits can be noticed. With 60000 pixels
    // the 3% limit means fewer than 1800 far off.
    std::printf("difference from pdftoppm: %.4f of pixels far off, mean %.2f\n", farShare, mean);
    EXPECT_LT(farShare, 0.03);
    EXPECT_LT(mean, 4.0);
}

TEST_F(PdfImport, PicturesKeepTheirPixelsAndPlaceUprightOrTurned)
{
    // A 2 x 2 picture of red, green / blue, white on a 200 x 100 page, drawn
    // 40 points wide and 20 high with its top left at (50, 30) from the top;
    // then a 2 x 1 picture of red, green turned a quarter to the left, 20
    // points square with its lower right corner at (100, 10) from the bottom.
    ASSERT_TRUE(Import(Pages({ { "0 0 200 100", "q 40 0 0 20 50 50 cm BI /W 2 /H 2 /BPC 8 /CS /RGB /F /AHx ID "
                                                "ff000000ff000000ffffffff> EI Q "
                                                "q 0 20 -20 0 100 10 cm BI /W 2 /H 1 /BPC 8 /CS /RGB /F /AHx ID "
                                                "ff000000ff00> EI Q" } })));
    const std::vector<CBaseDo*> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(importer.GetErrorHandler().GetErrorCount(), 0);
    auto* pPicture = dynamic_cast<CNewBitmapDo*>(objects[0]);
    ASSERT_NE(pPicture, nullptr);
    const CRect bounds = pPicture->GetBoundsRect(0);
    // The matrix puts the picture at x 50 to 90 and at file heights 50 to 70. On a page 100 points
    // high that is 30 to 50 from the top, compared here exactly and directly in document units.
    EXPECT_EQ(bounds, CRect(50000, 30000, 90000, 50000));
    QuarnGDI::CLtBitmap* pBitmap = pPicture->GetBitmapResource()->GetBitmap();
    ASSERT_NE(pBitmap, nullptr);
    ASSERT_EQ(pBitmap->Width(), 2);
    const BYTE* pTop = pBitmap->GetBits(::CPoint(0, 0));
    const BYTE* pBottom = pBitmap->GetBits(::CPoint(0, 1));
    // Three bytes a pixel in the order blue, green, red, with row 0 at the top: red is 0, 0, 255
    // and the green next to it 0, 255, 0.
    EXPECT_EQ(std::vector<BYTE>(pTop, pTop + 6), (std::vector<BYTE> { 0, 0, 255, 0, 255, 0 }));
    EXPECT_EQ(std::vector<BYTE>(pBottom, pBottom + 6), (std::vector<BYTE> { 255, 0, 0, 255, 255, 255 }));

    // Turned: the picture's first pixel (red) lies along the bottom, its
    // second (green) above it, as pdftoppm draws them.
    auto* pTurned = dynamic_cast<CNewBitmapDo*>(objects[1]);
    ASSERT_NE(pTurned, nullptr);
    const CRect turned = pTurned->GetBoundsRect(0);
    // The matrix 0 20 -20 0 100 10 maps the picture's x to 10 + 20x in height and its y to 100 -
    // 20y across. That covers x 80 to 100 and file heights 10 to 30, which is 70 to 90 from the
    // top.
    EXPECT_NEAR(turned.left, 80000, 10);
    EXPECT_NEAR(turned.top, 70000, 10);
    EXPECT_NEAR(turned.right, 100000, 10);
    EXPECT_NEAR(turned.bottom, 90000, 10);
    const CRect page(0, 0, 200000, 100000);
    QuarnGDI::CBitmapRC target;
    ASSERT_TRUE(target.Create(200, 100, &page));
    target.Clear(RGB(255, 255, 255));
    QuarnGDI::CRenderContextStack stack(&target);
    pTurned->Render(&stack);
    // Both samples lie in the lower half of the turned picture, rows 80 to 90, so they must have
    // the same colour: a pixel is enlarged as a flat block and not blended into its neighbour. The
    // mask leaves out the top byte.
    EXPECT_EQ(target.GetPixel(90, 85) & 0xFFFFFF, target.GetPixel(85, 88) & 0xFFFFFF);
    const DWORD lower = target.GetPixel(90, 85), upper = target.GetPixel(90, 75);
    EXPECT_GT((lower >> 16) & 0xFF, 200u) << std::hex << lower;  // red in the pixel's third byte
    EXPECT_LT((lower >> 8) & 0xFF, 60u) << std::hex << lower;
    EXPECT_GT((upper >> 8) & 0xFF, 200u) << std::hex << upper;   // green
    EXPECT_LT((upper >> 16) & 0xFF, 60u) << std::hex << upper;
}

TEST_F(PdfImport, ErrorsAreCountedByPageAndReportedOnce)
{
    struct Case {
        const char* name;
        std::string bytes;
        int errors, pages, first;
        bool newer;
        const wchar_t* message; // part of it
    };
    // Pages are counted from 0 and -1 means none. The version error belongs to no page, so it
    // raises the error count but leaves 0 pages and -1 as the first. The two unknown operators
    // share the second page: 2 errors, 1 page, first page 1, which the report's text shows to
    // people as page 2.
    const Case cases[] = {
        { "clean", Pages({ { "0 0 100 100", "0 0 10 10 re f" } }), 0, 0, -1, false, L"" },
        { "one newer-version error", Pages({ { "0 0 100 100", "0 0 10 10 re f" } }, "%PDF-2.1"), 1, 0, -1, true,
          L"File:\n\n" },
        { "two unknown operators on page 2",
          Pages({ { "0 0 100 100", "0 0 10 10 re f" }, { "0 0 100 100", "1 zz 2 zz 0 0 10 10 re f" } }), 2, 1, 1, true,
          L" found 2 features it didn't understand in file:\n\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVectrineDoc target;
        PdfImporter one;
        const std::wstring path = Write("e.pdf", c.bytes);
        ASSERT_TRUE(one.OpenFile(path.c_str()));
        // Errors do not stop an import: it must succeed in all three cases, and the problems are
        // read from the handler afterwards.
        ASSERT_TRUE(one.Import(&target, nullptr));
        const PdfImportErrorHandler& e = one.GetErrorHandler();
        EXPECT_EQ(e.GetErrorCount(), c.errors);
        EXPECT_EQ(e.GetErrorPageCount(), c.pages);
        EXPECT_EQ(e.GetFirstErrorPage(), c.first);
        EXPECT_EQ(e.IsNewerVersion(), c.newer);
        // After an import no page is current any more, so an error raised later would not be
        // charged to the last page.
        EXPECT_EQ(e.GetCurrentPage(), -1);
        const CString report = one.GetErrorReport();
        // (The product's name is the program's resources' to fill in.)
        EXPECT_EQ(report.IsEmpty(), *c.message == 0);
        EXPECT_GE(report.Find(c.message), 0) << CStringA(report).GetString();
        if (c.errors == 2) {
            EXPECT_GE(report.Find(L"1 pages were affected, starting at page 2."), 0);
        }
    }
    // The counts by hand: the first page with an error, pages counted once.
    PdfImportErrorHandler handler;
    handler.Reset(L"x.pdf");
    handler.OnError(2);
    handler.SetPage(3);
    handler.OnError(2);
    handler.OnError(2);
    handler.SetPage(5);
    handler.OnError(9);
    // Four errors in total: one before a page was set, two on page 3 and one on page 5. Only the
    // last three belong to pages, and page 3 counts once, which gives 2.
    EXPECT_EQ(handler.GetErrorCount(), 4);
    EXPECT_EQ(handler.GetErrorPageCount(), 2);
    // An error between pages leaves the first page unset for the next one.
    EXPECT_EQ(handler.GetFirstErrorPage(), 3);
    EXPECT_TRUE(handler.IsNewerVersion());
    handler.Reset(L"y.pdf");
    EXPECT_EQ(handler.GetErrorCount(), 0);
    EXPECT_FALSE(handler.IsNewerVersion());
}

TEST_F(PdfImport, DamagedCutAndLockedFilesDoNotOpen)
{
    const std::string good = Pages({ { "0 0 100 100", "0 0 10 10 re f" } });
    // The trailer points /Encrypt at object 4, a standard security dictionary. /O and /U are given
    // as 64 hex digits, the 32 bytes the format asks for, and the /ID goes with them, so the file
    // is well formed but stays locked without its password.
    const std::string locked = HandPdf(
        { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
          "<< /Filter /Standard /V 1 /R 2 /P -44 /O <" + std::string(64, '1') + "> /U <" + std::string(64, '7') + "> >>" },
        "%PDF-1.4", "/Encrypt 4 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]");
    // Three ways to fail: noise after a good header, a good file cut off, and the locked one. The
    // first 60 bytes end just after the catalog, so the pages, the cross-reference table and the
    // trailer are gone.
    for (const std::string& bytes : { std::string("%PDF-1.4\n") + std::string(500, '\x9c'), good.substr(0, 60), locked }) {
        PdfImporter one;
        const std::wstring path = Write("bad.pdf", bytes);
        // These files still count as PDF, since they begin with the header; recognising a file
        // promises nothing about opening it. After the failed open the page count is 0 and Import
        // refuses.
        EXPECT_TRUE(PdfImporter::IsPdfFile(path.c_str()));
        EXPECT_FALSE(one.OpenFile(path.c_str()));
        EXPECT_EQ(one.GetPageCount(), 0);
        EXPECT_FALSE(one.Import(&doc, nullptr));
        // The compared prefix is exactly 29 characters long, so the number has to change together
        // with the text. What follows the prefix is left open.
        EXPECT_EQ(one.GetOpenFailureText().Left(29), CString(L"Unable to import PDF document"));
    }
    // The same document was offered to all three failed imports, so this shows that none of them
    // left objects behind.
    EXPECT_TRUE(Objects().empty());
}

TEST_F(PdfImport, TheDocumentOpensAPdfAsAnImportedDrawing)
{
    const std::wstring path = Write("open.pdf", Pages({ { "0 0 200 100", "1 0 0 rg 10 10 50 50 re f" } }));
    EXPECT_EQ(CVectrineDoc::ProbeFile(path.c_str()), CVectrineDoc::ProbePdf);
    // Goes through the document's own way of opening files and not the fixture's importer, so it
    // covers the path from recognising the file to a filled drawing marked as imported.
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.GetOrigin(), CVectrineDoc::OriginImported);
    EXPECT_EQ(Objects().size(), 1u);
    EXPECT_EQ(doc.GetDocModel().GetDocSheetSize(), CSize(200000, 100000));
    // As the program names files: by their Windows form.
    const std::wstring program = VnFromNativePath(std::string(path.begin(), path.end()));
    // rfind with position 0 tests for a prefix. The assertion makes sure the path really was
    // converted to the Windows form, as the checks after it would otherwise repeat the native one.
    ASSERT_EQ(program.rfind(L"C:\\", 0), 0u);
    EXPECT_TRUE(PdfImporter::IsPdfFile(program.c_str()));
    EXPECT_TRUE(importer.OpenFile(program.c_str()));
    EXPECT_EQ(importer.GetPageCount(), 1);
}
