// The text node tool's three handles: leading (the lines spread over the
// dragged height), letter spacing and the measure (narrower than the
// natural width the text wraps; wider it stays natural and unwrapped);
// each drag one undo step, a double click resets.
#include "ShapeToolsFixture.h"

#include "objects/text/ArtTextDo.h"
#include "objects/text/TextAtt.h"
#include "objects/text/TextFrameSettings.h"
#include "tools/text/TextNodeMt.h"

#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <Story/Selection.h>
#include <Story/Story.h>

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
