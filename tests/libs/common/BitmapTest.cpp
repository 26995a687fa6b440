// Bitmaps from "PNG" resources: their pixels with transparency, a missing or
// broken picture refused, and blending with opacity and in grey.
#include <Common/Bitmap.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

TEST(QCBitmap, LoadsPNGResourcesWithTheirTransparency)
{
    QCBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadPNGResource(ThisModule(), 200));
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(bitmap.GetPixel(1, 0) >> 24, 128u);
    EXPECT_EQ(bitmap.GetPixel(2, 1), 0xFF0000FFu);
    EXPECT_EQ(bitmap.GetPixel(3, 0), 0u);
    // A string id is no picture, nor is an id that is not there; broken bytes fail.
    EXPECT_FALSE(bitmap.LoadPNGResource(ThisModule(), 100));
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_FALSE(bitmap.LoadPNGResource(ThisModule(), 4242));
    const BYTE junk[] = { 0x89, 'P', 'N', 'G', 0, 1, 2 };
    EXPECT_FALSE(bitmap.LoadPNG(junk, sizeof junk));
    EXPECT_FALSE(bitmap.LoadPNG(nullptr, 0));
}

TEST(QCBitmap, BlendsWithOpacityAndInGrey)
{
    QCBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadPNGResource(ThisModule(), 200));
    // Rows of 4 x 2 pixels, all mid grey; the picture at (2, 0) loses its
    // right column past the edge.
    const auto fresh = [] { return std::vector<BYTE>(4 * 2 * 4, 100); };
    std::vector<BYTE> rows = fresh();
    bitmap.Blend(rows.data(), 4, 2, 16, 2, 0, 255, false);
    const auto pixel = [&](int x, int y) { return std::vector<BYTE>(&rows[y * 16 + x * 4], &rows[y * 16 + x * 4 + 3]); };
    EXPECT_EQ(pixel(2, 0), (std::vector<BYTE> { 0, 0, 255 }));     // opaque red (blue, green, red)
    EXPECT_EQ(pixel(3, 0), (std::vector<BYTE> { 50, 178, 50 }));   // green at half over grey
    EXPECT_EQ(pixel(1, 0), (std::vector<BYTE> { 100, 100, 100 })); // left of the picture
    EXPECT_EQ(pixel(3, 1), (std::vector<BYTE> { 0, 0, 0 }));
    rows = fresh();
    bitmap.Blend(rows.data(), 4, 2, 16, 0, 0, 128, false);
    EXPECT_EQ(pixel(0, 0), (std::vector<BYTE> { 50, 50, 178 }));
    EXPECT_EQ(pixel(2, 0), (std::vector<BYTE> { 100, 100, 100 }));  // clear stays clear
    rows = fresh();
    bitmap.Blend(rows.data(), 4, 2, 16, 0, 0, 255, true);
    EXPECT_EQ(pixel(0, 0), (std::vector<BYTE> { 77, 77, 77 }));
}

} // namespace
