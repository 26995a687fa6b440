/*
 * Exercises text frames: their settings, layout, fills, hit testing, editing commands, run
 * enumeration, permissions inside groups and text on a curve. Outside the settings and attribute
 * tests, a test makes its own CTextRoot, builds objects on it, changes them through the object,
 * its CTextAtt or the story below, and compares what the other levels then report. Column lines
 * and runs are read only after Compose has laid the text out. Many checks compare the addresses of
 * attribute objects instead of their values, to show that a run was left alone or that undo
 * brought back the very same object. PlainRuns and SetGlyphs are shared helpers, and SetGlyphs
 * uses up the delta it is given.
 */
#include "TextTestSupport.h"

#include "model/objects/text/CmdOffsetAndAngle.h"
#include "model/objects/text/CmdScaleLeading.h"
#include "model/objects/text/TextFillAtt.h"
#include "model/objects/text/TextFitting.h"
#include "model/objects/DoRect.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/objects/text/StoryVisitors.h"

#include <Q2DCurve.h>

#include <Common/CmdStack.h>
#include <Q2DGeometry.h>
#include <Q2DLtRotate.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <Story/Column.h>
#include <Story/ControllerKey.h>
#include <Story/GlyphAtts.h>
#include <Story/Layout.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

using TestSupport::ArchiveCause;
using TestSupport::Bytes;
using TestSupport::LoadArchive;
using namespace TextTest;

