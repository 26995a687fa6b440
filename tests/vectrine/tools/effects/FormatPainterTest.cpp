// The format painter takes the formatting of the single selected filled
// object, gives it to the objects clicked (one "Formatting" step) and hands
// back to the pointer; with nothing or several selected it says so (535)
// and reverts.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/Spread.h"
#include "model/effects/DoFX.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "tools/SelectMt.h"
#include "tools/effects/FormatMt.h"

#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <Raster/DropShadowEffect.h>
#include <Story/GlyphAtts.h>
#include <Story/Story.h>
#include <TestSupport/ArchiveBytes.h>

using namespace ShapeToolsTest;

namespace {

// Message boxes are caught by a hook and their texts collected in this list, which the tests read
// to learn whether the tool complained. The fixture clears the list and installs the hook before
// each test and puts the earlier hook back afterwards. The tests then select a source, run the
// painter command, click, and compare the target's attributes, the undo stack and the serialised
// spread. For texts, Weight() and Italic() sample the story by paragraph, and the copying routine
// is also called directly on bare stories.
std::vector<CString> g_boxes;

// Answering at once with IDOK keeps a modal box from stopping the run. The text is kept and the
// remaining arguments are ignored.
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text);
    return IDOK;
}

class FormatPainterTest : public ShapeToolsFixture
{
protected:
    void SetUp() override
    {
        ShapeToolsFixture::SetUp();
        // The list is at file scope and outlives each fixture object, so texts from an earlier
        // test would otherwise be counted here.
        g_boxes.clear();
        m_previous = VnSetMessageBoxHook(&RecordBox);
    }
    void TearDown() override
    {
        // The earlier hook goes back before the base teardown, so a box raised while the view
        // closes is no longer recorded here.
        VnSetMessageBoxHook(m_previous);
        ShapeToolsFixture::TearDown();
    }

    std::string Form() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    VN_MESSAGEBOX_HOOK m_previous { nullptr };
};

} // namespace

TEST_F(FormatPainterTest, AClickGivesTheSourcesFormattingAndHandsBack)
{
    auto source = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    auto target = ViewTest::Place(*doc, 0, CRect(288000, 72000, 432000, 216000));
    source->SetFill(QuarnGDI::CFillSolid(QuarnGDI::CRGBColour(RGB(200, 30, 40))), false, false);
    source->SetLineStyle(QuarnGDI::CLineStyleSolid(3000), ~0ul);
    Raster::CDropShadowEffect shadow;
    // The opacity of 99, like the line width of 3000 above, is looked for again on the target
    // after the click.
    shadow.SetOpacity(99);
    shadow.SetEnabled(true);
    // The shadow reaches the object in two steps: it is put into an effects holder made for the
    // source, and the holder is then handed to the object.
    CDoFX effects(source.Get());
    effects.SetEffect(shadow);
    source->SetEffects(&effects);
    view->SelectObject(source.Get(), 0, true);
    Pump();
    Command(ID_TOOL_FORMAT_PAINTER);
    auto* pTool = dynamic_cast<CFormatMt*>(Tool());
    ASSERT_NE(pTool, nullptr);
    // No click has happened yet, so this shows that the command itself makes the tool take the
    // mouse.
    ASSERT_TRUE(pTool->HasCapture());
    // Taken after the source has been formatted and the command has run, so the undo below has to
    // take back the click's changes and nothing of the setup.
    const std::string before = Form();
    const int steps = UndoCount();

    // The middle of the target, whose sides run from 288000 to 432000 and from 72000 to 216000.
    Click(CPoint(360000, 144000));
    EXPECT_TRUE(g_boxes.empty());
    const auto* pTarget = static_cast<const CFilledDo*>(target.Get());
    EXPECT_TRUE(pTarget->GetFill(false, false) == source->GetFill(false, false));
    ASSERT_NE(pTarget->GetLineStyle(), nullptr);
    EXPECT_EQ(pTarget->GetLineStyle()->GetWidth(), 3000);
    ASSERT_NE(pTarget->GetEffectsHolder()->GetDropShadow(), nullptr);
    EXPECT_EQ(pTarget->GetEffectsHolder()->GetDropShadow()->GetOpacity(), 99);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Formatting");
    EXPECT_NE(dynamic_cast<CSelectMt*>(Tool()), nullptr);

    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);
}

TEST_F(FormatPainterTest, WithoutASingleSourceItSaysSoAndReverts)
{
    auto first = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    auto second = ViewTest::Place(*doc, 0, CRect(288000, 72000, 432000, 216000));
    view->SelectObject(first.Get(), 0, true);
    // Replaces the selection of one object with both, which leaves the tool without a single
    // source.
    Selection().SetObjects({ CBaseDoPtr(first.Get()), CBaseDoPtr(second.Get()) }, 0);
    Pump();
    Command(ID_TOOL_FORMAT_PAINTER);
    Pump();
    ASSERT_EQ(g_boxes.size(), 1u);
    // Find gives -1 when the text is absent, so any other value means the expected message was
    // shown.
    EXPECT_NE(g_boxes[0].Find(L"can only copy formatting"), -1);
    EXPECT_EQ(dynamic_cast<CFormatMt*>(Tool()), nullptr);
}

