// The quadrilateral scanner: which pixels it covers and what they get.
#include <Raster/ScanQuad.h>

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Reads the pixel as one whole DWORD, which fits the 32-bit bitmaps used here. The checks below
// find channel 0 in bits 16 to 23, channel 1 in bits 8 to 15 and channel 2 in the lowest byte.
DWORD Raw(const Kernel::CBaseBitmap& bitmap, int x, int y)
{
    return *reinterpret_cast<const DWORD*>(bitmap.GetBits(CPoint(x, y)));
}

CPolyScan_Vertex Vertex(double x, double y, double c0, double c1 = 0, double c2 = 0)
{
    CPolyScan_Vertex v;
    v.x = x, v.y = y;
    v.channel[0] = c0, v.channel[1] = c1, v.channel[2] = c2;
    return v;
}

// Vertices are appended with no check on the array's size, so callers must keep the list short;
// the tests here pass four.
void Scan(QuarnGDI::CLtBitmap& bitmap, std::initializer_list<CPolyScan_Vertex> vertices, DWORD options = CScanQuad::ColourOptions)
{
    CScanQuad quad(&bitmap);
    quad.m_options = options;
    for (const CPolyScan_Vertex& v : vertices)
        quad.m_vertices[quad.m_count++] = v;
    quad.PolyScan();
}

TEST(ScanQuad, CornersCarryTheirValuesInEitherTurningSense)
{
    // Channel 0 grows with x, channel 1 with y, and channel 2 with a product of both. The product
    // shows true bilinear blending: the centre should get 12.5, where two triangles would give 0
    // or 25 depending on the diagonal.
    const CPolyScan_Vertex a = Vertex(0, 0, 0, 0, 0), b = Vertex(100, 0, 200, 0, 0), c = Vertex(100, 100, 200, 100, 0),
                           d = Vertex(0, 100, 0, 100, 50);
    QuarnGDI::CLtBitmap clockwise(100, 100, 32), anticlockwise(100, 100, 32);
    Scan(clockwise, { a, b, c, d });
    Scan(anticlockwise, { c, b, a, d });
    for (auto [x, y] : { std::pair { 0, 0 }, { 99, 0 }, { 99, 99 }, { 0, 99 }, { 40, 70 } }) {
        EXPECT_EQ(Raw(clockwise, x, y), Raw(anticlockwise, x, y)) << x << "," << y;
        // Pixels are sampled at their centres: x = 40 gives s = 0.405, so channel 0 is 81.
        const double s = (x + 0.5) / 100, t = (y + 0.5) / 100;
        const DWORD raw = Raw(clockwise, x, y);
        EXPECT_EQ(int(raw >> 16 & 0xFF), int(std::floor(200 * s + 0.5))) << x << "," << y;
        EXPECT_EQ(int(raw >> 8 & 0xFF), int(std::floor(100 * t + 0.5))) << x << "," << y;
        EXPECT_EQ(int(raw & 0xFF), int(std::floor(50 * (1 - s) * t + 0.5))) << x << "," << y;
        EXPECT_EQ(raw >> 24, 0xFFu);
    }
}

TEST(ScanQuad, OnlyCoveredPixelsInsideTheClipAreWritten)
{
    QuarnGDI::CLtBitmap bitmap(20, 20, 32);
    bitmap.SetClipRect(CRect(0, 0, 20, 10));
    // A diamond centred on (10, 10).
    Scan(bitmap, { Vertex(10, 2, 255), Vertex(18, 10, 255), Vertex(10, 18, 255), Vertex(2, 10, 255) });
    // The centre (9.5, 5.5) lies 0.5 + 4.5 = 5 from the middle, within the diamond's reach of 8.
    EXPECT_EQ(Raw(bitmap, 9, 5) >> 16 & 0xFF, 255u);
    EXPECT_EQ(Raw(bitmap, 2, 2), 0u);   // outside the diamond
    EXPECT_EQ(Raw(bitmap, 9, 12), 0u);  // below the clip
}

TEST(ScanQuad, ValuesAreHeldOrWrappedAsAsked)
{
    // A value of 300 does not fit a byte: it is held at 255 or wraps to 300 - 256 = 44.
    for (auto [options, expected] : { std::pair { CScanQuad::ColourOptions, 255u }, { CScanQuad::WriteChannel0, 44u } }) {
        QuarnGDI::CLtBitmap bitmap(4, 4, 32);
        Scan(bitmap, { Vertex(0, 0, 300), Vertex(4, 0, 300), Vertex(4, 4, 300), Vertex(0, 4, 300) }, options);
        EXPECT_EQ(Raw(bitmap, 1, 1) >> 16 & 0xFF, expected);
    }
}

TEST(ScanQuad, VisibilityOfDegenerateAndDistantQuads)
{
    QuarnGDI::CLtBitmap bitmap(10, 10, 32);
    CScanQuad quad(&bitmap);
    quad.m_count = 4;
    const double distant[4][2] = { { 50, 50 }, { 60, 50 }, { 60, 60 }, { 50, 60 } };
    for (int i = 0; i < 4; ++i)
        quad.m_vertices[i] = Vertex(distant[i][0], distant[i][1], 1);
    EXPECT_FALSE(quad.IsVisible());
    quad.m_vertices[0].x = 5;
    quad.m_vertices[0].y = 5;
    EXPECT_TRUE(quad.IsVisible());
    // One unreadable coordinate hides the quadrilateral, although corner 0 still lies inside the
    // bitmap.
    quad.m_vertices[2].x = std::nan("");
    EXPECT_FALSE(quad.IsVisible());
    // A quadrilateral folded onto a line covers nothing.
    Scan(bitmap, { Vertex(0, 0, 9), Vertex(5, 5, 9), Vertex(10, 10, 9), Vertex(5, 5, 9) });
    EXPECT_EQ(Raw(bitmap, 3, 6), 0u);
}

} // namespace
