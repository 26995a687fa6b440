// A sheet of pictures for people to look at: as placed, scaled, rotated,
// with a line, recoloured by a solid fill, shaded, and with brightness and
// contrast applied by a worker thread.
#include "PicturesTestSupport.h"

#include "model/objects/pictures/NewBitmapDo.h"

#include <Q2DLtRotate.h>
#include <wingdi.h>
#include <Q2DLtScale.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/FontSession.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Raster/BrightnessContrastParams.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

using namespace PicturesTest;

namespace {

// Draws one line of black text at a position in sheet units. The font and brush sessions are still
// alive when TextOutW runs, and the fill is declared before the brush session that points to it,
// so it outlives that session.
void Label(QuarnGDI::CRenderContextStack& stack, int x, int y, const wchar_t* text)
{
    LOGFONTW font {};
    // A negative height asks for the character height without internal leading. At 1000 units to a
    // pixel this is 9 pixels.
    font.lfHeight = -9000;
    // One place is left free, and the zeroed structure supplies the terminator there even for a
    // name that fills the rest.
    std::wcsncpy(font.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
    QuarnGDI::CFontSession session(&stack, font);
    const QuarnGDI::CFillSolid ink(RGB(0, 0, 0));
    QuarnGDI::CBrushSession brush(&stack, &ink, nullptr);
    stack.TextOutW(x, y, text, static_cast<int>(std::wcslen(text)));
}

}  // namespace

TEST(PicturesPicture, PicturesPlacedScaledTurnedRecolouredAndAdjusted)
{
    const CRect sheet(0, 0, 800000, 220000);
    QuarnGDI::CBitmapRC target;
    ASSERT_TRUE(target.Create(800, 220, &sheet));
    target.Clear(RGB(245, 245, 240));
    QuarnGDI::CRenderContextStack stack(&target);
    // Registered before the cells run, since the last two start adjustment threads.
    CReceiver receiver;

    struct Cell {
        const wchar_t* label;
        std::function<void(CNewBitmapDo&)> change;
    };
    // The order counts: the wait below picks the adjusted pictures by index 6 and 7, so a cell
    // inserted before them would shift those numbers.
    const Cell cells[] = {
        { L"placed", [](CNewBitmapDo&) {} },
        { L"reshaped", [](CNewBitmapDo& p) {
              // The top moves from 50000 to 70000 and the bottom from 150000 to 110000, which
              // flattens the picture from 100000 to 40000 units.
              const CRect b = p.GetBoundsRect(0);
              p.SetBounds(CRect(b.left, b.top + 20000, b.right + 0, b.top + 60000));
          } },
        { L"turned 30", [](CNewBitmapDo& p) { p.Transform(Q2DLtGeneral(p.GetBoundsRect(0).CenterPoint(), Q2DLtRotate(3000))); } },
        { L"with a line", [](CNewBitmapDo& p) {
              p.SetLineStyle(QuarnGDI::CLineStyleSolid(4000), QuarnGDI::CLineStyle::MaskAll);
              p.SetLineFill(QuarnGDI::CFillSolid(RGB(20, 40, 90)));
          } },
        { L"recoloured", [](CNewBitmapDo& p) { p.SetFill(QuarnGDI::CFillSolid(RGB(160, 40, 160)), false, false); } },
        { L"shaded", [](CNewBitmapDo& p) { p.SetFill(QuarnGDI::CFillNone(60), false, false); } },
        { L"brightness +40", [](CNewBitmapDo& p) {
              const CBrightnessContrastParams params(40, 0);
              p.SetAdjustments(&params);
          } },
        { L"contrast +60", [](CNewBitmapDo& p) {
              const CBrightnessContrastParams params(0, 60);
              p.SetAdjustments(&params);
          } },
    };
    std::vector<Kernel::CPtr<CNewBitmapDo>> pictures;
    for (const Cell& cell : cells) {
        // The size is read before the picture is added, so the columns start at 0, 100000, 200000
        // and so on.
        const int x = static_cast<int>(pictures.size()) * 100000;
        Kernel::CPtr<CNewBitmapDo> picture = new CNewBitmapDo(MakeResource(40, 40, 0, true).Get());
        picture->SetBounds(CRect(x + 15000, 50000, x + 85000, 150000));
        cell.change(*picture);
        pictures.push_back(picture);
    }
    // Rendering has to wait for both results; a picture drawn earlier would have no adjusted
    // bitmap to show.
    ASSERT_TRUE(CReceiver::PumpUntil([&] {
        return pictures[6]->GetAdjustedBitmap() != nullptr && pictures[7]->GetAdjustedBitmap() != nullptr;
    }));
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i]->Render(&stack);
        // Labels sit at 190000, below the pictures' lower edge at 150000. Column 6 begins at pixel
        // 600, so pixel 650 has the same place in its cell as pixel 50 in the first.
        Label(stack, static_cast<int>(i) * 100000 + 10000, 190000, cells[i].label);
    }
    // The adjusted pictures differ from the placed one.
    EXPECT_NE(target.GetPixel(650, 80), target.GetPixel(50, 80));

    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "pictures.png").string();
    EXPECT_TRUE(target.GetBitmap()->Save(CString(path.c_str()))) << path;
}
