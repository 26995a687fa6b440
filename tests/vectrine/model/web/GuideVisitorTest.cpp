// The visitors that find the guide or page hint under the pointer and redraw
// a spread's guides and margins.
#include "../CoreTestSupport.h"

#include "model/document/DocHint.h"
#include "model/document/GuideVisitor.h"
#include "model/document/Guides.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"

#include <Common/CmdStack.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps the areas of the invalidation hints a document sends its views.
class CHintRecorder : public CView
{
public:
    std::vector<std::pair<int, CRect>> m_areas;
    int m_nOtherHints { 0 };

protected:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override
    {
        auto* area = dynamic_cast<CSpreadRect*>(pHint);
        if (lHint == DocHint::InvalidateArea && area && area->GetValue() == 1)
            m_areas.emplace_back(area->GetSpreadIndex(), area->GetRect());
        else
            ++m_nOtherHints;
    }
};

class GuideVisitorTest : public CoreTest
{
protected:
    // One spread of one 1000 x 2000 page with margins 10, 20, 30, 40; a
    // spread guide and a page guide in each direction, and two hints.
    void SetUp() override
    {
        CoreTest::SetUp();
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(1000, 2000));
        model.SetMargins(CRect(10, 20, 30, 40));
        m_doc = std::make_unique<CVectrineDoc>();
        m_doc->m_bAutoDelete = FALSE;  // the test owns it, also when its view goes
        m_doc->SetDocModel(model);
        ASSERT_EQ(m_doc->GetSpreadCount(), 1);
        m_spread = m_doc->GetSpread(0);
        ASSERT_EQ(m_spread->GetPageCount(), 1);
        m_page = m_spread->GetPage(0);
        m_page->SetRect(CRect(0, 0, 1000, 2000));
        m_page->SetMargins(CRect(10, 20, 30, 40));
        m_spread->GetVerticalGuides().Add(300);
        m_spread->GetHorizontalGuides().Add(600);
        m_page->GetVerticalGuides().Add(500);
        m_page->GetVerticalGuides().Add(310);  // within reach of the spread's guide too
        m_page->GetHorizontalGuides().Add(900);
        for (const CPoint& at : { CPoint(100, 100), CPoint(120, 100) }) {  // overlapping icons
            auto* hint = new CPageHint;
            hint->SetPoint(at.x, at.y);
            m_spread->GetPageHints().Add(hint);
        }
    }
    void TearDown() override
    {
        m_doc.reset();
        CoreTest::TearDown();
    }

    std::unique_ptr<CVectrineDoc> m_doc;
    CSpread* m_spread { nullptr };
    CPage* m_page { nullptr };
};

TEST_F(GuideVisitorTest, TheSpreadsGuidesComeBeforeThePagesAndTheFirstHitWins)
{
    CGuides* spreadV = &m_spread->GetVerticalGuides();
    CGuides* spreadH = &m_spread->GetHorizontalGuides();
    CGuides* pageV = &m_page->GetVerticalGuides();
    CGuides* pageH = &m_page->GetHorizontalGuides();
    const struct {
        CPoint point;
        int tolerance;
        CGuides* guides;
        int index;
    } cases[] = {
        { CPoint(305, 1500), 10, spreadV, 0 },  // both reach: the spread's guide
        { CPoint(312, 1500), 3, pageV, 1 },
        { CPoint(497, 600), 4, spreadH, 0 },    // the spread's horizontal guide before the page's vertical one
        { CPoint(497, 1500), 4, pageV, 0 },
        { CPoint(700, 900), 1, pageH, 0 },
        { CPoint(700, 904), 4, pageH, 0 },      // the edges of the tolerance
        { CPoint(700, 905), 4, nullptr, -1 },
        { CPoint(700, 1200), 50, nullptr, -1 },
        { CPoint(1005, 900), 10, nullptr, -1 }, // off the page, whose guides end at its edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        CVHitTesterGuide tester(c.point, c.tolerance);
        tester.VisitDocument(m_doc.get());
        EXPECT_EQ(tester.GetGuides(), c.guides);
        EXPECT_EQ(tester.GetIndex(), c.index);
    }
}

TEST_F(GuideVisitorTest, TheFirstHintUnderThePointIsFound)
{
    const struct {
        CPoint point;
        int index;
    } cases[] = {
        { CPoint(100, 100), 0 }, { CPoint(131, 131), 0 },  // on both icons: the first
        { CPoint(132, 100), 1 }, { CPoint(151, 131), 1 }, { CPoint(152, 100), -1 },
        { CPoint(99, 100), -1 },   { CPoint(120, 132), -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        CVHitTesterPageHints tester(c.point, CSize(32, 32));
        tester.VisitDocument(m_doc.get());
        EXPECT_EQ(tester.GetIndex(), c.index);
        EXPECT_EQ(tester.GetPageHints(), c.index < 0 ? nullptr : &m_spread->GetPageHints());
    }
}

TEST_F(GuideVisitorTest, InvalidatingRedrawsEachGuideLineAndTheFourMarginEdges)
{
    CHintRecorder recorder;
    m_doc->AddView(&recorder);
    CVInvalidateGuides(m_doc.get(), 0).Run();
    // The spread's guides are unbounded: their lines reach across the spread.
    const CRect all = CGuides::kUnbounded;
    const std::vector<std::pair<int, CRect>> expected = {
        { 0, CRect(300, all.top, 301, all.bottom) },
        { 0, CRect(all.left, 600, all.right, 601) },
        { 0, CRect(500, 0, 501, 2000) },
        { 0, CRect(310, 0, 311, 2000) },
        { 0, CRect(0, 900, 1000, 901) },
        // The margin rectangle (10, 20, 970, 1960): top, bottom, left, right.
        { 0, CRect(10, 20, 970, 21) },
        { 0, CRect(10, 1960, 970, 1961) },
        { 0, CRect(10, 20, 11, 1960) },
        { 0, CRect(970, 20, 971, 1960) },
    };
    EXPECT_EQ(recorder.m_areas, expected);
    EXPECT_EQ(recorder.m_nOtherHints, 0);
    EXPECT_FALSE(m_doc->GetCmdStack().IsOpen()) << "every command group is closed";

    // A spread the document does not have: nothing.
    recorder.m_areas.clear();
    CVInvalidateGuides(m_doc.get(), 1).Run();
    CVInvalidateGuides(m_doc.get(), -1).Run();
    EXPECT_TRUE(recorder.m_areas.empty());
    m_doc->RemoveView(&recorder);
}

} // namespace
