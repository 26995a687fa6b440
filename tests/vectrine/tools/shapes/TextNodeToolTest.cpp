// The text node tool's three handles: leading (the lines spread over the
// dragged height), letter spacing and the measure (narrower than the
// natural width the text wraps; wider it stays natural and unwrapped);
// each drag one undo step, a double click resets.
#include "ShapeToolsFixture.h"

#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextFrameSettings.h"
#include "tools/text/TextNodeMt.h"

#include <QuarnGDI/contexts/ScreenRC.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <filesystem>

using namespace ShapeToolsTest;

namespace {

class TextNodeToolTest : public ShapeToolsFixture
{
protected:
    CTextNodeMt* EditText(const wchar_t* content)
    {
        text = new CArtTextDo;
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(content);
        text->MoveOriginTo(144000, 216000);
        doc->GetSpread(0)->AddObject(text.Get());
        view->SelectObject(text.Get(), 0, true);
        Pump();
        Command(ID_TOOL_NODE);
        return dynamic_cast<CTextNodeMt*>(Tool());
    }

    double Spacing() const
    {
        const Story::CSelection start(text->GetTextAtt()->GetStory());
        return start.GetCurrentGlyphAtts().GetFloat(Story::GlyphFloatLetterSpace);
    }
    double Leading() const { return text->GetTextAtt()->GetStory()->GetParaAtts(0).GetFloat(Story::ParaFloatLeading); }
    bool Wrapping() const { return text->GetTextAtt()->GetSettings().wrapping == CTextFrameSettings::WrapMeasure; }

    CPoint Handle(CTextNodeMt* pTool, int n) const { return LayoutWindow(pTool->GetHandleLayoutPoint(n)); }

    Kernel::CPtr<CArtTextDo> text;
};

} // namespace

TEST_F(TextNodeToolTest, LetterSpacingFollowsTheDragAndADoubleClickResetsIt)
{
    CTextNodeMt* pTool = EditText(L"Spacing");
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(Spacing(), 0.0);
    const CPoint handle = Handle(pTool, CTextNodeMt::HandleLetterSpacing);
    DragWindow(handle, handle + CSize(60, 0));
    EXPECT_GT(Spacing(), 0.05);
    EXPECT_EQ(UndoText(), L"Letter Spacing");
    // Wider letters: the handle moved right with the text's box.
    const CPoint moved = Handle(pTool, CTextNodeMt::HandleLetterSpacing);
    EXPECT_GT(moved.x, handle.x + 30);
    DoubleClickWindow(moved);
    EXPECT_EQ(Spacing(), 0.0);

    doc->GetCmdStack().Undo();
    EXPECT_GT(Spacing(), 0.05);
}

TEST_F(TextNodeToolTest, TheMeasureWrapsOnlyBelowTheNaturalWidth)
{
    CTextNodeMt* pTool = EditText(L"A few words of text");
    ASSERT_NE(pTool, nullptr);
    const int natural = text->GetLocalBox(false).Width();
    struct Case {
        int dx;
        bool wrapping;
    };
    for (const Case& c : { Case { -60, true }, Case { 400, false }, Case { -30, true } }) {
        const CPoint handle = Handle(pTool, CTextNodeMt::HandleMeasure);
        DragWindow(handle, handle + CSize(c.dx, 0));
        EXPECT_EQ(Wrapping(), c.wrapping) << c.dx;
        EXPECT_EQ(UndoText(), L"Measure") << c.dx;
        if (c.wrapping) {
            EXPECT_LT(text->GetTextAtt()->GetSettings().measure, natural) << c.dx;
            // The words flow onto more lines within the measure.
            EXPECT_LT(text->GetLocalBox(false).Width(), natural) << c.dx;
        }
    }
    // A double click on the measure handle switches wrapping off.
    DoubleClickWindow(Handle(pTool, CTextNodeMt::HandleMeasure));
    EXPECT_FALSE(Wrapping());
    EXPECT_EQ(text->GetLocalBox(false).Width(), natural);
}

TEST_F(TextNodeToolTest, LeadingSpreadsTheLinesOverTheDraggedHeight)
{
    CTextNodeMt* pTool = EditText(L"one\ntwo\nthree");
    ASSERT_NE(pTool, nullptr);
    const double before = Leading();
    const int height = text->GetLocalBox(false).Height();
    const CPoint handle = Handle(pTool, CTextNodeMt::HandleLeading);
    DragWindow(handle, handle + CSize(0, 50));
    EXPECT_GT(Leading(), before);
    EXPECT_GT(text->GetLocalBox(false).Height(), height);
    DoubleClickWindow(Handle(pTool, CTextNodeMt::HandleLeading));
    EXPECT_DOUBLE_EQ(Leading(), 1.0);
}

namespace {

std::vector<int> SelectedCharacters(CTextNodeMt* pTool)
{
    std::vector<int> selected;
    const auto& characters = pTool->GetCharacters();
    for (size_t i = 0; i < characters.size(); ++i)
        if (characters[i].selected)
            selected.push_back(static_cast<int>(i));
    return selected;
}

} // namespace

