// The blend tool: a drag from one object to another and the steps asked
// for replace the two by one blend group in one undo step; a release away
// from a second object, or a cancelled lock question, changes nothing.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/EffectToolsRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "dialogs/AnsweredDialog.h"
#include "model/document/Spread.h"
#include "model/objects/DoContainer.h"
#include "tools/effects/BlendMt.h"

#include <TestSupport/ArchiveBytes.h>

using namespace ShapeToolsTest;

namespace {

class BlendToolTest : public ShapeToolsFixture
{
protected:
    void SetUp() override
    {
        ShapeToolsFixture::SetUp();
        CAnsweredDialog::SetAnswer(IDD_BLEND_STEPS, [](CDialog& dialog) {
            dialog.SetDlgItemTextW(IDC_BLEND_STEPS, L"5");
            return IDOK;
        });
    }
    void TearDown() override
    {
        CAnsweredDialog::SetAnswer(IDD_BLEND_STEPS, {});
        CAnsweredDialog::SetAnswer(IDD_LOCK_MESSAGE, {});
        ShapeToolsFixture::TearDown();
    }

    std::string Form() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    CBlendMt* BlendTool()
    {
        Command(ID_TOOL_BLEND);
        return dynamic_cast<CBlendMt*>(Tool());
    }

    // Over the first object, then dragged to the point.
    void BlendDrag(const CPoint& from, const CPoint& to)
    {
        Post(WM_MOUSEMOVE, 0, Window(from));
        Pump();
        Drag(from, to);
    }
};

} // namespace

TEST_F(BlendToolTest, ADragFromOneObjectToAnotherBlendsThemInOneStep)
{
    ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    ViewTest::Place(*doc, 0, CRect(360000, 216000, 504000, 360000));
    CBlendMt* pTool = BlendTool();
    ASSERT_NE(pTool, nullptr);
    const std::string before = Form();
    const int steps = UndoCount();

    Post(WM_MOUSEMOVE, 0, Window(CPoint(108000, 108000)));
    Pump();
    EXPECT_NE(pTool->GetStartObject(), nullptr);
    Drag(CPoint(108000, 108000), CPoint(432000, 288000));
    ASSERT_EQ(ObjectCount(), 1);
    // The first object, a group of the five steps, the second object.
    const CDoContainer* pMembers = doc->GetSpread(0)->GetCurrentLayer()->GetItem(0)->GetContainer();
    ASSERT_NE(pMembers, nullptr);
    ASSERT_EQ(pMembers->GetCount(), 3);
    ASSERT_NE(pMembers->GetAt(1)->GetContainer(), nullptr);
    EXPECT_EQ(pMembers->GetAt(1)->GetContainer()->GetCount(), 5);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Blend");

    doc->GetCmdStack().Undo();
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_EQ(Form(), before);
}

TEST_F(BlendToolTest, ReleasesThatFindNoSecondObjectChangeNothing)
{
    ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    ViewTest::Place(*doc, 0, CRect(360000, 216000, 504000, 360000));
    const std::string before = Form();
    const int steps = UndoCount();
    // Over empty space, and back onto the start object; after each drag
    // the tool hands over to the next one.
    ASSERT_NE(BlendTool(), nullptr);
    BlendDrag(CPoint(108000, 108000), CPoint(250000, 450000));
    EXPECT_EQ(dynamic_cast<CBlendMt*>(Tool()), nullptr);
    ASSERT_NE(BlendTool(), nullptr);
    BlendDrag(CPoint(108000, 108000), CPoint(120000, 120000));
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_EQ(Form(), before);
}

TEST_F(BlendToolTest, CancellingTheLockQuestionCancelsTheBlend)
{
    auto locked = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    locked->SetFlag(CBaseDo::FlagLocked, true);
    ViewTest::Place(*doc, 0, CRect(360000, 216000, 504000, 360000));
    ASSERT_NE(BlendTool(), nullptr);
    int asked = 0;
    CAnsweredDialog::SetAnswer(IDD_LOCK_MESSAGE, [&asked](CDialog&) {
        ++asked;
        return IDCANCEL;
    });
    const std::string before = Form();
    BlendDrag(CPoint(108000, 108000), CPoint(432000, 288000));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_EQ(Form(), before);
}
