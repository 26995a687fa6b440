/*
 * Checks that artistic text and curve text survive being stored and loaded, that records of older
 * schemas still open, and that text on a path is laid out, reversed and turned into curves as
 * expected. Old records come from writer classes that report the real object's runtime class, so
 * an archive files them under that class and loading builds the real object from the older fields.
 * The loaded object is then questioned through its text attribute, story, column and path. Layout
 * tests build a curve text from an artistic text and a curve, change its settings and read the
 * path or the composed lines. Text made through MakeArtText hangs on a CTextRoot, which has to
 * outlive it.
 */
#include "TextTestSupport.h"

#include "model/base/LtGeneral.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/objects/text/CurveTextFieldExpander.h"
#include "model/tables/oldstyles/RichText.h"
#include <Story/ParaAtts.h>
#include <Q2DPolyPolyCurve.h>

#include <Common/FF.h>
#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Story.h>

#include <gtest/gtest.h>

#include <cmath>

using TestSupport::ArchiveCause;
using namespace TextTest;

namespace {

// Writes curve text of an older schema: the object base, then the artistic
// text and the curve it was made from, then the settings that schema holds.
class COldCurveTextWriter : public CCurveTextDo
{
public:
    // The writer only borrows nothing: text and curve go into smart pointers, while the schema
    // number decides which of the later fields are written.
    COldCurveTextWriter(int schema, CBaseDo* pText, CBaseDo* pCurve) : m_schema(schema), m_text(pText), m_curve(pCurve) {}
    // Names the real class, so the archive records CCurveTextDo and loading creates that class,
    // not this writer.
    CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CCurveTextDo); }
    void Serialize(CArchive& ar) override
    {
        ar << m_schema;
        CBaseDo::Serialize(ar);
        // The number of objects comes first, then the text and the curve in that order.
        ar.WriteCount(2);
        ar.WriteObject(m_text);
        ar.WriteObject(m_curve);
        ar << static_cast<WORD>(3);  // preset
        ar << static_cast<DWORD>(0);  // use preset
        // Schemas 10 and 11 hold neither flag, and the test below expects both to load as false;
        // from 12 on the two are stored as 1.
        if (m_schema >= 12)
            ar << static_cast<DWORD>(1) << static_cast<DWORD>(1);  // reversed, upright
        // Only schema 13 has this field. The zero written here has to come back as IsPathHidden()
        // == false.
        if (m_schema == 13)
            ar << static_cast<DWORD>(0);  // path shown
        // Schema 15 stores the scale of 50 itself. Earlier ones store a default transform of the
        // older type, which loading must scale by 50, so both branches end with GetM11() at 50.
        if (m_schema >= 15) {
            Q2DLtGeneral transform(50, 0, 0, 0, 50, 0);
            transform.Serialize(ar);
        } else {
            CLtGeneral transform;
            transform.Serialize(ar);
        }
    }

private:
    int m_schema;
    CBaseDoPtr m_text, m_curve;
};

