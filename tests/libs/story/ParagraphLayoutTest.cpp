// Paragraph spacing, first-line indents, tab stops, justified lines and
// kerning as the layout places them, and the archive forms that carry them:
// sets that use none keep the first form byte for byte, and the first form
// read back never has them.
#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Story.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Story;
using TestSupport::ArchiveCause;
using TestSupport::LoadArchive;
using TestSupport::StoreArchive;

namespace {

// A story with one layout of one column, composed once by the constructor. A test that changes the
// story afterwards has to compose again before it reads lines.
struct CFrameText
{
    Kernel::CPtr<CStory> story { new CStory };
    Kernel::CPtr<CLayout> layout { new CLayout };
    Kernel::CPtr<CColumn> column { new CColumn };

    CFrameText(const wchar_t* text, int width, const std::function<void(CParaAttsDelta&)>& para)
    {
        // The box is so tall that these short texts do not run out of height, which leaves the
        // width alone to decide the breaks.
        column->SetFlowBox(CRect(0, 0, width, 10000000));
        layout->ClientAppend(column);
        story->Append(layout);
        story->SetText(text);
        CParaAttsDelta delta;
        para(delta);
        // The text has to be set first: the paragraph count taken here decides how far the change
        // reaches.
        story->ApplyParaDelta(0, story->GetParagraphCount(), delta);
        layout->ComposeClient(true);
    }

    const CLine& Line(int i) const { return column->GetLine(i); }
    // Where a line's glyph k starts.
    double X(int line, int k) const { return Line(line).startX + Line(line).x[static_cast<size_t>(k)]; }
    // Where the last glyph of a line that is not a blank or an end ends.
    double InkEnd(int line) const
    {
        // Glyph k counts from the start of the line, while the story is indexed from its own
        // start, hence first + k. Blanks and paragraph ends are passed over, so a blank left at a
        // break does not count as reaching the edge. A line with nothing else gives its start.
        const CLine& l = Line(line);
        double end = l.startX;
        for (int k = 0; k < l.count; ++k) {
            const wchar_t ch = story->GetChar(l.first + k);
            if (ch != L' ' && ch != L'\r')
                end = X(line, k) + l.advance[static_cast<size_t>(k)];
        }
        return end;
    }
};

void None(CParaAttsDelta&) {}

} // namespace

TEST(ParagraphLayout, FirstLineIndentAndTheSpaceAboveAndBelowParagraphs)
{
    const CFrameText plain(L"one two\nthree", 1000000, None);
    const CFrameText spaced(L"one two\nthree", 1000000, [](CParaAttsDelta& d) {
        d.SetInt(ParaIntLeftIndent, 2000);
        d.SetInt(ParaIntFirstIndent, 5000);
        d.SetInt(ParaIntSpaceAbove, 3000);
        d.SetInt(ParaIntSpaceBelow, 4000);
    });
    ASSERT_EQ(spaced.column->GetLineCount(), 2);
    // The two indents add up on the first line: 2000 + 5000.
    EXPECT_DOUBLE_EQ(spaced.X(0, 0), 7000) << "left and first-line indents";
    EXPECT_DOUBLE_EQ(spaced.Line(0).top, 0) << "no space above at the column's top";
    // The two spaces add up, 4000 + 3000; the larger one does not swallow the smaller.
    EXPECT_DOUBLE_EQ(spaced.Line(1).top - spaced.Line(0).bottom, 7000) << "below the first, above the second";
    EXPECT_DOUBLE_EQ(plain.Line(1).top, plain.Line(0).bottom);

    // A negative first-line indent hangs the first line out of the others.
    const CFrameText hanging(L"one two three four five six seven eight", 250000, [](CParaAttsDelta& d) {
        d.SetInt(ParaIntLeftIndent, 10000);
        d.SetInt(ParaIntFirstIndent, -10000);
    });
    // The narrow column forces a second line, which shows the left indent alone, while the first
    // line starts at 10000 - 10000 = 0.
    ASSERT_GE(hanging.column->GetLineCount(), 2);
    EXPECT_DOUBLE_EQ(hanging.X(0, 0), 0);
    EXPECT_DOUBLE_EQ(hanging.X(1, 0), 10000);
}

