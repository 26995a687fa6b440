// Regions and the clip of a device context.
#include "GdiTestUtil.h"

namespace {

TEST(Region, CombinationsFollowTheirModes)
{
    // A combine mode with a point the result must hold, a point it must not, and the kind
    // CombineRgn has to return.
    struct Case { int mode; POINT in; POINT out; int kind; };
    // a = (0,0)-(10,10), b = (5,5)-(15,15)
    const Case cases[] = {
        {RGN_AND, {7, 7}, {2, 2}, SIMPLEREGION},
        {RGN_OR, {12, 12}, {12, 2}, COMPLEXREGION},
        {RGN_XOR, {2, 2}, {7, 7}, COMPLEXREGION},
        {RGN_DIFF, {2, 7}, {7, 7}, COMPLEXREGION},
        {RGN_COPY, {2, 2}, {12, 12}, SIMPLEREGION},
    };
    // The overlap is the single rectangle (5,5)-(10,10). OR, XOR and DIFF leave shapes that no one
    // rectangle can describe. The point (12, 2) lies in the bounding box of the union but in
    // neither square, and RGN_COPY ignores b, so (12, 12) stays outside.
    for (const Case &c : cases) {
        // CombineRgn needs an existing region to write into, so d starts out empty.
        HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
        EXPECT_TRUE(PtInRegion(d, c.in.x, c.in.y)) << c.mode;
        EXPECT_FALSE(PtInRegion(d, c.out.x, c.out.y)) << c.mode;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(d);
    }
}

TEST(Region, BoxesDataAndOffsets)
{
    HRGN r = CreateRectRgn(10, 20, 0, 0);  // corners in either order
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 20);
    // The region is now (5,-5)-(15,15).
    EXPECT_EQ(OffsetRgn(r, 5, -5), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(r, 5, -5));
    EXPECT_FALSE(PtInRegion(r, 15, 15));  // right and bottom edges are outside
    // Overlaps the region in the single pixel (14, 14), the last one inside it.
    RECT probe{14, 14, 20, 20};
    EXPECT_TRUE(RectInRegion(r, &probe));
    // With no buffer the call returns the size needed, here a header and one rectangle.
    DWORD size = GetRegionData(r, 0, nullptr);
    ASSERT_EQ(size, sizeof(RGNDATAHEADER) + sizeof(RECT));
    std::vector<BYTE> buf(size);
    auto *data = reinterpret_cast<RGNDATA *>(buf.data());
    ASSERT_EQ(GetRegionData(r, size, data), size);
    EXPECT_EQ(data->rdh.nCount, 1u);
    HRGN copy = ExtCreateRegion(nullptr, size, data);
    EXPECT_TRUE(EqualRgn(r, copy));
    // The buffer keeps its size, so the count no longer fits and no region may be made from it.
    data->rdh.nCount = 1000;  // more rectangles than the data holds
    EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
    DeleteObject(r);
    DeleteObject(copy);
}

TEST(Region, CurvedRegionsHoldTheirInsides)
{
    // The point (1, 1) is inside the bounding box but outside the curve: (19/20)² + (9/10)² is
    // about 1.7, more than 1.
    HRGN e = CreateEllipticRgn(0, 0, 40, 20);
    EXPECT_TRUE(PtInRegion(e, 20, 10));
    EXPECT_FALSE(PtInRegion(e, 1, 1));
    // Inside this triangle x + y stays below 40: 5 + 5 does, 35 + 35 does not.
    POINT tri[3] = {{0, 0}, {40, 0}, {0, 40}};
    HRGN p = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(p, 5, 5));
    EXPECT_FALSE(PtInRegion(p, 35, 35));
    // The last two arguments are the full width and height of the corner ellipse, so the corners
    // have a radius of 10. That cuts off (0, 0) but leaves (20, 1) on the straight part of the
    // edge.
    HRGN rr = CreateRoundRectRgn(0, 0, 40, 40, 20, 20);
    EXPECT_TRUE(PtInRegion(rr, 20, 1));
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    DeleteObject(e);
    DeleteObject(p);
    DeleteObject(rr);
}

TEST(Region, ClipBoxFollowsClipCalls)
{
    Surface s(100, 80);
    RECT box;
    EXPECT_EQ(GetClipBox(s.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(box.bottom, 80);
    IntersectClipRect(s.dc(), 10, 10, 60, 50);
    EXPECT_EQ(ExcludeClipRect(s.dc(), 20, 20, 30, 30), COMPLEXREGION);
    // The hole does not change the bounding box, which still runs from 10 to 60.
    GetClipBox(s.dc(), &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 60);
    EXPECT_FALSE(PtVisible(s.dc(), 25, 25));
    EXPECT_TRUE(PtVisible(s.dc(), 15, 15));
    // Only the clip limits this fill: (25, 25) in the hole and (70, 70) outside it both stay
    // white.
    PatBlt(s.dc(), 0, 0, 100, 80, BLACKNESS);
    EXPECT_EQ(s.at(25, 25), 0x00FFFFFFu);
    EXPECT_EQ(s.at(15, 15), 0u);
    EXPECT_EQ(s.at(70, 70), 0x00FFFFFFu);
    // In a scaled mapping the clip box comes back in logical units.
    SetMapMode(s.dc(), MM_ANISOTROPIC);
    // One logical unit now spans two pixels, so the device edges 10 and 60 read back as 5 and 30.
    SetWindowExtEx(s.dc(), 1, 1, nullptr);
    SetViewportExtEx(s.dc(), 2, 2, nullptr);
    GetClipBox(s.dc(), &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 30);
    // A null region removes the clip. Logical (12, 12) is device (24, 24), inside the former hole,
    // so it is visible only if the clip is really gone.
    SelectClipRgn(s.dc(), nullptr);
    EXPECT_TRUE(PtVisible(s.dc(), 12, 12));
}

TEST(Region, DrawnRegionsFillInvertAndFrame)
{
    Surface s(30, 30);
    HRGN r = CreateRectRgn(5, 5, 15, 15);
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    FillRgn(s.dc(), r, black);
    EXPECT_EQ(s.at(5, 5), 0u);
    EXPECT_EQ(s.at(15, 15), 0x00FFFFFFu);
    // Inverts the black left by FillRgn, and the top byte flips as well, hence 0xFFFFFFFF and not
    // plain white.
    InvertRgn(s.dc(), r);
    EXPECT_EQ(s.at(10, 10), 0xFFFFFFFFu);
    s.Fill(0x00FFFFFF);
    // The frame lies inside the region, two pixels wide: columns 5 and 6 are painted at the left
    // and the middle is untouched.
    FrameRgn(s.dc(), r, black, 2, 2);
    EXPECT_EQ(s.at(6, 10), 0u);
    EXPECT_EQ(s.at(10, 10), 0x00FFFFFFu);
    DeleteObject(r);
}

}  // namespace
