// Mapping modes, window and viewport, world transforms.
#include "GdiTestUtil.h"

namespace {

// One window and viewport setup with a single point on both sides of it. The numbers divide
// exactly, so the device point also maps back to the logical one without rounding.
struct MapCase {
    POINT wndOrg;
    SIZE wndExt;
    POINT vpOrg;
    SIZE vpExt;
    POINT logical;
    POINT device;
};

TEST(Mapping, AnisotropicMapsLogicalToDevicePoints)
{
    // device = (logical - wndOrg) * vpExt / wndExt + vpOrg
    const MapCase cases[] = {
        {{0, 0}, {100, 100}, {0, 0}, {200, 50}, {10, 10}, {20, 5}},
        {{50, 20}, {10, 10}, {5, 7}, {10, 10}, {60, 30}, {15, 17}},
        {{0, 0}, {1000, 1000}, {0, 100}, {100, -100}, {500, 250}, {50, 75}},
        {{-10, 0}, {3, 7}, {0, 0}, {9, 21}, {0, 1}, {30, 3}},
        {{0, 0}, {4, 4}, {0, 0}, {-4, 4}, {3, 2}, {-3, 2}},
    };
    Surface s(1, 1);
    // The mode comes before the extents, because MM_TEXT ignores them.
    SetMapMode(s.dc(), MM_ANISOTROPIC);
    for (const MapCase &c : cases) {
        SetWindowOrgEx(s.dc(), c.wndOrg.x, c.wndOrg.y, nullptr);
        SetWindowExtEx(s.dc(), c.wndExt.cx, c.wndExt.cy, nullptr);
        SetViewportOrgEx(s.dc(), c.vpOrg.x, c.vpOrg.y, nullptr);
        SetViewportExtEx(s.dc(), c.vpExt.cx, c.vpExt.cy, nullptr);
        // Both conversions work in place on p, so the second starts from the first one's result.
        // Third case: y = 250 * -100 / 1000 + 100 = 75, and back to 250.
        POINT p = c.logical;
        ASSERT_TRUE(LPtoDP(s.dc(), &p, 1));
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
        ASSERT_TRUE(DPtoLP(s.dc(), &p, 1));
        EXPECT_EQ(p.x, c.logical.x);
        EXPECT_EQ(p.y, c.logical.y);
    }
}

TEST(Mapping, AnisotropicDrawingLandsOnTheMappedPixels)
{
    Surface s(40, 40);
    SetMapMode(s.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(s.dc(), 100, 100, nullptr);
    SetViewportExtEx(s.dc(), 20, 40, nullptr);
    SetViewportOrgEx(s.dc(), 10, 0, nullptr);
    RECT r{0, 0, 50, 50};  // device (10,0)-(20,20)
    FillRect(s.dc(), &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // The scale is 20/100 across and 40/100 down. FillRect leaves out the right and bottom edges,
    // so (19,19) is the last black pixel and column 20 and row 20 stay white.
    EXPECT_EQ(s.at(10, 0), 0u);
    EXPECT_EQ(s.at(19, 19), 0u);
    EXPECT_EQ(s.at(20, 19), 0x00FFFFFFu);
    EXPECT_EQ(s.at(9, 0), 0x00FFFFFFu);
    EXPECT_EQ(s.at(10, 20), 0x00FFFFFFu);
}

TEST(Mapping, ExtentsOnlyChangeInTheScalableModes)
{
    Surface s(1, 1);
    SIZE e;
    // In MM_TEXT the call reports success yet leaves the extent at 1. In a scalable mode a zero
    // extent is refused, as it would mean dividing by zero.
    EXPECT_TRUE(SetWindowExtEx(s.dc(), 5, 5, nullptr));
    GetWindowExtEx(s.dc(), &e);
    EXPECT_EQ(e.cx, 1);
    SetMapMode(s.dc(), MM_ANISOTROPIC);
    EXPECT_FALSE(SetWindowExtEx(s.dc(), 0, 5, nullptr));
}

TEST(Mapping, IsotropicKeepsOneScaleOnBothAxes)
{
    Surface s(1, 1);
    SetMapMode(s.dc(), MM_ISOTROPIC);
    SetWindowExtEx(s.dc(), 100, 100, nullptr);
    // The window extent goes in first because the viewport is adjusted against it. The requested
    // scales are 2 across and 0.5 down; the smaller one wins, so 200 shrinks to 50 while -50 keeps
    // its sign.
    SetViewportExtEx(s.dc(), 200, -50, nullptr);
    SIZE v;
    GetViewportExtEx(s.dc(), &v);
    EXPECT_EQ(v.cx, 50);
    EXPECT_EQ(v.cy, -50);
}

TEST(Mapping, FixedModesUseTheDeviceResolutionWithYUp)
{
    struct Case { int mode; POINT logical; POINT device; };
    // At 96 dpi: 254 tenths of a millimetre, 100 hundredths of an inch and 1440 twips are one inch.
    const Case cases[] = {
        {MM_LOMETRIC, {254, -254}, {96, 96}},
        {MM_HIMETRIC, {2540, -5080}, {96, 192}},
        {MM_LOENGLISH, {100, -50}, {96, 48}},
        {MM_HIENGLISH, {1000, 0}, {96, 0}},
        {MM_TWIPS, {1440, -720}, {96, 48}},
    };
    Surface s(1, 1);
    for (const Case &c : cases) {
        // Y grows upwards in these modes, so a negative logical y lands below the origin: -720
        // twips is half an inch, or device y 48.
        SetMapMode(s.dc(), c.mode);
        POINT p = c.logical;
        LPtoDP(s.dc(), &p, 1);
        EXPECT_EQ(p.x, c.device.x) << c.mode;
        EXPECT_EQ(p.y, c.device.y) << c.mode;
    }
}

TEST(Mapping, WorldTransformAppliesBeforeThePageTransform)
{
    Surface s(1, 1);
    XFORM scale{2, 0, 0, 2, 10, 0};
    EXPECT_FALSE(SetWorldTransform(s.dc(), &scale));  // compatible mode refuses it
    SetGraphicsMode(s.dc(), GM_ADVANCED);
    ASSERT_TRUE(SetWorldTransform(s.dc(), &scale));
    SetViewportOrgEx(s.dc(), 0, 5, nullptr);
    POINT p{3, 4};
    LPtoDP(s.dc(), &p, 1);
    // x = 2 * 3 + 10 and y = 2 * 4, with the viewport origin's 5 added last.
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 13);
    // A quarter turn multiplied in first turns the point before scaling it.
    XFORM turn{0, 1, -1, 0, 0, 0};
    ASSERT_TRUE(ModifyWorldTransform(s.dc(), &turn, MWT_LEFTMULTIPLY));
    p = POINT{3, 4};
    LPtoDP(s.dc(), &p, 1);
    // The turn takes (3,4) to (-4,3), then the scale and both offsets give (2,11). Multiplying on
    // the other side would turn the scaled point instead.
    EXPECT_EQ(p.x, 2 * -4 + 10);
    EXPECT_EQ(p.y, 2 * 3 + 5);
    EXPECT_FALSE(SetGraphicsMode(s.dc(), GM_COMPATIBLE));  // not while the transform is set
    ModifyWorldTransform(s.dc(), nullptr, MWT_IDENTITY);
    // The return value is the mode being replaced, which shows that the refused call above changed
    // nothing.
    EXPECT_EQ(SetGraphicsMode(s.dc(), GM_COMPATIBLE), GM_ADVANCED);
}

TEST(Mapping, SaveAndRestoreBringBackTheMapping)
{
    Surface s(1, 1);
    int level = SaveDC(s.dc());
    SetMapMode(s.dc(), MM_LOMETRIC);
    SetViewportOrgEx(s.dc(), 3, 3, nullptr);
    SaveDC(s.dc());
    SetMapMode(s.dc(), MM_TWIPS);
    // -1 undoes the latest save, while a positive number names an absolute level and drops that
    // level and the ones above it.
    ASSERT_TRUE(RestoreDC(s.dc(), -1));
    EXPECT_EQ(GetMapMode(s.dc()), MM_LOMETRIC);
    ASSERT_TRUE(RestoreDC(s.dc(), level));
    EXPECT_EQ(GetMapMode(s.dc()), MM_TEXT);
    POINT o;
    GetViewportOrgEx(s.dc(), &o);
    EXPECT_EQ(o.x, 0);
    EXPECT_FALSE(RestoreDC(s.dc(), 1));  // nothing saved any more
}

}  // namespace