// Storing the loaded object a second time must give the same bytes, which also covers fields that
// no getter below asks for.
TEST(ArtTextRecord, CurrentRecordReopensEqual)
{
    CTextRoot root;
    auto object = MakeArtText(root.root, L"Saved\ntext");
    // A scale of 2 with a move of (5000, 7000) keeps the transform from being the identity, so
    // losing it would change the bounds.
    object->Transform(Q2DLtGeneral(2, 0, 5000, 0, 2, 7000));
    const auto bytes = StoreObject(object);
    CBaseDoPtr back = LoadObject(bytes);
    auto* text = dynamic_cast<CArtTextDo*>(back.Get());
    ASSERT_NE(text, nullptr);
    // Both objects are measured under the same root before their bounds are compared.
    back->SetDocumentRoot(&root.root);
    CTextAtt* frame = text->GetTextAtt();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetOwner(), text);
    // The line feed given to MakeArtText is held in the story as carriage return and line feed.
    EXPECT_EQ(frame->GetStory()->GetText(), CString(L"Saved\r\ntext"));
    EXPECT_EQ(text->GetBoundsRect(0), object->GetBoundsRect(0));
    const auto again = StoreObject(back);
    // Equal sizes are required first, as the loop indexes both arrays by the size of one; it then
    // stops at the first differing byte and prints its place.
    ASSERT_EQ(again.size(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(again[i], bytes[i]) << "at " << i << " of " << bytes.size();
}

// Schema 12 stores two rectangles and the column takes the corner of the second, (5000, 6000).
// Schema 14 stores none, so the column starts at (0, 0).
TEST(ArtTextRecord, OlderSchemasReadTheirRectangles)
{
    struct {
        int schema;
        CPoint topLeft;
    } cases[] = { { 12, { 5000, 6000 } }, { 14, { 0, 0 } } };
    for (const auto& c : cases) {
        Kernel::CPtr<COldArtTextWriter> writer(new COldArtTextWriter(c.schema));
        writer->SetText(L"old");
        CBaseDoPtr back = LoadObject(StoreObject(writer));
        auto* text = dynamic_cast<CArtTextDo*>(back.Get());
        ASSERT_NE(text, nullptr) << c.schema;
        const CRect box = text->GetTextAtt()->GetColumnRect();
        EXPECT_EQ(box.TopLeft(), c.topLeft) << c.schema;
        // The old transform moves by (10, 20) in 1/1440 inch. With 72000 story units an inch, each
        // of those is 50 units: 10 * 50 = 500 and 20 * 50 = 1000.
        EXPECT_DOUBLE_EQ(text->GetTransform().GetM13(), 500) << c.schema;
        EXPECT_DOUBLE_EQ(text->GetTransform().GetM23(), 1000) << c.schema;
        EXPECT_EQ(text->GetTextAtt()->GetStory()->GetText(), CString(L"old"));
    }
    // A record marked schema 16 has to end in an archive exception instead of being read as some
    // known layout.
    Kernel::CPtr<COldArtTextWriter> newer(new COldArtTextWriter(16));
    EXPECT_EQ(ArchiveCause([&] { LoadObject(StoreObject(newer)); }), CArchiveException::badSchema);
}

// The older generation's rich text of the record becomes the story, flowing
// in the record's rectangle of 1/1440 inch; any other object fails the load.
TEST(ArtTextRecord, OlderRichTextBecomesTheStory)
{
    // The writer keeps a plain pointer to this local object, so it must live until StoreObject has
    // run.
    CKRichText rich;
    CCharAttributes atts;
    atts.SetLeading(300, true);
    rich.InsertString(0, 0, L"Old\nrich", atts);
    Kernel::CPtr<COldArtTextWriter> writer(new COldArtTextWriter(12, &rich));
    CBaseDoPtr back = LoadObject(StoreObject(writer));
    auto* text = dynamic_cast<CArtTextDo*>(back.Get());
    ASSERT_NE(text, nullptr);
    Story::CStory* story = text->GetTextAtt()->GetStory();
    EXPECT_EQ(story->GetText(), CString(L"Old\r\nrich"));
    // The leading of 300 set above becomes 300 * 50 = 15000 in story units.
    EXPECT_EQ(story->GetParaAtts(0).GetInt(Story::ParaIntLeading), 15000);
    // The flow box takes the corner of the record's second rectangle, scaled by 50: 5000 gives
    // 250000 and 6000 gives 300000.
    EXPECT_EQ(text->GetTextAtt()->GetColumn()->GetFlowBox().TopLeft(), CPoint(250000, 300000));
    EXPECT_DOUBLE_EQ(text->GetTransform().GetM13(), 500);
    // This can be archived like the rich text but is not of its class, so the load has to stop
    // with badClass.
    CCharAttributes stranger;
    Kernel::CPtr<COldArtTextWriter> other(new COldArtTextWriter(12, &stranger));
    EXPECT_EQ(ArchiveCause([&] { LoadObject(StoreObject(other)); }), CArchiveException::badClass);
}

// Builds the curve with AddLine alone and leaves it unclosed. The tests below depend on the path
// being open, for instance when they expect a hidden path from older records.
Kernel::CPtr<CPolyCurveDo> OpenCurve(std::initializer_list<CPoint> points)
{
    Q2DCurve curve;
    for (const CPoint& p : points)
        curve.AddLine(p);
    return new CPolyCurveDo(curve);
}

TEST(CurveTextRecord, OlderSchemasFromArtisticTextAndCurve)
{
    CTextRoot root;
    // The six schemas reach each branch of the writer: 10 and 11 without flags, 12 and 14 with
    // two, 13 with a third, and 15 with the newer transform.
    for (int schema = 10; schema <= 15; ++schema) {
        auto text = MakeArtText(root.root, L"curved");
        auto curve = OpenCurve({ { 0, 0 }, { 500000, 0 } });
        Kernel::CPtr<COldCurveTextWriter> writer(new COldCurveTextWriter(schema, text, curve));
        CBaseDoPtr back = LoadObject(StoreObject(writer));
        auto* object = dynamic_cast<CCurveTextDo*>(back.Get());
        ASSERT_NE(object, nullptr) << schema;
        EXPECT_EQ(object->GetPreset(), 3);
        EXPECT_EQ(object->IsReversed(), schema >= 12) << schema;
        EXPECT_EQ(object->IsUpright(), schema >= 12) << schema;
        // Schema 13 stores the flag; the others follow the path's line: none, on an open path.
        EXPECT_EQ(object->IsPathHidden(), schema != 13) << schema;
        // The older transform is scaled by 50 (schema 15 stores that scale).
        EXPECT_DOUBLE_EQ(object->GetTransform().GetM11(), 50) << schema;
        EXPECT_EQ(object->GetTextAtt()->GetStory()->GetText(), CString(L"curved"));
        ASSERT_EQ(object->GetPath().GetSize(), 1);
    }
}

TEST(CurveTextRecord, CurrentRecordReopensEqual)
{
    CTextRoot root;
    auto text = MakeArtText(root.root, L"round trip");
    auto curve = OpenCurve({ { 0, 0 }, { 300000, -100000 }, { 600000, 0 } });
    Kernel::CPtr<CCurveTextDo> object(new CCurveTextDo(text, curve));
    object->SetDocumentRoot(&root.root);
    // Older records of an open path without a line load as hidden, so the opposite value is stored
    // here to show that the flag itself is kept.
    object->SetPathHidden(false);
    const auto bytes = StoreObject(object);
    CBaseDoPtr back = LoadObject(bytes);
    auto* read = dynamic_cast<CCurveTextDo*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IsPathHidden());
    // The loaded object is stored again without being given a root, and its bytes must still
    // match.
    EXPECT_EQ(StoreObject(back), bytes);
}