TEST_F(FormatPainterTest, ClickingEmptySpaceAppliesNothing)
{
    auto source = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    ViewTest::Place(*doc, 0, CRect(288000, 72000, 432000, 216000));
    view->SelectObject(source.Get(), 0, true);
    Pump();
    Command(ID_TOOL_FORMAT_PAINTER);
    ASSERT_NE(dynamic_cast<CFormatMt*>(Tool()), nullptr);
    const std::string before = Form();
    // Right of 432000 and below 216000, so the point misses both rectangles.
    Click(CPoint(500000, 450000));
    EXPECT_EQ(Form(), before);
    // An absolute zero works because placing and selecting objects in this fixture records no
    // steps of its own.
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_NE(dynamic_cast<CSelectMt*>(Tool()), nullptr);
}

namespace {

// A text of the paragraphs given, placed at the point; the source's first
// paragraph bold and its second italic.
Kernel::CPtr<CArtTextDo> PlaceText(CVectrineDoc& doc, const wchar_t* text, const CPoint& at)
{
    Kernel::CPtr<CArtTextDo> object = new CArtTextDo;
    object->SetDocumentRoot(&doc.GetStoryRoot());
    object->SetText(text);
    // The fresh text's top-left corner need not be at the origin, so it is measured first and the
    // difference becomes the translation. With bounds.left at 500 and at.x at 72000 the text moves
    // by 71500, and its left edge lands on 72000.
    const CRect bounds = object->GetBoundsRect(0);
    object->Transform(Q2DLtGeneral(1, 0, at.x - bounds.left, 0, 1, at.y - bounds.top));
    doc.GetSpread(0)->AddObject(object.Get());
    return object;
}

// Samples the paragraph's first glyph, so a paragraph of mixed formatting is reported by how it
// begins. Italic() works the same way.
int Weight(const Story::CStory& story, int para) { return story.GetGlyphAtts(story.GetGlyphIndex({ para, 0 })).GetInt(Story::GlyphIntWeight); }
int Italic(const Story::CStory& story, int para) { return story.GetGlyphAtts(story.GetGlyphIndex({ para, 0 })).GetInt(Story::GlyphIntItalic); }

} // namespace

// A text's formatting goes paragraph by paragraph onto the target text; the
// target's paragraphs past the source's take the source's last formatting.
TEST_F(FormatPainterTest, TextFormattingGoesParagraphByParagraph)
{
    auto source = PlaceText(*doc, L"ab\r\ncd", CPoint(72000, 72000));
    Story::CStory& from = *source->GetTextAtt()->GetStory();
    Story::CGlyphAttsDelta bold, slanted;
    bold.SetInt(Story::GlyphIntWeight, 700);
    slanted.SetInt(Story::GlyphIntItalic, 1);
    // Glyphs 0 to 2 are a, b and the paragraph end, so the bold covers the first paragraph and the
    // italic starts with c at index 3.
    from.ApplyGlyphDelta(0, 3, bold);
    from.ApplyGlyphDelta(3, from.GetClientGlyphCount(), slanted);
    // The story was changed directly and not through its object, so the object has to be told that
    // its appearance is out of date.
    source->InvalidateAll();
    ASSERT_EQ(Italic(from, 1), 1);
    ASSERT_EQ(Weight(from, 0), 700);
    auto target = PlaceText(*doc, L"xy\r\nzw\r\nuv", CPoint(288000, 216000));
    // This reference is read again after the click and the checks rely on that: the tool has to
    // format the existing story and not swap in another.
    Story::CStory& to = *target->GetTextAtt()->GetStory();
    ASSERT_EQ(to.GetParagraphCount(), 3);
    // The target starts with one weight in its first two paragraphs, so a difference between them
    // later comes from the painter.
    ASSERT_EQ(Weight(to, 0), Weight(to, 1));

    view->SelectObject(source.Get(), 0, true);
    Pump();
    Command(ID_TOOL_FORMAT_PAINTER);
    ASSERT_NE(dynamic_cast<CFormatMt*>(Tool()), nullptr);
    const std::string before = Form();
    Click(target->GetBoundsRect(0).CenterPoint());
    EXPECT_EQ(UndoText(), L"Formatting");
    EXPECT_EQ(Weight(to, 0), 700);
    EXPECT_EQ(Italic(to, 0), 0);
    EXPECT_EQ(Italic(to, 1), 1);
    // The second paragraph takes the italic without the bold, which shows that the source's
    // paragraphs are not merged into one format.
    EXPECT_NE(Weight(to, 1), 700);
    EXPECT_EQ(Italic(to, 2), 1) << "past the source: its last formatting";
    EXPECT_EQ(to.GetText(), CString(L"xy\r\nzw\r\nuv")) << "only the formatting changes";

    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);

    // One paragraph onto several: the first character's formatting throughout.
    Story::CStory single;
    single.SetText(L"x");
    Story::CStory many;
    many.SetText(L"a\r\nbb\r\n");
    Story::CGlyphAttsDelta heavy;
    heavy.SetInt(Story::GlyphIntWeight, 900);
    single.ApplyGlyphDelta(0, 1, heavy);
    // Called directly on two loose stories, so no view, selection or undo step is involved.
    CFormatMt::CopyTextFormatting(single, many);
    // The text ends in a paragraph break, and the loop runs to the story's own count, so an empty
    // last paragraph is checked too if the story has one.
    for (int p = 0; p < many.GetParagraphCount(); ++p)
        EXPECT_EQ(Weight(many, p), 900) << p;
}