TEST(ParagraphLayout, JustifiedLinesFillTheColumnButTheLastUnlessForced)
{
    const int width = 250000;
    const wchar_t* text = L"one two three four five six seven eight nine ten";
    // The left-aligned setting of the same text is the reference for the breaks and for the
    // natural length of the last line.
    const CFrameText left(text, width, None);
    for (const int align : { int(ParaAlignJustify), int(ParaAlignForceJustify) }) {
        const CFrameText justified(text, width, [align](CParaAttsDelta& d) { d.SetInt(ParaIntAlign, align); });
        const int lines = justified.column->GetLineCount();
        ASSERT_GE(lines, 3);
        // Justifying widens blanks after the breaks are chosen, so it must not move a word to
        // another line.
        ASSERT_EQ(lines, left.column->GetLineCount()) << "the same breaks";
        // Stops before the last line, whose end depends on the alignment and is checked below.
        for (int l = 0; l + 1 < lines; ++l) {
            EXPECT_DOUBLE_EQ(justified.X(l, 0), 0) << l;
            EXPECT_NEAR(justified.InkEnd(l), width, 1e-6) << align << " line " << l;
        }
        const int last = lines - 1;
        if (align == ParaAlignForceJustify)
            EXPECT_NEAR(justified.InkEnd(last), width, 1e-6);
        else
            EXPECT_DOUBLE_EQ(justified.InkEnd(last), left.InkEnd(last));
    }
    // A line with one word has no blank to widen: it stays at the left.
    const CFrameText word(L"word", width, [](CParaAttsDelta& d) { d.SetInt(ParaIntAlign, ParaAlignForceJustify); });
    EXPECT_DOUBLE_EQ(word.InkEnd(0), CFrameText(L"word", width, None).InkEnd(0));
}

TEST(ParagraphLayout, TabsReachTheNextStop)
{
    // The glyphs are a, tab, b, tab, c, so b is glyph 2 and c is glyph 4. They land on 36000 and
    // 72000, multiples of the spacing, however wide the letters before them are.
    const CFrameText spaced(L"a\tb\tc", 1000000, [](CParaAttsDelta& d) { d.SetInt(ParaIntTabSpacing, 36000); });
    EXPECT_DOUBLE_EQ(spaced.X(0, 2), 36000);
    EXPECT_DOUBLE_EQ(spaced.X(0, 4), 72000);
    // Without a spacing a tab is as wide as before: twice the font size.
    const CFrameText plain(L"a\tb", 1000000, None);
    // Glyph 1 is the tab itself, so the size is read from its own attributes.
    const double size = plain.story->GetGlyphAtts(1).GetInt(GlyphIntSize);
    EXPECT_DOUBLE_EQ(plain.Line(0).advance[1], 2 * size);
}

TEST(ParagraphLayout, KerningPullsAPairTogetherOnlyWhereItIsOn)
{
    const CFrameText plain(L"AVAV", 1000000, None);
    CFrameText kerned(L"AVAV", 1000000, None);
    CGlyphAttsDelta on;
    on.SetInt(GlyphIntKerning, 1);
    // Only the first A and V get kerning. The constructor has already composed the lines, so they
    // have to be composed again to show it.
    kerned.story->ApplyGlyphDelta(0, 2, on);
    kerned.layout->ComposeClient(true);
    EXPECT_LT(kerned.Line(0).advance[0], plain.Line(0).advance[0]) << "A before V, kerned";
    // Glyph 2 is the second A, outside the changed range, so its advance before V is unchanged.
    EXPECT_DOUBLE_EQ(kerned.Line(0).advance[2], plain.Line(0).advance[2]) << "the second pair is not";
}