// Three paragraphs meet two sub-paths: each sub-path becomes one column that takes a single line,
// and the paragraphs left over run on in the last one.
TEST(CurveText, OneSingleLineColumnPerSubPath)
{
    CTextRoot root;
    auto text = MakeArtText(root.root, L"first\nsecond\nthird");
    Q2DCurve a, b;
    a.StartCurve(CPoint(0, 0));
    a.AddLine(CPoint(300000, 0));
    b.StartCurve(CPoint(0, 100000));
    b.AddLine(CPoint(300000, 140000));
    Q2DPolyCurve both;
    both.Add(new Q2DCurve(a));
    both.Add(new Q2DCurve(b));
    Kernel::CPtr<CPolyCurveDo> curve(new CPolyCurveDo(both));
    Kernel::CPtr<CCurveTextDo> object(new CCurveTextDo(text, curve));
    CTextAtt* frame = object->GetTextAtt();
    ASSERT_EQ(frame->GetLayout()->GetColumnCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(frame->GetColumn(i)->IsSingleLineOnly());
        // An index of -1 asks for the whole length of a sub-path, and rounding up keeps the column
        // from being shorter than it. The second runs 300000 across and 40000 down, about
        // 302654.92 long, so its measure is 302655.
        EXPECT_EQ(frame->GetColumn(i)->GetMeasure(), static_cast<int>(std::ceil(object->GetWalker().GetDistance(i, -1))));
    }
    auto* expander = dynamic_cast<CCurveTextFieldExpander*>(frame->GetLayout()->GetFieldExpander());
    ASSERT_NE(expander, nullptr);
    EXPECT_EQ(expander->GetLineCount(), 2);
    // The second and third paragraphs share the second sub-path.
    frame->Compose();
    ASSERT_EQ(frame->GetColumn(1)->GetLineCount(), 1);
    // Five glyphs of "first" and its paragraph end make six.
    EXPECT_EQ(frame->GetColumn(0)->GetLine(0).count, 6);
    // From the second paragraph on each end mark carries a blank the layout
    // added, marked as added, so paragraphs running on stay apart. (The end
    // before the story's last paragraph is not hidden: "third" overflows.)
    EXPECT_TRUE(frame->GetColumn(0)->GetLine(0).addedBlanks.empty());
    // This line holds the text that had to share a sub-path, starting with "second".
    const Story::CLine& shared = frame->GetColumn(1)->GetLine(0);
    ASSERT_EQ(shared.addedBlanks.size(), 1u);
    const int secondEnd = 6;  // the glyph after "second" within the line
    EXPECT_EQ(shared.addedBlanks[0].first, secondEnd);
    // The mark is hidden, so without the blank's advance nothing would separate it from the text
    // that follows.
    EXPECT_GT(shared.advance[static_cast<size_t>(secondEnd)], 0);
    EXPECT_EQ(shared.addedBlanks[0].second->GetInt(Story::GlyphIntHidden), 1);
    CRunRecorder recorder;
    CPlainTextRunEnumerator(recorder).VisitColumn(*frame->GetColumn(1));
    // The runs are joined so that the check on the visible text does not depend on where they are
    // cut.
    CString shown;
    for (const CRecordedRun& run : recorder.runs)
        shown += run.text;
    EXPECT_EQ(shown, CString(L"second "));
    // The added blank is a run of its own: only it has the underline band.
    ASSERT_EQ(recorder.runs.size(), 2u);
    EXPECT_EQ(recorder.runs[1].text, CString(L" "));
}

