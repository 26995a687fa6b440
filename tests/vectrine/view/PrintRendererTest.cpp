// The print renderer: page placements drawn as vectors or rasterised, the
// objects alone, and a selection only on its own spread.
#include "ViewTestSupport.h"

#include "model/selection/Selection.h"
#include "view/PrintRenderer.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <gtest/gtest.h>

#include <vector>

using namespace ViewTest;

namespace {

// A page of 72000 x 72000 units onto a 100 x 100 pixel target.
constexpr int kPage = 72000;
constexpr int kPixels = 100;

// The mask drops the top byte, so the tests compare the three colour bytes alone.
DWORD Rgb(const QuarnGDI::CBitmapRC& target, int x, int y)
{
    return target.GetPixel(x, y) & 0xFFFFFF;
}

class PrintRendererTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        doc = MakeDoc(2, CSize(kPage, kPage));
        // The left and right objects halve the first page at 36000 units and the third covers the
        // whole second page, so a pixel's colour tells which object was drawn there.
        const CRect page0 = doc->GetSpread(0)->GetBounds();
        const CRect page1 = doc->GetSpread(1)->GetBounds();
        left = Place(*doc, 0, CRect(page0.left, page0.top, page0.left + kPage / 2, page0.bottom));
        right = Place(*doc, 0, CRect(page0.left + kPage / 2, page0.top, page0.right, page0.bottom));
        other = Place(*doc, 1, page1);
        // Placements are pushed in spread order because Draw uses the spread number as the index.
        for (int spread : { 0, 1 }) {
            const CRect page = doc->GetSpread(spread)->GetBounds();
            placements.push_back({ page, spread, Q2DLtGeneral(CRect(0, 0, kPage, kPage), page) });
        }
    }

    // Draws the placement of the spread onto a white target.
    void Draw(QuarnGDI::CBitmapRC& target, int spread, int dpi, CSelection* pSelection)
    {
        // 72000 units over 100 pixels make 720 units a pixel: pixel 25 is at 18000, inside the
        // left object, and pixel 75 at 54000, inside the right one. A failed Create leaves Draw
        // only; the calling test goes on to its checks.
        ASSERT_TRUE(target.Create(CSize(kPixels, kPixels), CRect(0, 0, kPage, kPage)));
        target.Clear(RGB(255, 255, 255));
        target.SetDrawMode(1);  // printing
        std::vector<CPrintRenderer::Placement> one { placements[spread] };
        CPrintRenderer renderer(one, *doc, pSelection);
        renderer.SetResolution(dpi);
        QuarnGDI::CRenderContextStack stack(&target);
        renderer.Render(&stack);
    }

    // Members are destroyed in reverse order, so the object pointers are released before the
    // document goes.
    std::unique_ptr<CVectrineDoc> doc;
    Kernel::CPtr<CPolyCurveDo> left, right, other;
    std::vector<CPrintRenderer::Placement> placements;
};

} // namespace

TEST_F(PrintRendererTest, VectorAndRasterGiveTheSamePage)
{
    // The sampled pixels lie well away from the seam at 50 and from the page's edges, so
    // resampling at a coarser or finer resolution cannot change their colour.
    for (int dpi : { -1, 50, 200 }) {
        QuarnGDI::CBitmapRC target;
        Draw(target, 0, dpi, nullptr);
        EXPECT_EQ(Rgb(target, 25, 50), 0xC82828u) << dpi;
        EXPECT_EQ(Rgb(target, 75, 50), 0xC82828u) << dpi;
    }
}

TEST_F(PrintRendererTest, ASelectionPrintsOnlyItsObjectsOnItsSpread)
{
    CSelection& selection = doc->GetSelection();
    // The 0 is the spread the selection belongs to; drawing spread 1 with this selection must
    // leave the target white.
    selection.SetObjects({ right }, 0);
    QuarnGDI::CBitmapRC target;
    Draw(target, 0, -1, &selection);
    EXPECT_EQ(Rgb(target, 25, 50), 0xFFFFFFu);
    EXPECT_EQ(Rgb(target, 75, 50), 0xC82828u);
    QuarnGDI::CBitmapRC elsewhere;
    Draw(elsewhere, 1, -1, &selection);
    EXPECT_EQ(Rgb(elsewhere, 50, 50), 0xFFFFFFu);
    // Without a selection the second spread prints its own object.
    QuarnGDI::CBitmapRC whole;
    // This shows that the white above came from the selection and not from an empty spread.
    Draw(whole, 1, -1, nullptr);
    EXPECT_EQ(Rgb(whole, 50, 50), 0xC82828u);
}