TEST(ParagraphRecord, SetsWithoutTheNewValuesKeepTheFirstForm)
{
    CParaAtts plain;
    plain.SetInt(ParaIntAlign, 2);
    plain.SetInt(ParaIntLeftIndent, 1500);
    const TestSupport::Bytes first = StoreArchive(plain);
    // The first byte is the low byte of the schema number, which tells the two forms apart: 10 for
    // the first, 11 for the second.
    EXPECT_EQ(first[0], 10);
    // 4 bytes of schema, 32 of integers and 32 of floats make 68.
    EXPECT_EQ(first.size(), 4u + 8 * 4 + 4 * 8) << "eight integers and four floats";

    CParaAtts later;
    later.SetInt(ParaIntAlign, ParaAlignForceJustify);
    later.SetInt(ParaIntFirstIndent, -700);
    later.SetInt(ParaIntSpaceAbove, 1000);
    later.SetInt(ParaIntSpaceBelow, 2000);
    later.SetInt(ParaIntTabSpacing, 36000);
    const TestSupport::Bytes second = StoreArchive(later);
    EXPECT_EQ(second[0], 11);
    Kernel::CPtr<CParaAtts> back(new CParaAtts);
    // A cause of -1 means that the load ended without an archive exception.
    ASSERT_EQ(ArchiveCause([&] { LoadArchive(second, *back); }), -1);
    EXPECT_TRUE(*back == later);

    // The first form's unused places and alignments past right meant
    // nothing: read back, they are off.
    CParaAtts odd;
    // Builds a first-form record with values in places that form did not use. The first-line
    // indent makes the set store in the second form, which is then cut to 68 bytes, given the
    // plain set's floats and marked as schema 10.
    odd.SetInt(ParaIntAlign, 3);
    odd.SetInt(ParaIntFirstIndent, 99);
    TestSupport::Bytes old = StoreArchive(odd);
    old.resize(first.size());  // the first form's length: eight integers...
    const TestSupport::Bytes floats = StoreArchive(plain);
    std::copy(floats.end() - 4 * 8, floats.end(), old.end() - 4 * 8);  // ...and its floats
    old[0] = 10;
    Kernel::CPtr<CParaAtts> read(new CParaAtts);
    ASSERT_EQ(ArchiveCause([&] { LoadArchive(old, *read); }), -1);
    // The 3 is in the bytes, but under schema 10 it is read as 0; under schema 11 the same number
    // would be kept.
    EXPECT_EQ(read->GetInt(ParaIntAlign), 0);
    EXPECT_EQ(read->GetInt(ParaIntFirstIndent), 0);
}

TEST(GlyphRecord, KerningTravelsOnlyInTheSecondForm)
{
    CGlyphAtts plain;
    plain.SetInt(GlyphIntSize, 12000);
    const TestSupport::Bytes first = StoreArchive(plain);
    EXPECT_EQ(first[0], 10);
    CGlyphAtts kerned(plain);
    kerned.SetInt(GlyphIntKerning, 1);
    TestSupport::Bytes second = StoreArchive(kerned);
    EXPECT_EQ(second[0], 11);
    // Since the length is the same, only the schema number tells a reader whether the kerning
    // place counts.
    EXPECT_EQ(second.size(), first.size()) << "the same places, one of them now read";
    Kernel::CPtr<CGlyphAtts> back(new CGlyphAtts);
    ASSERT_EQ(ArchiveCause([&] { LoadArchive(second, *back); }), -1);
    EXPECT_EQ(back->GetInt(GlyphIntKerning), 1);
    // The stored 1 is still in its place; only the schema changes, and the reader must now ignore
    // it.
    second[0] = 10;
    Kernel::CPtr<CGlyphAtts> old(new CGlyphAtts);
    ASSERT_EQ(ArchiveCause([&] { LoadArchive(second, *old); }), -1);
    EXPECT_EQ(old->GetInt(GlyphIntKerning), 0);
}