// With two lines for four paragraphs, "a" has the first line and the rest share the second. The
// end of "b" is hidden because "c" runs on after it. The end of "a" closes the first line, the end
// of "c" stands before the last paragraph, and "d" is the last, so these three stay.
TEST(CurveText, HiddenParagraphEnds)
{
    Kernel::CPtr<Story::CStory> story(new Story::CStory);
    story->SetText(L"a\nb\nc\nd");
    // The line count given here is all the expander needs; no frame or layout is involved.
    const CCurveTextFieldExpander expander(2);
    const bool hidden[] = { false, true, false, false };
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(expander.IsHiddenEop(*story, p), hidden[p]) << p;
}

// A zero width, or a height of zero or below, gives no spiral and leaves the array empty. A width
// that is not a number is tried as well, because comparisons such as width <= 0 are false for it.
TEST(CurveText, SpiralEndsForEveryLineSize)
{
    Q2DArrayPoint points;
    const struct {
        double width, height;
        bool made;
    } cases[] = { { 0, 1000, false }, { 50000, 0, false }, { 50000, -5, false }, { NAN, 10, false }, { 50000, 2000, true } };
    for (const auto& c : cases) {
        EXPECT_EQ(CCurveTextDo::MakeSpiralPoints(c.width, c.height, points), c.made) << c.width << " " << c.height;
        if (!c.made) {
            EXPECT_EQ(points.GetSize(), 0);
            continue;
        }
        // The straight distances between neighbouring points are summed, and the newest one is
        // kept so that the length before the last point can be worked out.
        double length = 0, last = 0;
        for (INT_PTR i = 1; i < points.GetSize(); ++i) {
            last = std::hypot(double(points[i].x - points[i - 1].x), double(points[i].y - points[i - 1].y));
            length += last;
        }
        EXPECT_GE(length, c.width);
        EXPECT_LT(length - last, c.width);  // the first point to reach the width ends it
    }
}

// A preset takes three steps: choose it, switch its use on, then lay out again. The path is looked
// at only after the last step.
TEST(CurveText, PresetsBuildFromTheText)
{
    CTextRoot root;
    // Each call makes a new text on a straight two-point line, so no preset affects the next case.
    auto makeObject = [&](const wchar_t* s) {
        auto text = MakeArtText(root.root, s);
        auto curve = OpenCurve({ { 0, 0 }, { 400000, 0 } });
        return Kernel::CPtr<CCurveTextDo>(new CCurveTextDo(text, curve));
    };
    auto empty = makeObject(L"");
    // Empty text has no width to fit a spiral to, so the path has to keep the box it had before.
    const CRect before = empty->GetPath().GetBBox();
    empty->SetPresetPath(CCurveTextDo::PresetSpiral);
    empty->SetUsePresetPath(true);
    empty->Relayout();
    EXPECT_EQ(empty->GetPath().GetBBox(), before);

    auto spiral = makeObject(L"round and round it goes");
    spiral->SetPresetPath(CCurveTextDo::PresetSpiral);
    spiral->SetUsePresetPath(true);
    spiral->Relayout();
    ASSERT_EQ(spiral->GetPath().GetSize(), 1);
    // The starting line has two points; more than ten show that the spiral has replaced it.
    EXPECT_GT(spiral->GetPath().GetAt(0)->GetPointCount(), 10);

    // A badge has one curve for each line of the text: one for "one line" and three for the text
    // with two breaks.
    struct {
        const wchar_t* text;
        INT_PTR curves;
    } badges[] = { { L"one line", 1 }, { L"top\nmiddle\nbottom", 3 } };
    for (const auto& b : badges) {
        auto badge = makeObject(b.text);
        badge->SetPresetPath(CCurveTextDo::PresetBadge);
        badge->SetUsePresetPath(true);
        badge->Relayout();
        EXPECT_EQ(badge->GetPath().GetSize(), b.curves) << b.curves;
        EXPECT_EQ(badge->GetTextAtt()->GetSettings().artisticAlign, 1);
    }
}

