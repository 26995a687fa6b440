// The oldest documents' picture text: the reading rules, every object kind
// with its fills, outlines and handles, and damaged input of every sort.
#include "../CoreTestSupport.h"
#include "../LegacyPictureFixtures.h"

#include "model/document/VectrineDoc.h"
#include "model/objects/CombineDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/pictures/BitmapDo.h"
#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/pictures/DIBitmap.h"
#include "model/tables/legacy/LegacyPicture.h"
#include "model/tables/legacy/LegacyTextReader.h"
#include "model/tables/oldstyles/CharAttributes.h"

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Story/Story.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace legacy_picture {

using namespace LegacyPictureFixtures;

// Feeds picture text to ParseLegacyPicture and sorts the outcome three ways: parsed, a header that
// is not accepted, or an exception for damage after the header. The text comes from the fixtures'
// Picture or is written out by hand; One wraps a single object record in a picture, and ParseOne
// gives back the object made from it. Each test has its own document, whose story root the parser
// receives along with the picture to fill. CLegacyTextReader, which applies the rules for single
// values, is also tested directly.
enum Result { Parsed, NotAPicture, Error };

class LegacyPictureTest : public CoreTest
{
protected:
    // A negative version means the header was not accepted, which is no error. Damage arrives as a
    // CFileException thrown by pointer, so the handler must delete it, and its cause has to be
    // genericException. Another type of exception passes through and fails the test.
    Result Parse(const std::string& text, CLegacyPicture& picture)
    {
        try {
            // The length goes along with the address, so the text needs no terminator and may hold
            // zero bytes inside its blocks.
            const double version = ParseLegacyPicture(reinterpret_cast<const BYTE*>(text.data()), text.size(), &picture,
                                                      &m_doc->GetStoryRoot());
            return version < 0 ? NotAPicture : Parsed;
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, CFileException::genericException);
            e->Delete();
            return Error;
        }
    }
    // For tests that need the outcome only; the objects go away with the local picture.
    Result Parse(const std::string& text)
    {
        CLegacyPicture picture;
        return Parse(text, picture);
    }
    // A picture of one object record.
    static std::string One(const std::string& object)
    {
        Picture p;
        // The 1 is the object count that stands before the records.
        p.body = { "o {1 " + object + " }" };
        return p.Text();
    }
    // Gives a null pointer unless exactly one object came out, so callers check the result before
    // using it. The returned pointer keeps the object alive after the local picture is gone.
    CBaseDoPtr ParseOne(const std::string& object)
    {
        CLegacyPicture picture;
        EXPECT_EQ(Parse(One(object), picture), Parsed) << object;
        return picture.objects.size() == 1 ? picture.objects[0] : CBaseDoPtr();
    }

    void SetUp() override
    {
        CoreTest::SetUp();
        m_doc = std::make_unique<CVectrineDoc>();
    }
    void TearDown() override
    {
        // The document goes before the base class takes down what CoreTest::SetUp put up, the
        // reverse of the order in SetUp.
        m_doc.reset();
        CoreTest::TearDown();
    }

    std::unique_ptr<CVectrineDoc> m_doc;
};

