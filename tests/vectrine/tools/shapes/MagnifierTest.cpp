// The colour picker over a drawing view reads the drawing itself: the
// colour an object lays at the point, white where the drawing is
// transparent, whatever feedback covers the window; outside the client
// area it gives nothing from the view.
#include "ShapeToolsFixture.h"

#include "Vectrine/ViewRes.h"
#include "model/colour/ColourTableVn.h"
#include "model/document/Page.h"
#include "model/document/Spread.h"
#include "model/objects/PolyCurveDo.h"
#include "tools/magnifier/ColourPicker.h"

#include <QuarnGDI/colour/CMYKColour.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/colour/RGBColour.h>

#include <memory>

using namespace ShapeToolsTest;

namespace {

class MagnifierTest : public ShapeToolsFixture
{
};

} // namespace

TEST_F(MagnifierTest, ThePickerReadsTheDrawingUnderItsFeedback)
{
    auto box = ViewTest::Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
    box->SetFill(QuarnGDI::CFillSolid(RGB(200, 40, 40)), false, false);
    view->InvalidateClient();
    // The pointer's handles cover the box's corner on screen.
    view->SelectObject(box.Get(), 0, true);
    Pump();

    CColourPicker picker;
    struct Case {
        const char* what;
        CPoint spread;
        COLORREF expected;
    };
    const Case cases[] = {
        { "inside the box", CPoint(216000, 216000), RGB(200, 40, 40) },
        { "on the box's corner handle", CPoint(144000 + 700, 144000 + 700), RGB(200, 40, 40) },
        { "the empty page", CPoint(500000, 400000), RGB(255, 255, 255) },
    };
    for (const Case& c : cases) {
        std::unique_ptr<QuarnGDI::CColour> colour(picker.PickFromView(*view, Window(c.spread)));
        ASSERT_TRUE(colour) << c.what;
        const COLORREF got = colour->GetRGB();
        EXPECT_NEAR(GetRValue(got), GetRValue(c.expected), 2) << c.what;
        EXPECT_NEAR(GetGValue(got), GetGValue(c.expected), 2) << c.what;
        EXPECT_NEAR(GetBValue(got), GetBValue(c.expected), 2) << c.what;
    }
    EXPECT_EQ(picker.PickFromView(*view, CPoint(-5, 10)), nullptr);
    EXPECT_EQ(picker.PickFromView(*view, CPoint(kWidth + 5, 10)), nullptr);

    // Started, picking at a screen point over the view gives the same.
    picker.Start();
    CPoint screen = Window(CPoint(216000, 216000));
    view->ClientToScreen(&screen);
    picker.PickAt(screen.x, screen.y);
    ASSERT_NE(picker.GetPicked(), nullptr);
    if (picker.GetMagnifier() != nullptr && picker.GetMagnifier()->GetSafeHwnd() != nullptr) {
        EXPECT_EQ(picker.GetMagnifier()->GetSource(), CRect(screen.x - 5, screen.y - 5, screen.x + 6, screen.y + 6));
    }
    picker.Stop();
    EXPECT_EQ(picker.GetPicked(), nullptr);
}

// Where nothing is drawn (beside the page) the picker gives white in the
// colour model of the document's palette: CMYK white for an empty palette
// or one that starts with a CMYK colour, RGB white otherwise.
TEST_F(MagnifierTest, WhiteOverTransparentPartsFollowsThePalettesModel)
{
    Command(ID_VIEW_ZOOM_OUT);
    view->InvalidateClient();
    Pump();
    CRect page = doc->GetSpread(0)->GetPage(0)->GetRect();
    const CPoint pageCorner = Window(page.TopLeft());
    ASSERT_GT(pageCorner.x, 10);
    const CPoint beside(pageCorner.x / 2, pageCorner.y + 20);
    CColourTableVn& table = doc->GetColourTable();
    struct Case {
        const char* what;
        std::unique_ptr<QuarnGDI::CColour> first;
        bool cmyk;
    };
    Case cases[] = {
        { "empty palette", nullptr, true },
        { "RGB palette", std::make_unique<QuarnGDI::CRGBColour>(RGB(10, 20, 30)), false },
        { "CMYK palette", std::make_unique<QuarnGDI::CCMYKColour>(0, 255, 255, 0), true },
    };
    CColourPicker picker;
    for (const Case& c : cases) {
        table.RemoveAll();
        if (c.first)
            table.Add(*c.first);
        std::unique_ptr<QuarnGDI::CColour> colour(picker.PickFromView(*view, beside));
        ASSERT_TRUE(colour) << c.what;
        EXPECT_EQ(colour->IsCMYKPreferred(), c.cmyk) << c.what;
        EXPECT_EQ(colour->GetRGB(), RGB(255, 255, 255)) << c.what;
        EXPECT_EQ(colour->GetKYMC(), 0u) << c.what;
    }
    // A CMYK colour's inks and its screen value.
    const QuarnGDI::CCMYKColour red(0, 255, 255, 0), grey(0, 0, 0, 128);
    EXPECT_EQ(red.GetRGB(), RGB(255, 0, 0));
    EXPECT_EQ(red.GetKYMC(), 0x00FFFF00u);
    EXPECT_EQ(grey.GetRGB(), RGB(127, 127, 127));
    EXPECT_NE(red, grey);
    EXPECT_EQ(red, *std::unique_ptr<QuarnGDI::CColour>(red.Clone()));
}