TEST(CurveText, ReverseTwiceAndShowingAPath)
{
    CTextRoot root;
    auto text = MakeArtText(root.root, L"path");
    auto curve = OpenCurve({ { 0, 0 }, { 100000, 50000 }, { 200000, 0 } });
    Kernel::CPtr<CCurveTextDo> object(new CCurveTextDo(text, curve));
    // The points are copied, not referred to, because reversing changes the path they come from.
    const Q2DArrayPoint original = object->GetPath().GetAt(0)->GetPoints();
    object->SetReversed(true);
    // The ends lie at x = 0 and x = 200000, so running the path backwards must change its first
    // point.
    EXPECT_NE(object->GetPath().GetAt(0)->GetPoint(0), original[0]);
    object->SetReversed(false);
    // This reference is taken after the last change to the path, so it shows the points as they
    // are now.
    const Q2DArrayPoint& again = object->GetPath().GetAt(0)->GetPoints();
    ASSERT_EQ(again.GetSize(), original.GetSize());
    for (INT_PTR i = 0; i < again.GetSize(); ++i)
        EXPECT_EQ(again[i], original[i]);
    object->SetPathHidden(false);
    CBaseDoVector curves;
    Q2DPolyPolyCurve outline;
    object->GetCurves(&outline);
    EXPECT_GT(outline.GetSize(), 1);  // the path and the glyphs
}

} // namespace

#include "model/objects/text/TextFillAtt.h"

#include <QuarnGDI/fills/FillSolid.h>

namespace {

// Converts plain text and then text on a path. The order of the resulting objects matters, since
// they are picked by index.
TEST(TextConversions, CurvesPerGlyphInTheirOwnColour)
{
    CTextRoot root;
    auto text = MakeArtText(root.root, L"ab c");
    Story::CGlyphAttsDelta* red = MakeTextFillDelta(QuarnGDI::CFillSolid(RGB(255, 0, 0)));
    // The change starts at glyph 1, so "b" turns red and "a" before it keeps its colour. The delta
    // belongs to the caller and is deleted once applied.
    text->GetTextAtt()->GetStory()->ApplyGlyphDelta(1, 2, *red);
    delete red;
    CBaseDoVector curves;
    text->ConvertToCurves(curves);
    ASSERT_EQ(curves.size(), 3u);  // the blank has no outline
    // The casts are unchecked: this works only for filled objects with a solid fill. The mask
    // drops the top byte so that the value compares with RGB().
    auto colourOf = [](const CBaseDoPtr& object) {
        const auto& fill = static_cast<const CFilledDo&>(*object).GetFill(false, false);
        return static_cast<const QuarnGDI::CFillSolid&>(fill).GetRGB() & 0xFFFFFF;
    };
    EXPECT_EQ(colourOf(curves[1]), RGB(255, 0, 0));
    EXPECT_NE(colourOf(curves[0]), RGB(255, 0, 0));

    auto onCurve = MakeArtText(root.root, L"xy");
    auto path = OpenCurve({ { 0, 0 }, { 200000, 0 } });
    Kernel::CPtr<CCurveTextDo> object(new CCurveTextDo(onCurve, path));
    object->SetPathHidden(false);
    CBaseDoVector parts;
    object->ConvertToCurves(parts);
    ASSERT_EQ(parts.size(), 3u);  // the path, then one curve a glyph
    // An open path shows nothing without a line, so the converted path must have one.
    EXPECT_TRUE(parts[0]->HasLine());
    Kernel::CPtr<CArtTextDo> back = object->ToArtText();
    EXPECT_EQ(back->GetTextAtt()->GetStory()->GetText(), CString(L"xy"));
    // Text taken off its path has to start at the same top-left corner that the curve text
    // covered.
    EXPECT_EQ(back->GetBoundsRect(0).TopLeft(), object->GetBoundsRect(0).TopLeft());
}

} // namespace