namespace {

// One stored archive and the values expected after reading it. The margin is checked against
// marginBottom alone, since the four stored margins of a case are equal.
struct SettingsCase {
    const char* name;
    Bytes bytes;
    bool scale;
    int wrapping, artisticAlign, vAlign;
    double margin;
    int measure;
};

// Reads hand-made archives of schemas 10 to 14, refuses 15, then writes settings and reads them
// back.
TEST(TextFrameSettings, ReadBySchema)
{
    // The first Dword is the schema and the second the scale flag; the Byte is artisticAlign and
    // the Word after it vAlign. From 12 on the next Word is wrapping. So the 12 case, with Byte 1,
    // Word 2 and Word 0, reads as alignment 1, vertical alignment 2 and wrapping 0. Schema 11 has
    // a Dword flag in that place, and a clear flag reads as wrapping 1. Alignment 4 is kept from
    // schema 14, while a 3 under schema 13 becomes 0.
    const SettingsCase cases[] = {
        { "14 justifies", Bytes().Dword(14).Dword(1).Byte(4).Word(1).Word(2).Double(100).Double(100).Double(100).Double(100).Dword(9),
          true, 2, 4, 1, 100, 9 },
        { "13", Bytes().Dword(13).Dword(1).Byte(2).Word(1).Word(2).Double(100).Double(100).Double(100).Double(100).Dword(9),
          true, 2, 2, 1, 100, 9 },
        { "13 laid a justified alignment out left", Bytes().Dword(13).Dword(1).Byte(3).Word(1).Word(2).Double(100).Double(100).Double(100).Double(100).Dword(9),
          true, 2, 0, 1, 100, 9 },
        { "12 keeps default margins", Bytes().Dword(12).Dword(0).Byte(1).Word(2).Word(0), false, 0, 1, 2, 7200, 1 },
        { "11 wraps when its flag is clear", Bytes().Dword(11).Dword(1).Byte(0).Word(0).Dword(0).Double(5).Double(5).Double(5).Double(5).Dword(3),
          true, 1, 0, 0, 5, 3 },
        { "10 wraps as it scales", Bytes().Dword(10).Dword(1).Byte(0).Word(0), true, 1, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        // Each case starts from new settings, so a value its archive doesn't hold, such as the
        // 7200 margin and the measure of 1 in the schema 12 case, can't be left over from the case
        // before.
        CTextFrameSettings s(false);
        LoadArchive(c.bytes, [&](CArchive& ar) { s.Serialize(ar); });
        EXPECT_EQ(s.scaleWithFrame, c.scale) << c.name;
        EXPECT_EQ(s.wrapping, c.wrapping) << c.name;
        EXPECT_EQ(s.artisticAlign, c.artisticAlign) << c.name;
        EXPECT_EQ(s.vAlign, c.vAlign) << c.name;
        EXPECT_EQ(s.marginBottom, c.margin) << c.name;
        EXPECT_EQ(s.measure, c.measure) << c.name;
    }
    CTextFrameSettings s;
    // Schema 15 is one above the highest the table reads, so loading has to throw, and
    // ArchiveCause hands back the cause for the comparison.
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(Bytes().Dword(15).Dword(1).Byte(0).Word(0).Word(0), [&](CArchive& ar) { s.Serialize(ar); }); }),
              CArchiveException::badSchema);
    // What is written reads back whole.
    CTextFrameSettings written(false);
    // Neither 1234.5 nor 77 is a value the schema 12 case shows as a default, so a field lost in
    // writing or reading would not pass for one that was kept.
    written.marginLeft = 1234.5;
    written.measure = 77;
    CTextFrameSettings read;
    LoadArchive(TestSupport::StoreArchive([&](CArchive& ar) { written.Serialize(ar); }), [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_TRUE(read == written);
    // Alignment 4 needs its own round trip: the writer must choose a schema whose reader keeps it.
    // The settings in read still hold the alignment of the first trip, so a 4 can only come from
    // this archive.
    written.artisticAlign = 4;
    LoadArchive(TestSupport::StoreArchive([&](CArchive& ar) { written.Serialize(ar); }), [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.artisticAlign, 4);
}

// Merge folds the second settings into the first. A field on which they differ becomes Mixed, here
// 0 against 1, and one on which they agree keeps its value, here 2.
TEST(TextFrameSettings, MergeMarksDifferingAlignments)
{
    CTextFrameSettings a, b;
    a.vAlign = 0;
    b.vAlign = 1;
    a.artisticAlign = b.artisticAlign = 2;
    a.Merge(b);
    EXPECT_EQ(a.vAlign, CTextFrameSettings::Mixed);
    EXPECT_EQ(a.artisticAlign, 2);
}

// The two strings stand on either side of the limit: nine glyphs are outlined one by one, ten give
// a single curve for the whole frame.
TEST(TextFrame, GlyphOutlinesBelowTenGlyphsFrameRectangleFromTen)
{
    CTextRoot root;
    struct {
        const wchar_t* text;
        bool glyphs;
    } cases[] = { { L"abcdefghi", true }, { L"abcdefghij", false } };
    for (const auto& c : cases) {
        auto object = MakeArtText(root.root, c.text);
        Q2DPolyPolyCurve curves;
        object->AddOutline(curves);
        if (c.glyphs) {
            EXPECT_EQ(curves.GetSize(), 9) << "one poly-curve per glyph";
        } else {
            // The count must be one before the box means anything, since the box of several glyph
            // curves would also be a single rectangle.
            ASSERT_EQ(curves.GetSize(), 1);
            CTextAtt* frame = object->GetTextAtt();
            // The column rectangle is in the frame's own coordinates, so it goes through the
            // frame's transform before it is compared with the outline, which is in the object's
            // surroundings.
            CRect box = frame->GetColumnRect();
            frame->GetTransform().ApplyToMaxRect(box);
            EXPECT_EQ(curves.GetBBox(), box);
        }
    }
}

// One object is given three texts in turn, so its answers must follow SetText. No text at all is
// empty, blanks alone are degenerate, and a single visible character among blanks is enough to end
// that.
TEST(TextFrame, BlankAndEmptyText)
{
    CTextRoot root;
    auto object = MakeArtText(root.root, L"");
    EXPECT_TRUE(object->IsEmpty());
    object->SetText(L"   ");
    EXPECT_TRUE(object->IsDegenerate());
    object->SetText(L"  x ");
    EXPECT_FALSE(object->IsDegenerate());
}

// A transform that keeps the column's box keeps the lines laid out in it;
// the lines kept are those a fresh layout gives, and a change of size lays
// the text out again.
TEST(TextFrame, AMoveKeepsTheLinesAFreshLayoutWouldGive)
{
    CTextRoot root;
    // The numbers are the matrix row by row, with the offsets in third and sixth place.
    // Q2DLtRotate counts in hundredths of a degree, so 3000 is a turn of 30 degrees.
    const struct {
        const char* name;
        Q2DLtGeneral transform;
        bool kept;
    } cases[] = {
        { "translation", Q2DLtGeneral(1, 0, 12345, 0, 1, -6789), true },
        { "fractional translation", Q2DLtGeneral(1, 0, 0.375, 0, 1, -1000.25), true },
        { "turn about a point", Q2DLtGeneral(CPoint(5000, -3000), Q2DLtRotate(3000)), true },
        { "scale", Q2DLtGeneral(2, 0, 100, 0, 1.5, 0), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto moved = MakeArtText(root.root, L"Two words\rand a second line");
        auto fresh = MakeArtText(root.root, L"Two words\rand a second line");
        // Both texts go through the same steps, so only the way they are laid out afterwards can
        // tell them apart. The 0.5 and 0.25 leave a fraction in the transform before the case adds
        // its own, and Compose gives the case a layout to keep or lose.
        for (CArtTextDo* pText : { moved.Get(), fresh.Get() }) {
            pText->MoveOriginTo(1001, 2003);
            pText->Transform(Q2DLtGeneral(1, 0, 0.5, 0, 1, 0.25));
            pText->GetTextAtt()->Compose();
            pText->Transform(c.transform);
        }
        CTextAtt& kept = *moved->GetTextAtt();
        // This has to be asked before kept.Compose() below, which would make the layout current in
        // either case.
        EXPECT_EQ(kept.IsLayoutCurrent(), c.kept);
        // Dropping the layout first forces Compose to lay the text out anew; a layout that was
        // still current could otherwise be used again and nothing would be compared.
        fresh->GetTextAtt()->Uncompose();
        fresh->GetTextAtt()->Compose();
        kept.Compose();
        const Q2DLtGeneral& a = kept.GetTransform();
        const Q2DLtGeneral& b = fresh->GetTextAtt()->GetTransform();
        // The matrices are compared exactly, with no tolerance: a kept layout must not drift from
        // a fresh one even in the fraction.
        EXPECT_EQ(std::make_tuple(a.GetM11(), a.GetM12(), a.GetM13(), a.GetM21(), a.GetM22(), a.GetM23()),
                  std::make_tuple(b.GetM11(), b.GetM12(), b.GetM13(), b.GetM21(), b.GetM22(), b.GetM23()));
        EXPECT_EQ(kept.GetColumnRect(), fresh->GetTextAtt()->GetColumnRect());
        const Story::CColumn& lines = *kept.GetColumn(0);
        const Story::CColumn& laid = *fresh->GetTextAtt()->GetColumn(0);
        // Fatal, because the loop below uses one count to index the lines of both columns.
        ASSERT_EQ(lines.GetLineCount(), laid.GetLineCount());
        EXPECT_EQ(lines.GetLineCount(), 2);
        for (int i = 0; i < lines.GetLineCount(); ++i) {
            const Story::CLine& x = lines.GetLine(i);
            const Story::CLine& y = laid.GetLine(i);
            EXPECT_EQ(std::make_tuple(x.first, x.count, x.x, x.advance, x.startX, x.width, x.baseline, x.top, x.bottom),
                      std::make_tuple(y.first, y.count, y.x, y.advance, y.startX, y.width, y.baseline, y.top, y.bottom));
        }
        // Bounds and outline are worked out from the layout, so they show whether anything derived
        // from it was left behind by the move.
        EXPECT_EQ(moved->GetBoundsRect(2), fresh->GetBoundsRect(2));
        Q2DPolyPolyCurve outlineMoved, outlineFresh;
        moved->AddOutline(outlineMoved);
        fresh->AddOutline(outlineFresh);
        EXPECT_EQ(outlineMoved.GetBBox(), outlineFresh.GetBBox());
    }
}

// A scale counts once: the text's line goes where the transform takes it,
// mirrored, turned, scaled again or put back, and a scale and its inverse
// give the text its first size. (The height is the line's, which the end of
// the paragraph keeps at its own size, so only the line's run is compared.)
TEST(TextFrame, AScaledTextTakesTheScaleOnce)
{
    CTextRoot root;
    const struct {
        const char* name;
        std::vector<Q2DLtGeneral> steps;
        // False where the text ends upside down: the upper edge of the turned box then comes from
        // the lower edge of the line, whose height isn't compared, so the top is left out.
        // Mirroring left to right leaves the top where it was.
        bool upright;
    } cases[] = {
        { "twice the size", { Q2DLtGeneral(2, 0, 5000, 0, 2, 7000) }, true },
        { "half the size", { Q2DLtGeneral(0.5, 0, 0, 0, 0.5, 0) }, true },
        { "seven times, as a page decoration", { Q2DLtGeneral(7.3, 0, -300000, 0, 7.3, 120000) }, true },
        { "mirrored", { Q2DLtGeneral(-1.5, 0, 0, 0, 1.5, 0) }, true },
        { "scaled, then again", { Q2DLtGeneral(2, 0, 0, 0, 2, 0), Q2DLtGeneral(3, 0, 0, 0, 3, 0) }, true },
        { "scaled and turned over", { Q2DLtGeneral(2, 0, 0, 0, 2, 0), Q2DLtGeneral(CPoint(0, 0), Q2DLtRotate(18000)) }, false },
        { "three times as wide", { Q2DLtGeneral(3, 0, 1000, 0, 1, 0) }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = MakeArtText(root.root, L"Scaled words");
        text->SetBounds(CRect(80000, 90000, 200000, 120000));
        const CRect before = text->GetBoundsRect(0);
        const int size = text->GetTextAtt()->GetStory()->GetGlyphAtts(0).GetInt(Story::GlyphIntSize);
        // Gathers the steps in the order they are applied to the text, so scaling by 2 and then by
        // 3 is expected to act as one scale by 6.
        Q2DLtGeneral whole;
        for (const Q2DLtGeneral& step : c.steps) {
            text->Transform(step);
            whole += step;
        }
        CRect expected = before;
        whole.ApplyToMaxRect(expected);
        const CRect now = text->GetBoundsRect(0);
        // One hundredth of the expected width, plus 2 for rounding: a width of 240000 allows 2402
        // either way. The allowance grows with the scale because the glyph size is a whole number
        // and its rounding is multiplied along the line.
        const int slack = expected.Width() / 100 + 2;
        EXPECT_NEAR(now.left, expected.left, slack);
        EXPECT_NEAR(now.right, expected.right, slack);
        if (c.upright) {
            EXPECT_NEAR(now.top, expected.top, slack);
        }
        // And back: the first size and place again.
        ASSERT_TRUE(whole.HasInverse());
        // One inverse undoes all the steps together. If the scale had been counted both in the
        // glyph size and in the frame's transform, the text would not come back to its first size.
        text->Transform(whole.GetInverse());
        const CRect back = text->GetBoundsRect(0);
        EXPECT_NEAR(text->GetTextAtt()->GetStory()->GetGlyphAtts(0).GetInt(Story::GlyphIntSize), size, size / 100 + 1);
        // The box is back at its first size whatever the scale was, so a fixed allowance of 200
        // serves all the cases.
        EXPECT_NEAR(back.left, before.left, 200);
        EXPECT_NEAR(back.right, before.right, 200);
        EXPECT_NEAR(back.top, before.top, 200);
    }
}

// The end of the story scales with its glyphs: the last line is as high as
// the scaled glyphs make it, and text typed at the end, or into the text
// once everything was deleted, has the scaled size.
TEST(TextFrame, AScaledTextsEndAndWhatItIsTypedWithScaleWithIt)
{
    CTextRoot root;
    const struct {
        const char* name;
        double scale;
    } cases[] = { { "twice the size", 2.0 }, { "a third of the size", 1.0 / 3.0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = MakeArtText(root.root, L"Scaled words");
        text->SetBounds(CRect(80000, 90000, 200000, 120000));
        Story::CStory& story = *text->GetTextAtt()->GetStory();
        const int size = story.GetGlyphAtts(0).GetInt(Story::GlyphIntSize);
        const int height = text->GetBoundsRect(0).Height();
        text->Transform(Q2DLtGeneral(c.scale, 0, 0, 0, c.scale, 0));
        const int scaled = story.GetGlyphAtts(0).GetInt(Story::GlyphIntSize);
        // The size is stored as a whole number, so a third of it may be rounded by up to one. The
        // later checks compare with this stored value and need no allowance.
        ASSERT_NEAR(scaled, size * c.scale, 1);
        // The index just past the last typed glyph, 12 for "Scaled words". The attributes found
        // there belong to the end of the story, not to a visible character.
        const int end = story.GetClientGlyphCount();
        EXPECT_EQ(story.GetGlyphAtts(end).GetInt(Story::GlyphIntSize), scaled);
        // The default attributes are a separate place for the size; a scale that changed only the
        // runs would leave them at the old one.
        EXPECT_EQ(story.GetDefaultGlyphAtts().GetInt(Story::GlyphIntSize), scaled);
        EXPECT_NEAR(text->GetBoundsRect(0).Height(), height * c.scale, height * c.scale / 50 + 2);

        // The caret is tied to the story and kept for all the keys, so each key acts where the one
        // before left the selection.
        Story::CSelection caret(&story);
        // A key typed as the text tool types it.
        const auto type = [&caret](UINT key) {
            // OnChar only makes the command and BaseDo carries it out on the caret. No command
            // stack takes it, so the reference is released here.
            QCCmd* pCmd = Story::CControllerKey::OnChar(caret, key);
            ASSERT_NE(pCmd, nullptr);
            pCmd->BaseDo(&caret);
            pCmd->Release();
        };
        // An empty selection after the last glyph, where the new character has the last glyph on
        // one side and the end of the story on the other.
        caret.Select(end, end);
        type(L'X');
        EXPECT_EQ(story.GetText(), CString(L"Scaled wordsX"));
        EXPECT_EQ(story.GetGlyphAtts(story.GetClientGlyphCount() - 1).GetInt(Story::GlyphIntSize), scaled);

        // Backspace over the whole selection removes every typed glyph. The next character then
        // has no neighbour to take its size from, only what the story keeps for its end or as its
        // default.
        caret.SelectAll();
        type(VK_BACK);
        ASSERT_TRUE(story.IsClientEmpty());
        type(L'Y');
        EXPECT_EQ(story.GetGlyphAtts(0).GetInt(Story::GlyphIntSize), scaled);
    }
}

// Solid fills have nothing to move: a transform leaves the story's runs as
// they are. A graded fill moves with the text.
TEST(TextFrame, AMoveMovesGradedFillsAndLeavesSolidOnesAlone)
{
    CTextRoot root;
    const Q2DLtGeneral move(1, 0, 1000, 0, 1, -500);
    auto solid = MakeArtText(root.root, L"Solid");
    solid->GetTextAtt()->SetFill(QuarnGDI::CFillSolid(RGB(10, 20, 30)), false);
    // Taken after SetFill, which changes the attributes itself. An equal address after the move
    // shows that the run was not rebuilt, which comparing values could not show.
    const Story::CGlyphAtts* pBefore = &solid->GetTextAtt()->GetStory()->GetGlyphAtts(0);
    solid->Transform(move);
    EXPECT_EQ(&solid->GetTextAtt()->GetStory()->GetGlyphAtts(0), pBefore);
    EXPECT_EQ(*solid->GetTextAtt()->GetFill(false), QuarnGDI::CFillSolid(RGB(10, 20, 30)));

    auto graded = MakeArtText(root.root, L"Graded");
    QuarnGDI::CFillLinear linear;
    linear.SetControls(Q2DDblPoint(0, 0), Q2DDblPoint(100, 0));
    graded->GetTextAtt()->SetFill(linear, false);
    graded->Transform(move);
    const QuarnGDI::CFill* pFill = graded->GetTextAtt()->GetFill(false);
    ASSERT_NE(pFill, nullptr);
    // The control points move by the offsets of the transform: (0, 0) goes to (1000, -500) and
    // (100, 0) to (1100, -500).
    EXPECT_EQ(pFill->GetControl(0), Q2DDblPoint(1000, -500));
    EXPECT_EQ(pFill->GetControl(1), Q2DDblPoint(1100, -500));
}

// Whether a text has fills to transform, asked again after each change of
// its fills and text, answers as a copy of it asked for the first time.
TEST(TextFrame, FillsToTransformFollowEachChangeOfTheStory)
{
    CTextRoot root;
    auto text = MakeArtText(root.root, L"Fills");
    CTextAtt& frame = *text->GetTextAtt();
    QuarnGDI::CFillLinear linear;
    linear.SetControls(Q2DDblPoint(0, 0), Q2DDblPoint(100, 0));
    const QuarnGDI::CFillSolid solid(RGB(10, 20, 30));
    struct Step {
        const char* what;
        std::function<void()> change;
        bool fills;
    };
    // The inserted text takes the attributes of the first glyph and so stays solid. One graded
    // glyph among solid ones is enough to turn the answer to true, and the frame still answers so
    // after taking over a copy of itself.
    const Step steps[] = {
        { "a solid fill", [&] { frame.SetFill(solid, false); }, false },
        { "moved", [&] { text->Transform(Q2DLtGeneral(1, 0, 1000, 0, 1, -500)); }, false },
        { "a graded fill", [&] { frame.SetFill(linear, false); }, true },
        { "solid again", [&] { frame.SetFill(solid, false); }, false },
        { "more text", [&] { frame.GetStory()->Insert(0, L"Solid ", frame.GetStory()->GetGlyphAtts(0)); }, false },
        { "graded on the first glyph",
          [&] {
              Story::CGlyphAttsDelta delta;
              delta.SetColorAtt(new CTextFillAtt(linear));
              frame.GetStory()->ApplyGlyphDelta(0, 1, delta);
          },
          true },
        { "the story of a copy", [&] { frame.CopyFrom(CTextAtt(frame)); }, true },
    };
    for (const Step& step : steps) {
        step.change();
        // The second asking must agree with the first, so an answer remembered from before the
        // change, or stored badly by the first asking, would show.
        for (int ask = 0; ask < 2; ++ask)
            EXPECT_EQ(frame.HasFillsToTransform(), step.fills) << step.what << ", asked " << ask;
        EXPECT_EQ(CTextAtt(frame).HasFillsToTransform(), step.fills) << step.what;
    }
}

// A text's hit test outlines only the glyphs whose boxes come near the
// point; it answers as a test of the whole outline does (the object's own
// fill is solid: a point inside a glyph hits, as does one within the line's
// reach):
// upright, turned and sheared, shrunk, underlined, with
// and without a line, round the glyphs and over their edges.
TEST(TextFrame, HitTestNearTheGlyphsAnswersAsTheWholeOutline)
{
    struct Case {
        const char* what;
        Q2DLtGeneral transform;
        bool underlined;
    };
    // The matrices keep the glyph boxes from lining up with the grid of test points: one turns and
    // shears them, one only shifts them, and one shrinks width and height by different factors.
    const Case cases[] = {
        { "turned and sheared", Q2DLtGeneral(0.8, 0.5, 3000, -0.45, 0.9, 7000), false },
        { "upright and underlined", Q2DLtGeneral(1, 0, -2500, 0, 1, 1200), true },
        { "shrunk", Q2DLtGeneral(0.3, 0, 100, 0, 0.35, -300), false },
    };
    for (const Case& c : cases) {
        CTextRoot root;
        auto object = MakeArtText(root.root, L"Hag\u00eb Wy");
        if (c.underlined) {
            auto* delta = new Story::CGlyphAttsDelta;
            delta->SetInt(Story::GlyphIntUnderline, 1);
            // The range ends before its last index, so 0 to 4 underlines the first four glyphs and
            // leaves the blank and the second word plain.
            object->GetTextAtt()->GetStory()->ApplyGlyphDelta(0, 4, *delta);
            delete delta;
            // The underline went straight to the story and not through the object, so what the
            // object had worked out is dropped before its bounds and outline are asked for.
            object->InvalidateCaches();
        }
        object->Transform(c.transform);
        // The slow answer to compare with: it takes the outline of the whole text and tries each
        // curve. A closed curve is hit from inside; with a reach above zero, any curve is also hit
        // from nearby. The outline is asked for with half the tolerance rounded up, so 150 gives
        // 75 and 0 gives 0.
        const auto wholeOutlineHit = [&](const CPoint& point, int tolerance, double reach) {
            Q2DOutline outline;
            object->GetOutline(&outline, (tolerance + 1) / 2);
            for (INT_PTR i = 0; i < outline.GetSize(); ++i) {
                if (outline.IsClosed(i) && Q2DGeometry::IsPointInRegion(point, *outline.GetAt(i)))
                    return true;
                if (reach > 0 && Q2DGeometry::IsPointNearRegion(point, *outline.GetAt(i), reach, outline.IsClosed(i)))
                    return true;
            }
            return false;
        };
        for (int width : { 0, 400, 900 }) {
            if (width > 0)
                object->SetLineStyle(QuarnGDI::CLineStyle(width), QuarnGDI::CLineStyle::MaskAll);
            else
                object->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
            // Read after the line style is set, so that the grid and the expected answer use the
            // bounds that go with this width.
            const CRect box = object->GetBoundsRect(2);
            ASSERT_FALSE(box.IsRectEmpty()) << c.what;
            int hits = 0, misses = 0;
            for (int tolerance : { 0, 150 }) {
                // The larger of tolerance and line width: width 400 with tolerance 150 reaches
                // 400. Without a line the reach is 0 even at tolerance 150, so only points inside
                // a glyph count.
                const double reach = width > 0 ? std::max(tolerance, width) : 0;
                // The grid has about 23 rows and 67 columns over the box. It starts 200 outside,
                // beyond the largest tolerance of 150, so points that even the grown box refuses
                // are tried too. The added 7 and 3 keep the steps above zero for a small box.
                for (int y = box.top - 200; y <= box.bottom + 200; y += box.Height() / 23 + 7)
                    for (int x = box.left - 200; x <= box.right + 200; x += box.Width() / 67 + 3) {
                        const CPoint point(x, y);
                        // A point must lie in the bounds grown by the tolerance as well as hit the
                        // outline; either test alone would expect hits that the object refuses.
                        const bool expected =
                            DoRect::ContainsGrown(box, point, tolerance) && wholeOutlineHit(point, tolerance, reach);
                        ASSERT_EQ(object->HitTest(point, tolerance), expected)
                            << c.what << ": " << x << "," << y << " tolerance " << tolerance << " width " << width;
                        ++(expected ? hits : misses);
                    }
            }
            // Agreement would prove little if nearly all points gave the same answer, so each
            // width must see more than 100 hits and more than 100 misses over the two tolerances.
            EXPECT_GT(hits, 100) << c.what;
            EXPECT_GT(misses, 100) << c.what;
        }
    }
}

// Lays the text out, since the column's lines come from the layout, and returns its plain runs by
// value, so they outlast the recorder and the enumerator.
std::vector<CRecordedRun> PlainRuns(CArtTextDo& object)
{
    object.GetTextAtt()->Compose();
    CRunRecorder recorder;
    CPlainTextRunEnumerator enumerator(recorder);
    enumerator.VisitColumn(*object.GetTextAtt()->GetColumn(0));
    return recorder.runs;
}

// Applies the delta to the glyphs from first up to but not including last, then deletes it. The
// caller must pass one made with new and not use it again.
void SetGlyphs(CArtTextDo& object, int first, int last, Story::CGlyphAttsDelta* delta)
{
    object.GetTextAtt()->GetStory()->ApplyGlyphDelta(first, last, *delta);
    delete delta;
}

TEST(TextRuns, SplitAtColourChangesAndRotatedCharacters)
{
    CTextRoot root;
    auto plain = MakeArtText(root.root, L"hello world");
    ASSERT_EQ(PlainRuns(*plain).size(), 1u);

    auto colours = MakeArtText(root.root, L"abab");
    // Colouring the second and fourth glyph red changes the fill at each character, so "abab"
    // falls into a, b, a, b.
    for (int g : { 1, 3 })
        SetGlyphs(*colours, g, g + 1, MakeTextFillDelta(QuarnGDI::CFillSolid(RGB(255, 0, 0))));
    const auto runs = PlainRuns(*colours);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].text, CString(L"b"));

    auto turned = MakeArtText(root.root, L"xyzw");
    auto* rotate = new Story::CGlyphAttsDelta;
    // Rotation is in tenths of a degree, so 300 is 30 degrees. The y and z share equal attributes
    // and would form one run, giving three, if rotated characters were not kept apart.
    rotate->SetInt(Story::GlyphIntRotation, 300);
    SetGlyphs(*turned, 1, 3, rotate);
    const auto rotated = PlainRuns(*turned);
    ASSERT_EQ(rotated.size(), 4u);  // x, y, z, w: each rotated character stands alone
    EXPECT_EQ(rotated[1].rotation, 300);
    EXPECT_EQ(rotated[3].text, CString(L"w"));
}

TEST(TextFrame, ShadesGlyphShapesAdvancesAndTheFrameOfAStory)
{
    CTextRoot root;
    auto object = MakeArtText(root.root, L"ab c");
    CTextAtt* frame = object->GetTextAtt();
    // The object's shades reach its text: set, then adjusted by the relative rule.
    object->SetShade(20);
    EXPECT_EQ(frame->GetFill(false)->GetShade(), 20);
    // The relative rule takes a share of what is missing to 100: half of the remaining 80 lifts 20
    // to 60, and the same step on the frame below takes half of 40 and ends at 80.
    object->AdjustShade(50);
    EXPECT_EQ(frame->GetFill(false)->GetShade(), 60);
    frame->AdjustShade(50, false);
    EXPECT_EQ(frame->GetFill(false)->GetShade(), 80);

    // A glyph's box spans its advance and its line; its outline lies inside
    // it; a blank has no outline and a glyph past the text no shape.
    frame->Compose();
    const Story::CLine& line = frame->GetColumn(0)->GetLine(0);
    Q2DPolyPolyCurve box, outline, blank, past;
    // The last argument chooses the glyph's box when true and its outline when false. In "ab c"
    // glyph 1 is the b, glyph 2 the blank, and 40 lies far past the end.
    frame->AddGlyphShape(box, 1, true);
    frame->AddGlyphShape(outline, 1, false);
    frame->AddGlyphShape(blank, 2, false);
    frame->AddGlyphShape(past, 40, true);
    ASSERT_EQ(box.GetSize(), 1);
    const CRect b = box.GetBBox();
    // The glyph positions of a line count from the line's startX, so the two are added to find the
    // left edge. The allowances of 1 and 2 cover rounding to whole coordinates.
    EXPECT_NEAR(b.left, line.startX + line.x[1], 1);
    EXPECT_NEAR(b.Width(), line.advance[1], 2);
    EXPECT_NEAR(b.top, line.top, 1);
    EXPECT_NEAR(b.bottom, line.bottom, 1);
    ASSERT_GT(outline.GetSize(), 0);
    const CRect o = outline.GetBBox();
    EXPECT_TRUE(o.left >= b.left - 2 && o.right <= b.right + 2) << "the outline stays in the glyph's advance";
    EXPECT_EQ(blank.GetSize(), 0);
    EXPECT_EQ(past.GetSize(), 0);

    // A vertical advance of older text becomes a vertical offset of its run.
    auto* advance = new Story::CGlyphAttsDelta;
    advance->SetInt(Story::GlyphIntAdvanceY, 1200);
    SetGlyphs(*object, 0, 2, advance);
    const int size = frame->GetStory()->GetGlyphAtts(0).GetInt(Story::GlyphIntSize);
    // The offset is kept as a fraction of the glyph size, so an advance of 1200 at size 2400 would
    // become 0.5. The advance is cleared at the same time, or the shift would count twice. Glyph 3
    // had no advance and keeps an offset of 0.
    frame->ConvertAdvances();
    const Story::CGlyphAtts& moved = frame->GetStory()->GetGlyphAtts(1);
    EXPECT_EQ(moved.GetInt(Story::GlyphIntAdvanceY), 0);
    EXPECT_DOUBLE_EQ(moved.GetFloat(Story::GlyphFloatOffsetY), 1200.0 / size);
    EXPECT_EQ(frame->GetStory()->GetGlyphAtts(3).GetFloat(Story::GlyphFloatOffsetY), 0);

    // The way back from a story to its frame: asked with true it finds the frame, while false or a
    // null story gives null.
    EXPECT_EQ(CTextAtt::GetTextAttOfPosition(true, frame->GetStory()), frame);
    EXPECT_EQ(CTextAtt::GetTextAttOfPosition(false, frame->GetStory()), nullptr);
    EXPECT_EQ(CTextAtt::GetTextAttOfPosition(true, nullptr), nullptr);
}

TEST(TextFrame, ReplaceAllEndsWhenTheReplacementHoldsTheSearch)
{
    CTextRoot root;
    auto object = MakeArtText(root.root, L"a-a-a");
    CTextAtt* frame = object->GetTextAtt();
    // The search goes on after the inserted text. Looking into it again would find a new "a" each
    // time and never end; this way each of the three first letters is replaced once.
    EXPECT_EQ(frame->ReplaceAll(L"a", L"aa"), 3);
    EXPECT_EQ(frame->GetStory()->GetText(), CString(L"aa-aa-aa"));
    // An empty search text would match everywhere, so it replaces nothing and reports 0. An empty
    // replacement is allowed and removes what was found.
    EXPECT_EQ(frame->ReplaceAll(L"", L"x"), 0);
    EXPECT_EQ(frame->ReplaceAll(L"-", L""), 2);
    EXPECT_EQ(frame->GetStory()->GetText(), CString(L"aaaaaa"));
}

TEST(TextCommands, MoveUndoRestoresTheWholeRangeExactly)
{
    CTextRoot root;
    auto object = MakeArtText(root.root, L"abcdef");
    CTextAtt* frame = object->GetTextAtt();
    Story::CStory& story = *frame->GetStory();
    // A glyph between the moved ones has attributes of its own.
    SetGlyphs(*object, 2, 3, MakeTextFillDelta(QuarnGDI::CFillSolid(RGB(0, 0, 255))));
    // Holds the addresses of the attributes, taken after the fill was set on glyph 2, so that undo
    // can be held to giving back the same objects and not merely equal ones.
    std::vector<const Story::CGlyphAtts*> before;
    for (int g = 0; g < 6; ++g)
        before.push_back(&story.GetGlyphAtts(g));

    // The root's listeners hear of each change, done and undone, for the whole range.
    std::vector<std::tuple<int, Story::CStory*, int, int>> heard;
    // Added after the fill change, so the list starts with the move itself.
    root.root.GetEventRouter().AddStoryListener([&](const Story::CStoryChange& c) {
        heard.emplace_back(c.kind, c.story, c.first, c.last);
    });
    QCCmdStack stack;
    // The test keeps its own counted pointer beside the one given to the stack, so it can still
    // ask the command for its description later.
    Kernel::CPtr<CCmdOffsetAndAngle> move(new CCmdOffsetAndAngle(1200, -2400));
    move->AddGlyph(1);
    move->AddGlyph(4);
    // Everything is selected, yet only the glyphs named with AddGlyph move: glyph 2 must keep its
    // very attributes.
    frame->GetSelection().SelectAll();
    ASSERT_TRUE(stack.AddDo(Kernel::CPtr<QCCmd>(move.Get()), &frame->GetSelection()));
    // Held as a double, so the expected offsets below are not cut off by whole-number division.
    const double size = story.GetGlyphAtts(1).GetInt(Story::GlyphIntSize);
    EXPECT_DOUBLE_EQ(story.GetGlyphAtts(1).GetFloat(Story::GlyphFloatOffsetX), 1200 / size);
    EXPECT_DOUBLE_EQ(story.GetGlyphAtts(4).GetFloat(Story::GlyphFloatOffsetY), -2400 / size);
    EXPECT_EQ(&story.GetGlyphAtts(2), before[2]);
    EXPECT_EQ(move->GetDescription(0), CString(L"Edit Offset"));
    ASSERT_TRUE(stack.Undo());
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(&story.GetGlyphAtts(g), before[g]) << g;
    // One change covers the range from the first moved glyph, 1, to just past the last, 4, and so
    // ends at 5. It is heard once for doing and once for undoing.
    const std::tuple<int, Story::CStory*, int, int> change { Story::CStoryChange::GlyphAtts, &story, 1, 5 };
    EXPECT_EQ(heard, (std::vector { change, change }));

    // Without characters nothing changes.
    const unsigned version = story.GetVersion();
    // This command has no glyphs added, so it must leave the story's version as it is and send
    // nothing, though the whole text is selected.
    Kernel::CPtr<QCCmd> none(new CCmdOffsetAndAngle(5, 5));
    none->BaseDo(&frame->GetSelection());
    EXPECT_EQ(story.GetVersion(), version);
    EXPECT_EQ(heard.size(), 2u) << "nothing changed, nothing sent";

    // The command takes hundredths of a degree and the glyph stores tenths, so 4505 is 450.5
    // tenths and rounds to 451. Apply makes new attributes, so the story itself isn't touched.
    CCmdOffsetAndAngle turn(4505);
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(turn.MakeDelta(story.GetGlyphAtts(0)));
    Kernel::CPtr<Story::CGlyphAtts> turned(delta->Apply(story.GetGlyphAtts(0)));
    EXPECT_EQ(turned->GetInt(Story::GlyphIntRotation), 451);
}

TEST(TextCommands, LeadingScalesByTypeAndUndoes)
{
    // Types 0 and 3 scale the float leading from 1.0 and leave the whole number alone; types 1 and
    // 2 do the reverse. Halves go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
    struct {
        int type;
        int leading;
        double factor;
        double expectFloat;
        int expectInt;
    } cases[] = {
        { 0, 0, 1.5, 1.5, 0 },  // the float leading
        { 3, 0, 0.5, 0.5, 0 },
        { 1, 5, 0.5, 1.0, 2 },  // 2.5 to the even 2
        { 2, 7, 0.5, 1.0, 4 },  // 3.5 to the even 4
    };
    CTextRoot root;
    for (const auto& c : cases) {
        auto object = MakeArtText(root.root, L"line");
        Story::CStory& story = *object->GetTextAtt()->GetStory();
        Story::CParaAttsDelta set;
        set.SetInt(Story::ParaIntLeadingType, c.type);
        set.SetInt(Story::ParaIntLeading, c.leading);
        story.ApplyParaDelta(0, 0, set);
        // Taken after the case's leading was applied, so undo must return to this state and not to
        // the paragraph as first made.
        const Story::CParaAtts* before = &story.GetParaAtts(0);
        QCCmdStack stack;
        CTextAtt* frame = object->GetTextAtt();
        frame->GetSelection().SelectAll();
        ASSERT_TRUE(stack.AddDo(Kernel::CPtr<QCCmd>(new CCmdScaleLeading(c.factor)), &frame->GetSelection()));
        EXPECT_DOUBLE_EQ(story.GetParaAtts(0).GetFloat(Story::ParaFloatLeading), c.expectFloat) << c.type;
        EXPECT_EQ(story.GetParaAtts(0).GetInt(Story::ParaIntLeading), c.expectInt) << c.type;
        ASSERT_TRUE(stack.Undo());
        EXPECT_EQ(&story.GetParaAtts(0), before);
    }
}

TEST(TextFitting, LetterSpaceOfAColumnWithoutGlyphsIsZero)
{
    CTextRoot root;
    auto object = MakeArtText(root.root, L"   ");
    object->GetTextAtt()->Compose();
    const Story::CColumn& column = *object->GetTextAtt()->GetColumn(0);
    // Three blanks leave no glyphs to spread, so no spacing could reach the width of 50000 and the
    // answer is zero.
    EXPECT_EQ(GetLetterSpaceToWidth(column, 50000), 0);
    auto text = MakeArtText(root.root, L"wide");
    text->GetTextAtt()->Compose();
    const Story::CColumn& full = *text->GetTextAtt()->GetColumn(0);
    const double width = full.GetLine(0).width;
    // Spacing that reaches twice the width gives that width back.
    const double space = GetLetterSpaceToWidth(full, 2 * width);
    EXPECT_NEAR(GetWidthWithLetterSpace(full, space), 2 * width, 4);
    EXPECT_DOUBLE_EQ(GetLeadingScaleToHeight(full, full.GetTextHeightUsed()), 1.0);
}

} // namespace

#include "model/objects/text/TextLineStyleAtt.h"
#include "model/objects/text/VisitorBuildString.h"

#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

namespace {

TEST(TextAttributes, FillAndLineStyleAttributesKeepTheirValues)
{
    // A colour and a solid fill of that colour must make equal attributes.
    const CTextFillAtt red(RGB(255, 0, 0)), alsoRed(QuarnGDI::CFillSolid(RGB(255, 0, 0))), blue(RGB(0, 0, 255));
    EXPECT_TRUE(red.IsEqual(alsoRed));
    EXPECT_FALSE(red.IsEqual(blue));
    EXPECT_EQ(red.GetColour(), RGB(255, 0, 0));
    Kernel::CPtr<CTextFillAtt> back(new CTextFillAtt);
    // Serialize also loads, so it isn't const; the cast lets the constant attribute be stored. The
    // target starts from the default constructor, so its colour can only come from the archive.
    LoadArchive(TestSupport::StoreArchive([&](CArchive& ar) { const_cast<CTextFillAtt&>(blue).Serialize(ar); }),
                [&](CArchive& ar) { back->Serialize(ar); });
    EXPECT_TRUE(back->IsEqual(blue));

    const CTextLineStyleAtt none, wide(QuarnGDI::CLineStyleSolid(2000));
    // An attribute made without a line style has no width to scale. The solid one of width 2000,
    // scaled by 2 both ways, becomes 4000 in a new attribute that the caller must release.
    EXPECT_FALSE(none.IsScalable(2, 2));
    ASSERT_TRUE(wide.IsScalable(2, 2));
    Kernel::CPtr<Story::CAtt> scaled(wide.MakeScaled(2, 2));
    EXPECT_DOUBLE_EQ(static_cast<CTextLineStyleAtt*>(scaled.Get())->GetLineStyle().GetWidth(), 4000);
}

TEST(TextAttributes, BuildStringStopsAtTheEndOrTheLength)
{
    Kernel::CPtr<Story::CStory> story(new Story::CStory);
    story->SetText(L"ab\ncd");
    // The line break is one glyph in the story but two characters in the result. An end of 100
    // stops at the last glyph.
    EXPECT_EQ(VisitorBuildString(*story, 0, 100), CString(L"ab\r\ncd"));
    // Glyphs 1 to 3 are b, the break and c. The limit of 2 counts characters written, so it cuts
    // between the two characters of the break; -1 in the next check sets no limit.
    EXPECT_EQ(VisitorBuildString(*story, 1, 4, 2), CString(L"b\r"));
    EXPECT_EQ(VisitorBuildString(*story, 3, 5, -1), CString(L"cd"));
}

} // namespace

namespace {

// The children come as plain pointers, often from temporary counted pointers in the call, so the
// group has to hold them itself before that expression ends.
Kernel::CPtr<CGroupDo> Group(std::initializer_list<CBaseDo*> children)
{
    CBaseDoVector objects;
    for (CBaseDo* child : children)
        objects.emplace_back(child);
    return new CGroupDo(objects, 0);
}

// A closed square that holds no text, for the cases that need a child other than a text.
Kernel::CPtr<CPolyCurveDo> Shape()
{
    Q2DCurve curve;
    curve.AddRect(CRect(0, 0, 1000, 1000));
    return new CPolyCurveDo(curve);
}

} // namespace

TEST(StoryPermissions, ContainersCountTheTextsOfTheContainersInsideThem)
{
    CTextRoot root;
    // Makes a new text on each call, so no object stands in two groups.
    auto text = [&] { return MakeArtText(root.root, L"t"); };
    // Kinds: 0 a new frame may be made, 2 holds text, 4 the one text of a
    // selection can be edited as such.
    struct Case {
        const char* what;
        Kernel::CPtr<CGroupDo> list;
        int kind;
        int count;      // objects granting the kind, through the containers that grant it
        bool granted;   // the list's own answer
    };
    // In the first case the outer text counts 1 and the group beside it adds its two, giving 3. In
    // the fourth, the inner group holds two texts and so refuses kind 4; its texts aren't reached
    // and the count is 0.
    const Case cases[] = {
        { "a group of two texts counts two", Group({ text(), Group({ text(), text() }) }), 2, 3, true },
        { "a shape beside a group of two shapes", Group({ Shape(), Group({ Shape(), Shape() }) }), 0, 1, true },
        { "a shape beside a group holding text", Group({ Shape(), Group({ text() }) }), 0, 1, false },
        { "a group of two texts is not one text", Group({ Group({ text(), text() }) }), 4, 0, false },
        { "the one text inside a group", Group({ Shape(), Group({ text() }) }), 4, 1, true },
        { "nested twice", Group({ Shape(), Group({ Group({ text() }), Shape() }) }), 4, 1, true },
        { "no children", Group({}), 2, 0, false },
        { "an unknown kind is refused by lists", Group({ text() }), 7, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count and the list's own answer are checked apart because they can differ: for kind
        // 7 the text inside counts 1, yet the list refuses.
        EXPECT_EQ(CStoryPermissionCounter::Count(*c.list, c.kind), c.count);
        EXPECT_EQ(c.list->HasStoryPermission(c.kind), c.granted);
    }
}

TEST(TextRuns, CharactersOnACurveLoseTheirRotationAndOffsetsButKeepThemInTheStory)
{
    CTextRoot root;
    auto text = MakeArtText(root.root, L"abcd");
    auto* turn = new Story::CGlyphAttsDelta;
    turn->SetInt(Story::GlyphIntRotation, 450);
    SetGlyphs(*text, 1, 2, turn);
    auto* raise = new Story::CGlyphAttsDelta;
    // Offsets are fractions of the glyph size, here a quarter across and a half up or down, set on
    // the last two glyphs.
    raise->SetFloat(Story::GlyphFloatOffsetX, 0.25);
    raise->SetFloat(Story::GlyphFloatOffsetY, 0.5);
    SetGlyphs(*text, 2, 4, raise);
    const int size = text->GetTextAtt()->GetStory()->GetGlyphAtts(0).GetInt(Story::GlyphIntSize);

    Q2DCurve line;
    // The path is straight and runs to the right, so the order of the glyphs along it can be read
    // from x alone.
    line.StartCurve(CPoint(0, 0));
    line.AddLine(CPoint(400000, 0));
    Kernel::CPtr<CPolyCurveDo> path(new CPolyCurveDo(line));
    Kernel::CPtr<CCurveTextDo> onCurve(new CCurveTextDo(text, path));
    onCurve->SetDocumentRoot(&root.root);
    CTextAtt* frame = onCurve->GetTextAtt();
    frame->Compose();

    // Copies what is needed while OnRun is running; the run's attribute pointer isn't kept beyond
    // the call.
    struct CLaidRun
    {
        CString text;
        int rotation;
        CPoint offset;
        double x;
    };
    struct CRecorder : CTextRunSink
    {
        void OnRun(const CTextRunData& run) override
        {
            runs.push_back({ run.text, run.atts->GetInt(Story::GlyphIntRotation), run.atts->GetAbsOffset(), run.x });
        }
        std::vector<CLaidRun> runs;
    } recorder;
    CCurveTextRunEnumerator(recorder, onCurve->GetWalker()).VisitColumn(*frame->GetColumn(0));
    // Each character on the curve is a run of its own: c and d have the same attributes and still
    // come apart.
    ASSERT_EQ(recorder.runs.size(), 4u);
    for (const CLaidRun& run : recorder.runs) {
        SCOPED_TRACE(CStringA(run.text).GetString());
        EXPECT_EQ(run.rotation, 0);
        EXPECT_EQ(run.offset, CPoint(0, 0));
    }
    // The glyphs follow each other along the path as unmoved ones would.
    for (size_t i = 1; i < recorder.runs.size(); ++i)
        EXPECT_GT(recorder.runs[i].x, recorder.runs[i - 1].x);

    // The story keeps what it was given; plain text still shows it.
    const Story::CStory& story = *frame->GetStory();
    EXPECT_EQ(story.GetGlyphAtts(1).GetInt(Story::GlyphIntRotation), 450);
    // The absolute offset is the fraction times the size, so a size of 2400 would give (600,
    // 1200).
    EXPECT_EQ(story.GetGlyphAtts(3).GetAbsOffset(), CPoint(size / 4, size / 2));
    auto plain = MakeArtText(root.root, L"abcd");
    // The delta is made in place by a function called at once, and SetGlyphs deletes it.
    SetGlyphs(*plain, 1, 2, [] {
        auto* d = new Story::CGlyphAttsDelta;
        d->SetInt(Story::GlyphIntRotation, 450);
        return d;
    }());
    EXPECT_EQ(PlainRuns(*plain)[1].rotation, 450);
}

// Enumerators share the thread's run buffers: the runs a sink kept stay as
// they were after later enumerations, and an enumeration inside another's
// sink gives the runs it gives alone, leaving the outer one's intact.
TEST(TextRuns, RunsKeptOrMadeInsideAnotherEnumerationStayTheirOwn)
{
    CTextRoot root;
    auto outer = MakeArtText(root.root, L"abab");
    for (int g : { 1, 3 })
        SetGlyphs(*outer, g, g + 1, MakeTextFillDelta(QuarnGDI::CFillSolid(RGB(255, 0, 0))));
    auto inner = MakeArtText(root.root, L"xyz w");
    // Kept through all the enumerations that follow and compared again at the end, so a later run
    // written over its text would show.
    const std::vector<CRecordedRun> first = PlainRuns(*outer);
    const std::vector<CRecordedRun> alone = PlainRuns(*inner);

    // Starts a whole enumeration of another text from inside each OnRun, while the outer one is
    // still under way. The nested object is held by reference and must outlive the sink.
    class CNestingSink : public CTextRunSink
    {
    public:
        explicit CNestingSink(CArtTextDo& nested) : m_nested(nested) {}
        void OnRun(const CTextRunData& run) override
        {
            outer.push_back({ run.text, run.extraAngle, 0 });
            inner.push_back(PlainRuns(m_nested));
        }
        std::vector<CRecordedRun> outer;
        std::vector<std::vector<CRecordedRun>> inner;

    private:
        CArtTextDo& m_nested;
    };
    CNestingSink sink(*inner);
    {
        // The outer text isn't composed here: PlainRuns has already laid it out above, and nothing
        // has changed it since.
        CPlainTextRunEnumerator enumerator(sink);
        enumerator.VisitColumn(*outer->GetTextAtt()->GetColumn(0));
    }
    const auto texts = [](const std::vector<CRecordedRun>& runs) {
        std::vector<CString> all;
        for (const CRecordedRun& run : runs)
            all.push_back(run.text);
        return all;
    };
    const std::vector<CString> expected = { L"a", L"b", L"a", L"b" };
    EXPECT_EQ(texts(first), expected);
    EXPECT_EQ(texts(sink.outer), expected);
    // One nested enumeration for each of the four outer runs.
    ASSERT_EQ(sink.inner.size(), 4u);
    for (const auto& runs : sink.inner)
        EXPECT_EQ(texts(runs), texts(alone));
    EXPECT_EQ(texts(PlainRuns(*inner)), texts(alone));
    EXPECT_EQ(texts(first), expected);
}

// The path is either shown or hidden before any shade is set, since that decides whether the shade
// reaches it.
TEST(CurveText, AShownPathShadesWithTheObjectAndAHiddenOneKeepsItsShade)
{
    struct Case {
        const char* what;
        bool shown;
        int shade;   // set first
        int adjust;  // then adjusted by this percentage (0: not adjusted)
        int pathShade;
    };
    // The relative rule again: half of the 70 missing to 100 lifts 30 to 65, and 40 percent of the
    // full 100 lifts 0 to 40. The hidden path stays at 0 through both calls.
    const Case cases[] = {
        { "shown, set", true, 30, 0, 30 },
        { "shown, set and adjusted by the relative rule", true, 30, 50, 65 },
        { "shown, adjusted from none", true, 0, 40, 40 },
        { "hidden", false, 30, 50, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTextRoot root;
        auto text = MakeArtText(root.root, L"shade");
        Kernel::CPtr<CPolyCurveDo> path(new CPolyCurveDo([] {
            Q2DCurve line;
            line.StartCurve(CPoint(0, 0));
            line.AddLine(CPoint(200000, 0));
            return line;
        }()));
        Kernel::CPtr<CCurveTextDo> object(new CCurveTextDo(text, path));
        object->SetDocumentRoot(&root.root);
        object->SetPathHidden(!c.shown);
        object->SetShade(c.shade);
        if (c.adjust != 0)
            object->AdjustShade(c.adjust);
        // The shade is read from the line fill of the path taken as a curve object, not from the
        // text's own fill.
        EXPECT_EQ(object->PathToCurveObject()->GetLineFill().GetShade(), c.pathShade);
    }
}
