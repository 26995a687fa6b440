// Windows' pixels as DCs share them: a resize keeps what lay inside every
// size asked for and whitens the rest, made once when the pixels are next
// needed; a DC kept across resizes draws at the size the surface has then.
#include "vngdi.h"
#include "vngdi_backend.h"
#include "vngdi_surface.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr QRgb kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF, kBlue = 0xFF0000FF;

// The surface's pixel, or 0 outside it.
QRgb At(VnGdi::WindowSurface &surface, int x, int y)
{
    std::lock_guard<std::recursive_mutex> lock(surface.Mutex());
    const QImage &image = surface.Image();
    return image.rect().contains(x, y) ? image.pixel(x, y) : 0;
}

void Fill(HDC dc, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, 5000, 5000};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

TEST(WindowSurface, ResizesKeepWhatLayInsideEverySizeAndWhitenTheRest)
{
    struct Probe { int x, y; QRgb expected; };
    struct Case {
        const char *what;
        std::vector<QSize> sizes;  // asked for one after another without a look between
        QSize final;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases{
        {"grown", {{150, 100}}, {150, 100}, {{10, 10, kRed}, {99, 79, kRed}, {120, 10, kWhite}, {10, 90, kWhite}, {149, 99, kWhite}}},
        {"shrunk, then grown back", {{50, 40}, {100, 80}}, {100, 80},
         {{49, 39, kRed}, {60, 10, kWhite}, {10, 50, kWhite}, {99, 79, kWhite}}},
        {"narrower only", {{60, 80}}, {60, 80}, {{59, 79, kRed}, {0, 0, kRed}}},
        {"grown in steps", {{110, 90}, {130, 100}, {160, 120}}, {160, 120},
         {{99, 79, kRed}, {100, 79, kWhite}, {99, 80, kWhite}, {159, 119, kWhite}}},
        {"to nothing and back", {{0, 0}, {100, 80}}, {100, 80}, {{0, 0, kWhite}, {99, 79, kWhite}}},
        {"negative sizes are nothing", {{-5, 40}, {100, 80}}, {100, 80}, {{10, 10, kWhite}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto surface = std::make_shared<VnGdi::WindowSurface>();
        {
            std::lock_guard<std::recursive_mutex> lock(surface->Mutex());
            surface->Resize({100, 80});
        }
        HDC dc = VnGdi::CreateSurfaceDC(surface, nullptr);
        ASSERT_NE(dc, nullptr);
        Fill(dc, RGB(255, 0, 0));
        {
            std::lock_guard<std::recursive_mutex> lock(surface->Mutex());
            for (const QSize &size : c.sizes)
                surface->Resize(size);
            EXPECT_EQ(surface->Image().size(), c.final);
        }
        for (const Probe &p : c.probes)
            EXPECT_EQ(At(*surface, p.x, p.y), p.expected) << p.x << "," << p.y;
        DeleteDC(dc);
    }
}

TEST(WindowSurface, AKeptDcDrawsAtTheSizeTheSurfaceHasNow)
{
    auto surface = std::make_shared<VnGdi::WindowSurface>();
    // Made while the window has no area: it draws nowhere and says so safely.
    HDC dc = VnGdi::CreateSurfaceDC(surface, nullptr);
    ASSERT_NE(dc, nullptr);
    Fill(dc, RGB(0, 0, 255));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 50, 50);
    TextOutW(dc, 0, 0, L"x", 1);
    BitBlt(dc, 0, 0, 10, 10, dc, 2, 2, SRCCOPY);
    {
        std::lock_guard<std::recursive_mutex> lock(surface->Mutex());
        EXPECT_TRUE(surface->Image().isNull());
        surface->Resize({40, 30});
    }
    Fill(dc, RGB(0, 0, 255));
    EXPECT_EQ(At(*surface, 39, 29), kBlue);
    const uchar *before = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(surface->Mutex());
        before = surface->Image().constBits();
        surface->Resize({40, 30});  // the same size: the same pixels
        EXPECT_EQ(surface->Image().constBits(), before);
        surface->Resize({200, 150});
    }
    Fill(dc, RGB(255, 0, 0));
    EXPECT_EQ(At(*surface, 199, 149), kRed);
    RECT box{};
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 200);
    EXPECT_EQ(box.bottom, 150);
    {
        std::lock_guard<std::recursive_mutex> lock(surface->Mutex());
        surface->Resize({20, 10});
    }
    Fill(dc, RGB(0, 0, 255));
    EXPECT_EQ(At(*surface, 19, 9), kBlue);
    EXPECT_EQ(GetPixel(dc, 25, 5), CLR_INVALID);
    // The surface lives as long as a DC over it.
    std::weak_ptr<VnGdi::WindowSurface> watch = surface;
    surface.reset();
    Fill(dc, RGB(0, 255, 0));
    EXPECT_FALSE(watch.expired());
    DeleteDC(dc);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
