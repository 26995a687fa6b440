// Text records of both metafile kinds as artistic text: the font, colour,
// alignment, rotation and letter spacing of the playback context, the
// position through the reader's mapping, and records that lie about their
// strings.
#include "ImportTestSupport.h"

#include "model/objects/StoryFactory.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"

#include <Story/Root.h>
#include <Story/Story.h>
#include <Story/Unit.h>

#include <gtest/gtest.h>

using namespace ImportTest;

namespace {

struct Imported {
    CStoryFactory factory;
    Story::CRoot root { &factory, Story::CUnit(72000) };
    CBaseDoVector objects;

    void Run(const CGdiFile& picture, const CRect& target) { ImportGdiFile(objects, target, &picture, &root); }
    CArtTextDo* Text(size_t i) const { return As<CArtTextDo>(objects, i); }
};

const Story::CGlyphAtts& Atts(CArtTextDo& text)
{
    return text.GetTextAtt()->GetStory()->GetGlyphAtts(0);
}

CPoint Origin(CArtTextDo& text)
{
    CTextAtt& frame = *text.GetTextAtt();
    CPoint origin = frame.GetOrigin();
    frame.GetTransform().ApplyTo(origin);
    return origin;
}

HFONT Font(int height, int escapement, int weight, bool italic, const wchar_t* face)
{
    return ::CreateFontW(height, 0, escapement, escapement, weight, italic, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0,
                         face);
}

}  // namespace

// Recorded through the drawing layer: a 1000-unit window onto a
// 100,000-unit target, so every metafile unit is 100 document units.
TEST(ImportMetafileText, FontColourAlignmentRotationAndSpacing)
{
    auto picture = RecordMetafile([](HDC dc) {
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, 1000, 1000, nullptr);
        ::SetViewportExtEx(dc, 1000, 1000, nullptr);
        HFONT bold = Font(-50, 0, 700, true, L"DejaVu Serif");
        HGDIOBJ old = ::SelectObject(dc, bold);
        ::SetTextColor(dc, RGB(200, 0, 0));
        ::SetTextAlign(dc, TA_BASELINE);
        ::TextOutW(dc, 100, 200, L"Hello", 5);
        ::SelectObject(dc, old);
        ::DeleteObject(bold);
        // Turned a quarter, top-aligned, each character given 60 units.
        HFONT turned = Font(-40, 900, 400, false, L"DejaVu Sans");
        old = ::SelectObject(dc, turned);
        ::SetTextColor(dc, RGB(0, 0, 255));
        ::SetTextAlign(dc, TA_TOP);
        const INT wide[3] = { 60, 60, 60 };
        ::ExtTextOutW(dc, 500, 600, 0, nullptr, L"abc", 3, wide);
        ::SelectObject(dc, old);
        ::DeleteObject(turned);
        // No characters: nothing.
        ::TextOutW(dc, 10, 10, L"", 0);
    });
    ASSERT_NE(picture, nullptr);
    Imported run;
    run.Run(*picture, CRect(0, 0, 100000, 100000));
    ASSERT_EQ(run.objects.size(), 2u);

    CArtTextDo* pHello = run.Text(0);
    ASSERT_NE(pHello, nullptr);
    EXPECT_EQ(pHello->GetTextAtt()->GetStory()->GetText(), CString(L"Hello"));
    const Story::CGlyphAtts& hello = Atts(*pHello);
    EXPECT_EQ(hello.GetFace(), CString(L"DejaVu Serif"));
    EXPECT_EQ(hello.GetInt(Story::GlyphIntSize), 5000);  // 50 metafile units
    EXPECT_EQ(hello.GetInt(Story::GlyphIntWeight), 700);
    EXPECT_EQ(hello.GetInt(Story::GlyphIntItalic), 1);
    ASSERT_NE(hello.GetColorAtt(), nullptr);
    EXPECT_EQ(hello.GetColorAtt()->GetColour(), RGB(200, 0, 0));
    EXPECT_EQ(pHello->GetRotation(), 0);
    EXPECT_TRUE(pHello->GetLineStyle()->IsNone());
    const CPoint baseline = Origin(*pHello);
    EXPECT_NEAR(baseline.x, 10000, 2);
    EXPECT_NEAR(baseline.y, 20000, 2);
    // Recorded advances are the font's own: next to no spacing.
    EXPECT_NEAR(hello.GetFloat(Story::GlyphFloatLetterSpace), 0.0, 0.05);
    // Letters some 5000 units tall, above the baseline.
    const CRect box = pHello->GetBoundsRect(1);
    EXPECT_GT(box.Height(), 2500);
    EXPECT_LT(box.Height(), 8000);
    EXPECT_LT(box.top, 20000);

    CArtTextDo* pTurned = run.Text(1);
    ASSERT_NE(pTurned, nullptr);
    const Story::CGlyphAtts& turned = Atts(*pTurned);
    EXPECT_EQ(pTurned->GetRotation(), 9000);
    EXPECT_EQ(turned.GetInt(Story::GlyphIntRotation), 0);  // the font itself is not turned
    EXPECT_EQ(turned.GetColorAtt()->GetColour(), RGB(0, 0, 255));
    EXPECT_GT(turned.GetFloat(Story::GlyphFloatLetterSpace), 0.2);
    // Turned anticlockwise about its top-left corner (50000, 60000): the
    // text runs up the page from there, its letters hanging to the right.
    const CRect turnedBox = pTurned->GetBoundsRect(1);
    EXPECT_LT(turnedBox.top, 60000 - 10000);
    EXPECT_LE(turnedBox.bottom, 60000 + 500);
    EXPECT_GE(turnedBox.left, 50000 - 500);
    EXPECT_GT(turnedBox.right, 50000 + 2000);
}

