// A picture of every QuickShape kind for people to look at: one block at
// the defaults, one with every handle at its maximum and one with every
// handle at 0, each cell labelled with the kind's number and name; the file
// kinds draw the fallback square there, as they do without a symbols file,
// and a last row draws them from a library of symbols.
#include "QuickShapesTestSupport.h"

#include <vngdi.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/FontSession.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include "model/tables/gallery/SymbolLibrary.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

namespace {

constexpr int kColumns = 13;
constexpr int kCell = 100000;      // document units a cell (100 pixels)
constexpr int kBlockGap = 40000;
constexpr int kKinds = 37;

enum class Handles { Defaults, Maxima, Zero };

LOGFONTW LabelFont(int height)
{
    LOGFONTW font {};
    font.lfHeight = -height;
    font.lfWeight = FW_NORMAL;
    std::wcsncpy(font.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
    return font;
}

void DrawLabel(QuarnGDI::CRenderContextStack& stack, int x, int y, const CString& text, int height)
{
    const LOGFONTW font = LabelFont(height);
    QuarnGDI::CFontSession session(&stack, font);
    const QuarnGDI::CFillSolid ink(RGB(0, 0, 0));
    QuarnGDI::CBrushSession brush(&stack, &ink, nullptr);
    stack.TextOutW(x, y, text, text.GetLength());
}

// Draws one block of all kinds below top; answers the block's bottom.
int DrawBlock(QuarnGDI::CRenderContextStack& stack, int top, Handles handles, const wchar_t* title, int first = 0,
              int last = kKinds - 1)
{
    DrawLabel(stack, 4000, top + 16000, CString(title), 14000);
    top += 24000;
    for (int kind = first; kind <= last; ++kind) {
        const int cell = kind - first;
        const int x = (cell % kColumns) * kCell, y = top + (cell / kColumns) * kCell;
        Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
        shape->SetKind(kind);
        shape->SetBounds(CRect(x + 15000, y + 6000, x + 85000, y + 72000));
        for (int i = 0; i < shape->GetHandleCount(); ++i) {
            if (handles == Handles::Maxima)
                shape->SetHandleValue(i, shape->GetHandleMax(i));
            else if (handles == Handles::Zero)
                shape->SetHandleValue(i, 0);
        }
        shape->SetFill(QuarnGDI::CFillSolid(shape->ShowsFill() ? RGB(120, 170, 230) : RGB(255, 255, 255)), false, true);
        shape->SetLineStyle(QuarnGDI::CLineStyleSolid(1500), QuarnGDI::CLineStyle::MaskAll);
        shape->SetLineFill(QuarnGDI::CFillSolid(RGB(20, 40, 90)));
        shape->Render(&stack);
        CString label;
        label.Format(L"%d %s", kind, static_cast<LPCWSTR>(shape->GetTypeName()));
        if (label.GetLength() > 2 && label.Find(L"Quick ") >= 0)
            label.Replace(L"Quick ", L"");
        DrawLabel(stack, x + 4000, y + 88000, label, 10000);
    }
    return top + ((last - first + kColumns) / kColumns) * kCell;
}

} // namespace

TEST(QuickShapePicture, EveryKindInALabelledGrid)
{
    const int rows = (kKinds + kColumns - 1) / kColumns;
    const int blockHeight = 24000 + rows * kCell + kBlockGap;
    const CRect sheet(0, 0, kColumns * kCell, 3 * blockHeight + 24000 + kCell);
    QuarnGDI::CBitmapRC target;
    ASSERT_TRUE(target.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
    target.Clear(RGB(245, 245, 240));
    QuarnGDI::CRenderContextStack stack(&target);
    int top = 0;
    top = DrawBlock(stack, top, Handles::Defaults, L"Defaults") + kBlockGap;
    top = DrawBlock(stack, top, Handles::Maxima, L"Every handle at its maximum") + kBlockGap;
    top = DrawBlock(stack, top, Handles::Zero, L"Every handle at 0") + kBlockGap;
    // The file kinds again, with a library of symbols: the arrows' last
    // variant stretched, and the fallback square beyond the two categories.
    CSymbolLibrary::Instance().AdoptCategories(QuickShapesTest::TestCategories());
    DrawBlock(stack, top, Handles::Maxima, L"File kinds with a symbol library, handle at its maximum", 31, 36);
    CSymbolLibrary::Instance().AdoptCategories(nullptr);

    // Each cell drew something of its own fill or line.
    int inked = 0;
    for (int kind = 0; kind < kKinds; ++kind) {
        const int x = (kind % kColumns) * 100 + 50, y = 24 + (kind / kColumns) * 100 + 39;
        bool any = false;
        for (int dx = -35; dx <= 35 && !any; ++dx)
            for (int dy = -33; dy <= 33 && !any; ++dy)
                any = (target.GetPixel(x + dx, y + dy) & 0xFFFFFF) != 0xF5F5F0;
        inked += any ? 1 : 0;
    }
    EXPECT_EQ(inked, kKinds);

    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "quickshapes.png").string();
    EXPECT_TRUE(target.GetBitmap()->Save(CString(path.c_str()))) << path;
}