TEST_F(LegacyPictureTest, ReadingRulesOfValues)
{
    // The reader works on the caller's bytes, so each text below is a named string that outlives
    // its reader.
    const auto reader = [](const std::string& text) { return CLegacyTextReader(reinterpret_cast<const BYTE*>(text.data()), text.size()); };
    {
        // In braces a backslash shields the closing brace and a lone carriage return is dropped.
        // In brackets the number counts raw bytes: 3 takes the brace as a plain character, and 4
        // covers x, return, line feed and y, after which the return is dropped. The q opens
        // neither form, so it gives an empty string without a failure.
        const std::string text = " {a\\}b\rc}  [3:a}b] [4:x\r\ny] q";
        CLegacyTextReader r = reader(text);
        EXPECT_EQ(r.String(), L"a}bc");
        EXPECT_EQ(r.String(), L"a}b");
        EXPECT_EQ(r.String(), L"x\ny");
        EXPECT_EQ(r.String(), L"");
        EXPECT_FALSE(r.Failed());
    }
    {
        const std::string text = "-12 +7 70000 ff 4.0 x";
        CLegacyTextReader r = reader(text);
        EXPECT_EQ(r.Int(), -12);
        EXPECT_EQ(r.Int(), 7);
        // 70000 does not fit a short: the value is held at 32767 and the reader is marked as
        // failed.
        EXPECT_EQ(r.Short(), SHRT_MAX);
        EXPECT_TRUE(r.Failed());
        const std::string tail = text.substr(text.find("ff"));  // the reader keeps the bytes' address
        // A new reader is needed here, because the failure above would stay set and hide whether
        // the following values read well.
        CLegacyTextReader h = reader(tail);
        EXPECT_EQ(h.Hex(), 0xFFu);
        EXPECT_FLOAT_EQ(h.Real(), 4.0f);
        EXPECT_EQ(h.Int(), 0);
        EXPECT_TRUE(h.Failed()) << "a letter where a number is due";
    }
    {
        // Bytes: a braced block fills from the start and drops what is beyond n.
        const std::string text = "{ab\\}\r\nc\rdefgh} [3:xyz]";
        CLegacyTextReader r = reader(text);
        BYTE block[6] = {};
        r.Block(block, sizeof block);
        // The shielded brace comes through bare and return plus line feed shrink to a line feed,
        // but a lone return is kept, unlike in a string. That makes six bytes: a, b, brace, line
        // feed, c, return. The rest, defgh, is dropped, yet the reader still moves past the
        // closing brace, so the bracket after it reads correctly.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 6), std::string("ab}\nc\r"));
        BYTE three[3] = {};
        r.Block(three, 3);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(three), 3), "xyz");
    }
    {
        // Skipped values: words, braces with nesting, brackets and comments.
        const std::string text = "word}{a {b} [2:}}] #c}\n x}[5:ab]";
        CLegacyTextReader r = reader(text);
        // SkipValue is told the character already taken, which decides what kind of value it
        // passes over. A word ends before the brace, so the brace is still there for the next Get.
        r.SkipValue(r.Raw());
        EXPECT_EQ(r.Get(), '}');
        // Only the brace after the x closes this value. The inner pair nests, the two braces in
        // the bracket are counted data, and the one after the hash belongs to a comment that runs
        // to the end of the line.
        r.SkipValue(r.Raw());
        EXPECT_FALSE(r.Failed());
        EXPECT_EQ(r.Get(), '[');
        // The bracket claims 5 bytes, but only three are left.
        r.SkipValue('[');
        EXPECT_TRUE(r.Failed()) << "a bracket claiming more than is left";
    }
}