TEST_F(TextNodeToolTest, CharacterNodesSelectByClickShiftClickAndShiftMarquee)
{
    CTextNodeMt* pTool = EditText(L"AB CD");
    ASSERT_NE(pTool, nullptr);
    // The space has no node.
    ASSERT_EQ(pTool->GetCharacters().size(), 4u);
    const auto node = [&](int i) { return LayoutWindow(pTool->GetNodeLayoutPoint(i)); };
    ClickWindow(node(1));
    EXPECT_EQ(SelectedCharacters(pTool), (std::vector<int> { 1 }));
    ClickWindow(node(3), MK_SHIFT);
    EXPECT_EQ(SelectedCharacters(pTool), (std::vector<int> { 1, 3 }));
    ClickWindow(node(1), MK_SHIFT);
    EXPECT_EQ(SelectedCharacters(pTool), (std::vector<int> { 3 }));
    ClickWindow(node(0));
    EXPECT_EQ(SelectedCharacters(pTool), (std::vector<int> { 0 }));
    // A Shift-marquee round the first three nodes takes exactly those.
    const CPoint from(node(0).x - 4, node(0).y + 12), to((node(2).x + node(3).x) / 2, node(2).y - 40);
    DragWindow(from, to, MK_SHIFT, MK_SHIFT);
    EXPECT_EQ(SelectedCharacters(pTool), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(ObjectCount(), 1);
}

TEST_F(TextNodeToolTest, DraggingNodesMovesTheirCharactersInOneStep)
{
    CTextNodeMt* pTool = EditText(L"ABCD");
    ASSERT_NE(pTool, nullptr);
    const auto node = [&](int i) { return LayoutWindow(pTool->GetNodeLayoutPoint(i)); };
    const auto offset = [&](int glyph) { return text->GetTextAtt()->GetStory()->GetGlyphAtts(glyph).GetAbsOffset(); };
    ClickWindow(node(1));
    ClickWindow(node(2), MK_SHIFT);
    const int steps = UndoCount();
    const CPoint start = node(1);
    DragWindow(start, start + CSize(0, -30));
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Edit Offset");
    // Up the page: the engine's offset is positive; the others stay.
    EXPECT_GT(offset(1).y, 0);
    EXPECT_EQ(offset(2), offset(1));
    EXPECT_EQ(offset(0), CPoint(0, 0));
    EXPECT_EQ(offset(3), CPoint(0, 0));
    // The node follows its character and the selection stays.
    EXPECT_LE(std::abs(node(1).y - (start.y - 30)), 2);
    EXPECT_EQ(SelectedCharacters(pTool), (std::vector<int> { 1, 2 }));
    doc->GetCmdStack().Undo();
    EXPECT_EQ(offset(1), CPoint(0, 0));
}

TEST_F(TextNodeToolTest, OneCharacterTurnsInFifteenDegreeStepsWithShiftAndADoubleClickResets)
{
    CTextNodeMt* pTool = EditText(L"ABCD");
    ASSERT_NE(pTool, nullptr);
    const auto node = [&](int i) { return LayoutWindow(pTool->GetNodeLayoutPoint(i)); };
    const auto rotation = [&](int glyph) { return text->GetTextAtt()->GetStory()->GetGlyphAtts(glyph).GetInt(Story::GlyphIntRotation); };
    CPoint handle;
    EXPECT_FALSE(pTool->GetRotationHandleLayoutPoint(handle));
    ClickWindow(node(2));
    ASSERT_TRUE(pTool->GetRotationHandleLayoutPoint(handle));
    const CPoint centre = node(2), from = LayoutWindow(handle);
    // The handle stands straight above the node, 100 pixels away.
    EXPECT_LE(std::abs(from.x - centre.x), 2);
    EXPECT_LE(std::abs(centre.y - from.y - 100), 3);
    // About 20 degrees anticlockwise: with Shift it lands on 15.
    const double a = 110.0 * 3.14159265358979 / 180.0;
    const CPoint to(centre.x + static_cast<int>(100 * std::cos(a)), centre.y - static_cast<int>(100 * std::sin(a)));
    DragWindow(from, to, MK_SHIFT, MK_SHIFT);
    EXPECT_EQ(rotation(2), 150);
    EXPECT_EQ(rotation(1), 0);
    EXPECT_EQ(UndoText(), L"Edit Angle");
    // Without Shift the angle follows the pointer.
    ASSERT_TRUE(pTool->GetRotationHandleLayoutPoint(handle));
    DragWindow(LayoutWindow(handle), to + CSize(-6, 4));
    EXPECT_NE(rotation(2) % 150, 0);
    // A picture of the text with its third character turned and its first raised.
    ClickWindow(node(0));
    DragWindow(node(0), node(0) + CSize(0, -20));
    view->RedrawNow();
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "text-characters-moved-and-turned.png").string();
    EXPECT_TRUE(view->GetScreen().GetBitmap()->Save(CString(path.c_str()))) << path;
    // A double click on the node puts the character back.
    ClickWindow(node(2));
    DoubleClickWindow(node(2));
    EXPECT_EQ(rotation(2), 0);
    EXPECT_EQ(text->GetTextAtt()->GetStory()->GetGlyphAtts(2).GetAbsOffset(), CPoint(0, 0));
}