// Without a text root (the place tool's imports into no document) text
// records build nothing but their opaque backgrounds; strings running past
// the record build nothing.
TEST(ImportMetafileText, RecordsWhoseStringsRunPastThemBuildNothing)
{
    auto picture = MetafileOf(MetaBits({
        MetaRecord(META_SETWINDOWEXT, { 100, 100 }),
        // y, x, count 9 but one word of string.
        MetaRecord(META_EXTTEXTOUT, { 5, 5, 9, 0, 0x6261 }),
        // count 9, one word, then y and x cannot both follow.
        MetaRecord(META_TEXTOUT, { 9, 0x6261, 5 }),
        // A good one: count 2, "ab", y 5, x 5.
        MetaRecord(META_TEXTOUT, { 2, 0x6261, 5, 5 }),
    }));
    ASSERT_NE(picture, nullptr);
    Imported run;
    run.Run(*picture, CRect(0, 0, 100000, 100000));
    ASSERT_EQ(run.objects.size(), 1u);
    ASSERT_NE(run.Text(0), nullptr);
    EXPECT_EQ(run.Text(0)->GetTextAtt()->GetStory()->GetText(), CString(L"ab"));

    EXPECT_TRUE(Import(*picture, CRect(0, 0, 100000, 100000)).empty());
}

TEST(ImportEnhMetafileText, TextEntriesPassThroughTheMapping)
{
    const RECT inch { 0, 0, 2540, 2540 };
    auto picture = RecordEnhMetafile(inch, [](HDC dc) {
        HDC screen = ::GetDC(nullptr);
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, 1000, 1000, nullptr);
        ::SetViewportExtEx(dc, dpi, dpi, nullptr);
        HFONT font = Font(-100, 0, 400, false, L"DejaVu Sans");
        HGDIOBJ old = ::SelectObject(dc, font);
        ::SetTextColor(dc, RGB(0, 128, 0));
        ::SetTextAlign(dc, TA_BASELINE);
        ::TextOutW(dc, 200, 500, L"Wide", 4);
        // A line from the text's point: where the reader maps that point.
        ::MoveToEx(dc, 200, 500, nullptr);
        ::LineTo(dc, 300, 500);
        // One character: its advance list is not used, the character extra is.
        ::SetTextCharacterExtra(dc, 0);
        const INT distant[1] = { 900 };
        ::ExtTextOutW(dc, 600, 800, 0, nullptr, L"X", 1, distant);
        ::SelectObject(dc, old);
        ::DeleteObject(font);
    });
    ASSERT_TRUE(picture->IsValid());
    Imported run;
    run.Run(*picture, CRect(0, 0, 72000, 72000));
    ASSERT_EQ(run.objects.size(), 3u);
    CArtTextDo* pWide = run.Text(0);
    ASSERT_NE(pWide, nullptr);
    EXPECT_EQ(pWide->GetTextAtt()->GetStory()->GetText(), CString(L"Wide"));
    EXPECT_EQ(Atts(*pWide).GetColorAtt()->GetColour(), RGB(0, 128, 0));
    auto* pLine = As<CPolyCurveDo>(run.objects, 1);
    ASSERT_NE(pLine, nullptr);
    const CRect line = pLine->GetBoundsRect(0);
    const CPoint baseline = Origin(*pWide);
    EXPECT_NEAR(baseline.x, line.left, 2);
    EXPECT_NEAR(baseline.y, line.top, 2);
    // 1000 window units to the inch: a 100-unit font is a tenth of an inch,
    // and the line 100 units long.
    EXPECT_NEAR(Atts(*pWide).GetInt(Story::GlyphIntSize), 7200, 300);
    EXPECT_NEAR(line.Width(), 7200, 300);
    const CRect box = pWide->GetBoundsRect(1);
    EXPECT_GT(box.Height(), 3600);
    EXPECT_LT(box.Height(), 12000);
    CArtTextDo* pOne = run.Text(2);
    ASSERT_NE(pOne, nullptr);
    EXPECT_EQ(Atts(*pOne).GetFloat(Story::GlyphFloatLetterSpace), 0.0);

    // The same metafile with the first string's count past the record.
    std::vector<BYTE> bits = EnhBits(*picture);
    const size_t at = FindEnhRecord(bits, EMR_EXTTEXTOUTW);
    ASSERT_NE(at, 0u);
    PutDword(bits, at + 44, 0x10000000);
    CEnhMetafile damaged;
    ASSERT_TRUE(damaged.LoadFromBits(static_cast<UINT>(bits.size()), bits.data()));
    Imported again;
    again.Run(damaged, CRect(0, 0, 72000, 72000));
    ASSERT_EQ(again.objects.size(), 2u);
    ASSERT_NE(again.Text(1), nullptr);
    EXPECT_EQ(again.Text(1)->GetTextAtt()->GetStory()->GetText(), CString(L"X"));
}