TEST_F(LegacyPictureTest, TheFullPictureHoldsEveryKind)
{
    // Each kind is parsed alone first, so a failure names the record at fault before the full
    // picture is tried.
    for (const std::string& kind : EveryKind())
        EXPECT_EQ(Parse(One(kind)), Parsed) << kind;
    CLegacyPicture picture;
    ASSERT_EQ(Parse(Full().Text(), picture), Parsed);
    EXPECT_DOUBLE_EQ(picture.version, 4.0);
    EXPECT_EQ(*picture.margins, CRect(36000, 36000, 36000, 36000));
    EXPECT_EQ(*picture.sheet, CSize(612000, 396000));
    EXPECT_EQ(picture.guides[0], (std::vector<LONG>{ 36000, 72000 }));
    EXPECT_EQ(picture.guides[1], (std::vector<LONG>{ 144000 }));
    // The classes in file order. The object indices and static casts further down rely on it: 0 is
    // the rectangle, 1 the ellipse, 10 the star.
    const CRuntimeClass* kinds[] = { RUNTIME_CLASS(CQsGroup1Do), RUNTIME_CLASS(CQsGroup1Do), RUNTIME_CLASS(CArtTextDo),
                                     RUNTIME_CLASS(CPolyCurveDo), RUNTIME_CLASS(CPolyCurveDo), RUNTIME_CLASS(CGroupDo),
                                     RUNTIME_CLASS(CCombineDo), RUNTIME_CLASS(CCombineDo), RUNTIME_CLASS(CBitmapDo),
                                     RUNTIME_CLASS(CEnvelopeDo), RUNTIME_CLASS(CQsGroup1Do), RUNTIME_CLASS(CArtTextDo) };
    ASSERT_EQ(picture.objects.size(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(picture.objects[i]->GetRuntimeClass(), kinds[i]) << "object " << i;

    // Kinds and bounds.
    auto* pRect = static_cast<CQsGroup1Do*>(picture.objects[0].Get());
    EXPECT_EQ(pRect->GetKind(), 0);
    EXPECT_EQ(pRect->GetBoundsRect(0), CRect(20000, 20000, 140000, 80000));
    auto* pEllipse = static_cast<CQsGroup1Do*>(picture.objects[1].Get());
    EXPECT_EQ(pEllipse->GetKind(), 1);
    const CRect ellipseBounds = pEllipse->GetBoundsRect(0);
    EXPECT_EQ(ellipseBounds, CRect(180000, 25000, 260000, 75000))
        << ellipseBounds.left << " " << ellipseBounds.top << " " << ellipseBounds.right << " " << ellipseBounds.bottom;
    // The file counts in tenths of a degree and the handle in hundredths, so 3600 becomes 36000,
    // taken off the handle's maximum.
    EXPECT_EQ(pEllipse->GetHandleValue(0), pEllipse->GetHandleMax(0) - 36000) << "e = 3600 tenths: the whole ellipse";
    EXPECT_EQ(pEllipse->GetHandleValue(1), 0);
    auto* pStar = static_cast<CQsGroup1Do*>(picture.objects[10].Get());
    EXPECT_EQ(pStar->GetKind(), 5);
    EXPECT_EQ(pStar->GetBoundsRect(0), CRect(320000, 20000, 420000, 100000));
    EXPECT_EQ(pStar->GetHandleValue(0), 5);
    EXPECT_EQ(pStar->GetHandleValue(1), 400);
    EXPECT_EQ(pStar->GetHandleValue(2), 500);
    EXPECT_EQ(pStar->GetHandleValue(3), 9000);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CFillSolid*>(&pStar->GetFill(false, true)), nullptr) << "the holder's fill";
    EXPECT_TRUE(pStar->HasLine());

    // Fills: a solid ink, three stops of a linear fill, a tinted ink.
    const auto& solid = static_cast<const QuarnGDI::CFillSolid&>(pRect->GetFill(false, true));
    EXPECT_EQ(solid.GetColour()->GetRGB(), RGB(255, 0, 0));
    const auto* pLinear = dynamic_cast<const QuarnGDI::CFillLinear*>(&pEllipse->GetFill(false, true));
    ASSERT_NE(pLinear, nullptr);
    const QuarnGDI::ColourIntPairs& stops = pLinear->GetColourIntPairs();
    ASSERT_EQ(stops.GetSize(), 3);
    EXPECT_EQ(stops[0].GetPosition(), 0);
    EXPECT_EQ(stops[1].GetPosition(), 5000);
    EXPECT_EQ(stops[2].GetPosition(), 10000);
    EXPECT_EQ(stops[1].GetColour()->GetRGB(), RGB(0, 255, 0));
    const auto& tinted = static_cast<const QuarnGDI::CFillSolid&>(static_cast<CFilledDo*>(picture.objects[3].Get())->GetFill(false, true));
    EXPECT_EQ(tinted.GetColour()->GetRGB(), RGB(102, 217, 102)) << "green 60% toward white";
    // Angle 90 degrees: the rotation is 180, so the fill runs from the top
    // middle of the bounds to the bottom middle.
    const CRect eb = pEllipse->GetBoundsRect(0);
    // With the ellipse's bounds of (180000, 25000, 260000, 75000) the line runs from (220000,
    // 25000) to (220000, 75000). One unit of tolerance allows for rounding in the rotation.
    EXPECT_NEAR(pLinear->GetControl(0).x, eb.CenterPoint().x, 1);
    EXPECT_NEAR(pLinear->GetControl(0).y, eb.top, 1);
    EXPECT_NEAR(pLinear->GetControl(1).y, eb.bottom, 1);
    // The radial fill: centre offset (20, -20) percent of the half size,
    // the edge the farthest corner.
    auto* pCombine = static_cast<CCombineDo*>(picture.objects[6].Get());
    const auto* pRadial = dynamic_cast<const QuarnGDI::CFillRadial*>(&pCombine->GetFill(false, true));
    ASSERT_NE(pRadial, nullptr);
    const CRect cb = pCombine->GetBoundsRect(0);
    // The expected values halve the size first and then take 20 percent in whole numbers, so both
    // divisions truncate in this order.
    EXPECT_EQ(pRadial->GetControl(0).x, cb.CenterPoint().x + (cb.Width() / 2) * 20 / 100);
    EXPECT_EQ(pRadial->GetControl(0).y, cb.CenterPoint().y - (cb.Height() / 2) * 20 / 100);
    // The centre is shifted to the right and up, which makes the bottom left corner the farthest
    // one.
    EXPECT_EQ(pRadial->GetControl(1).x, cb.left);
    EXPECT_EQ(pRadial->GetControl(1).y, cb.bottom);
    EXPECT_EQ(pCombine->GetCount(), 2);

    // Curves: two figures, each with its own nodes; the quadratic point
    // became two cubic controls.
    auto* pCurve = static_cast<CPolyCurveDo*>(picture.objects[3].Get());
    const Q2DPolyCurve& curves = pCurve->GetLocalCurves();
    ASSERT_EQ(curves.GetSize(), 2);
    EXPECT_EQ(curves.GetAt(0)->GetPointCount(), 4);
    EXPECT_TRUE(curves.GetAt(0)->IsClosed());
    ASSERT_EQ(curves.GetAt(1)->GetPointCount(), 4);
    // The first cubic control lies two thirds of the way from the start (8000, 12000) to the
    // quadratic point (12000, 10000). Both sums are 32000, so whole-number division gives (10666,
    // 10666).
    EXPECT_EQ(curves.GetAt(1)->GetPoint(1), CPoint((8000 + 2 * 12000) / 3, (12000 + 2 * 10000) / 3));
    EXPECT_EQ(curves.GetAt(1)->GetType(1), 0x21);
    EXPECT_EQ(curves.GetAt(1)->GetType(2), 0x31);
    EXPECT_EQ(curves.GetAt(1)->GetPoint(3), CPoint(12000, 16000));

    // Text keeps its characters; the group, envelope and bitmap their parts.
    auto* pTagged = static_cast<CArtTextDo*>(picture.objects[11].Get());
    EXPECT_EQ(pTagged->GetTextAtt()->GetStory()->GetText(), L"Tagged}");
    // An 18-point cell: the story's size is its em, the cell less the font's
    // internal leading.
    const Story::CGlyphAtts& tagged = pTagged->GetTextAtt()->GetStory()->GetGlyphAtts(0);
    // The cell is rebuilt with the story's own face, weight and slant, so its internal leading
    // comes from the same font. That leading depends on the installed font, which is why no fixed
    // size can be expected.
    CCharAttributes cell;
    cell.SetFont(tagged.GetFace(), 0, 0);
    cell.SetStyle((tagged.GetInt(Story::GlyphIntWeight) >= 700 ? 1 : 0) | (tagged.GetInt(Story::GlyphIntItalic) ? 2 : 0), 3);
    cell.SetSize(360);
    // 18 points are 360 twips, and 50 story units make one twip: without leading the size would be
    // 18000.
    EXPECT_EQ(tagged.GetInt(Story::GlyphIntSize), (360 - cell.GetInternalLeading()) * 50);
    auto* pPositional = static_cast<CArtTextDo*>(picture.objects[2].Get());
    EXPECT_EQ(pPositional->GetTextAtt()->GetStory()->GetText(), L"Old words");
    EXPECT_EQ(static_cast<CGroupDo*>(picture.objects[5].Get())->GetCount(), 2);
    EXPECT_EQ(static_cast<CEnvelopeDo*>(picture.objects[9].Get())->GetCount(), 1);
    EXPECT_EQ(static_cast<CEnvelopeDo*>(picture.objects[9].Get())->GetStyleIndex(), 2);
    auto* pBitmap = static_cast<CBitmapDo*>(picture.objects[8].Get());
    EXPECT_TRUE(pBitmap->GetPicture().IsValid());
    EXPECT_EQ(pBitmap->GetBoundsRect(0), CRect(240000, 110000, 300000, 170000));
}

TEST_F(LegacyPictureTest, QuickShapeRowsSetTheirHandles)
{
    // Writes one shape record. The numbers g and p together select a row of the shape table, h is
    // the handle list, and the bounds can be emptied to leave the shape without a place.
    const auto shape = [](int g, int p, const std::string& handles, const char* bounds = " r {0,0 100000,100000}") {
        return "10 { g " + std::to_string(g) + " p " + std::to_string(p) + " h " + handles + bounds + " }";
    };
    // Turns pairs of numbers into a handle list with its count in front: { 0, 6, 0, 2 } becomes a
    // 2 followed by two entries, the first ending in 0 6 and the second in 0 2.
    const auto entries = [](std::initializer_list<int> values) {
        std::string out = std::to_string(values.size() / 2);
        const int* v = values.begin();
        for (size_t i = 0; i + 1 < values.size(); i += 2)
            out += " ((0,0) (0,0) " + std::to_string(v[i]) + " " + std::to_string(v[i + 1]) + ")";
        return out;
    };
    // Each row names the kind expected and the one handle to look at. By h1 the last number of the
    // first entry is meant: 4 for the second comb, and 7 for the clock, where it lands in handle
    // 1. The short row has one entry only, and its handle 2 reads 0.
    const struct {
        const char* what;
        std::string record;
        int kind;
        int handle;
        int value;
    } cases[] = {
        { "comb with h1 = 0", shape(0, 3, entries({ 0, 0 })), 12, 1, 100 },
        { "comb with h1 = 4", shape(0, 3, entries({ 0, 4 })), 12, 1, 24 },
        { "polygon", shape(1, 4, entries({ 0, 6, 0, 2 })), 2, 0, 5 },
        { "clock sets P1 from h1", shape(1, 11, entries({ 0, 7, 0, 3 })), 14, 1, 7 },
        { "moon", shape(1, 13, entries({ 50, 20 })), 23, 0, 30 },
        { "heart", shape(2, 0, entries({ 0, 3 })), 13, 0, 30 },
        { "a short row takes 0 for what is missing", shape(0, 6, entries({ 0, 5 })), 5, 2, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBaseDoPtr object = ParseOne(c.record);
        auto* pShape = dynamic_cast<CQsGroup1Do*>(object.Get());
        ASSERT_NE(pShape, nullptr);
        EXPECT_EQ(pShape->GetKind(), c.kind);
        // A handle cannot leave the range from 0 to its maximum, which depends on the shape, so
        // the expected value is clamped in the same way.
        EXPECT_EQ(pShape->GetHandleValue(c.handle), std::clamp(c.value, 0, pShape->GetHandleMax(c.handle)));
    }
    // Without bounds the shape has no place and is left out.
    CLegacyPicture picture;
    EXPECT_EQ(Parse(One(shape(0, 0, entries({ 0, 1 }), "")), picture), Parsed);
    EXPECT_TRUE(picture.objects.empty());
    EXPECT_EQ(Parse(One(shape(1, 2, entries({ 0, 1 })))), Error) << "a row the table lacks";
}

TEST_F(LegacyPictureTest, HeadersAndVersions)
{
    const auto header = [](const std::string& version) { return "{{Vectrine Picture V" + version + " }{ }}"; };
    // Versions from 1.0 to 4.0 are accepted with both ends included; 4.01 and 0.99 fall just
    // outside. Cutting the 3.0 header to 24 characters leaves the blank after the version but not
    // the closing brace, so it is no header. The whole 3.0 header must stay the last row, since
    // the check after the loop expects its version.
    const struct {
        std::string text;
        Result result;
    } cases[] = {
        { header("4.0"), Parsed },       { header("1.0"), Parsed },         { header("2.5"), Parsed },
        { header("4.01"), NotAPicture }, { header("0.99"), NotAPicture },   { header("x"), NotAPicture },
        { "{{Vectrine Picture W4.0 }{}}", NotAPicture },                   { "", NotAPicture },
        { "{{Vectrine Pic", NotAPicture }, { header("3.0").substr(0, 24), NotAPicture },
        { header("3.0"), Parsed },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text), c.result) << c.text;
    // The version is read without naming a picture, so it is shared state that each accepted
    // header replaces.
    EXPECT_FLOAT_EQ(GetLegacyVersion(), 3.0f) << "the last header read";
}

TEST_F(LegacyPictureTest, DamagedPicturesGiveTheErrorAndNoObjects)
{
    const std::string full = Full().Text();
    // A reader that called itself for each opening brace would go 100,001 calls deep on this text,
    // so skipping has to cope with such depth and still end in an error.
    std::string deepBraces = "x{";
    deepBraces.append(100000, '{');
    std::string deepGroups;
    // Each round opens a group that announces one member, which is the next group. None of the 200
    // is ever closed.
    for (int i = 0; i < 200; ++i)
        deepGroups += "5 ( {1 ";
    // Every text here has a whole header, so the outcome must be Error and never NotAPicture. The
    // counts and sizes claim more than the file holds, or are negative, and have to be refused
    // before they are used to read or to reserve memory.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        { "an unclosed brace", One("0 { b{0,0,10,10} f {1 {c0 t100}") },
        { "a curve of 2147483647 points", One("3 { p 2147483647 [4:abcd] [2:ab] }") },
        { "a negative point count", One("3 { p -1 {} {} }") },
        { "a negative bitmap size", One("8 { h -40 {} }") },
        { "a bitmap block beyond the file", One("8 { h 400 [400:abc] }") },
        { "a string bracket beyond the file", One("2 abc [99999:Arial] 24") },
        { "an object count past the objects", "{{Vectrine Picture V4.0 }{ o {7 0 { b{0,0,10,10} } } }}" },
        { "braces nested 100,000 deep", "{{Vectrine Picture V4.0 }{ " + deepBraces + " }}" },
        { "groups nested 200 deep", One(deepGroups) },
        { "an envelope of 24 points", One("9 xyz b {0,0 1440,1440} p " + EnvelopePoints(1440).replace(0, 8, "(") + " t " +
                                          EnvelopeTypes(24) + " } ; 0 ; {0} }") },
        { "kind 12", One("12 { }") },
        { "a letter where a digit is due", One("1 { p x }") },
        { "a fill of kind 4", One("0 { f {4} }") },
        { "a comma rectangle with a blank", One("0 { b{0,0 10,10} }") },
        { "a sheet with a comma", "{{Vectrine Picture V4.0 }{ r {0,0,1000,2000} }}" },
        { "a picture without its end", "{{Vectrine Picture V4.0 }{ m 1 2 3 4" },
        { "a handle count beyond the file", One("10 { g 0 p 0 h 99999 ((0,0) (0,0) 1 2) }") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLegacyPicture picture;
        EXPECT_EQ(Parse(c.text, picture), Error);
    }
    // The full picture cut anywhere: a record boundary, inside a number,
    // inside a block; never a crash, never a half picture.
    const size_t header = Picture().header.size();
    std::vector<size_t> cuts;
    // Cuts fall just before a line end or a closing brace, where a record looks most nearly
    // complete. Each leaves off at least the last two characters, so the whole picture is never
    // among them.
    for (size_t i = 1; i + 1 < full.size(); ++i)
        if (full[i] == '\n' || full[i] == '}')
            cuts.push_back(i);
    // The fixed seed repeats the same cuts on each run with the same library, so a failing cut can
    // be found again by its traced position.
    std::mt19937 random(53);
    for (int i = 0; i < 200; ++i)
        cuts.push_back(std::uniform_int_distribution<size_t>(40, full.size() - 3)(random));
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        CLegacyPicture picture;
        EXPECT_EQ(Parse(full.substr(0, cut), picture), cut < header ? NotAPicture : Error);
    }
}

TEST_F(LegacyPictureTest, RepairedRecords)
{
    // A quadratic point at either end takes its own point for the missing
    // neighbour; a bitmap without header or bits is left out; a face name
    // is cut to 31 characters; a drawn outline keeps its ink and width.
    CBaseDoPtr curve = ParseOne("3 { p " + CurvePoints({ { 30, 30, 0x0240 }, { 90, 0, 0x10 }, { 60, 60, 0x0440 } }) + " }");
    auto* pCurve = dynamic_cast<CPolyCurveDo*>(curve.Get());
    ASSERT_NE(pCurve, nullptr);
    ASSERT_EQ(pCurve->GetLocalCurves().GetSize(), 1);
    // With its own point as the missing neighbour, the figure starts exactly at (30, 30) and not
    // at a place between two points.
    EXPECT_EQ(pCurve->GetLocalCurves().GetAt(0)->GetPoint(0), CPoint(30, 30));

    CLegacyPicture picture;
    // The record has a header but no bits. That is merely incomplete, so the picture still parses
    // without the object, whereas the negative size in the damage test is an error.
    EXPECT_EQ(Parse(One("8 { h 40 " + Bracketed(DibHeader(2, 2, 24)) + " d {0,0 10,10} }"), picture), Parsed);
    EXPECT_TRUE(picture.objects.empty());
    // 65535 by 65535 pixels of 32 bits need about 17 thousand million bytes, more than 32 bits can
    // count, against the 16 given.
    EXPECT_EQ(Parse(One("8 { h 40 " + Bracketed(DibHeader(65535, 65535, 32)) + " b 16 " + Bracketed(DibBits2x2()) +
                        " d {0,0 10,10} }"),
                    picture),
              Parsed);
    EXPECT_TRUE(picture.objects.empty()) << "a header asking for more bits than there are";

    const std::string longFace(40, 'F');
    CBaseDoPtr text = ParseOne("11 s ( { n {" + longFace + "} } ; 0 ; 1 ; 0 ; 0 ; 0 ; 12 ; x {T} }");
    auto* pText = dynamic_cast<CArtTextDo*>(text.Get());
    ASSERT_NE(pText, nullptr);
    // A LOGFONT face name has 32 characters including its final null, which leaves 31 of the 40
    // letters.
    EXPECT_EQ(pText->GetTextAtt()->GetStory()->GetGlyphAtts(0).GetFace(), CString(longFace.substr(0, 31).c_str()));

    CBaseDoPtr outlined = ParseOne("0 { b{0,0,1000,1000} o {1 {c00FF00 t100} 0} }");
    ASSERT_TRUE(outlined);
    EXPECT_TRUE(outlined->HasLine());
    EXPECT_DOUBLE_EQ(outlined->GetLineStyle()->GetWidth(), 2);
    // This differs from the record above only in the first number of the outline, 0 in place of 1,
    // and that alone removes the line although an ink is still given.
    CBaseDoPtr bare = ParseOne("0 { b{0,0,1000,1000} o {0 {c00FF00 t100} 0} }");
    EXPECT_FALSE(bare->HasLine());
}

} // namespace legacy_picture
