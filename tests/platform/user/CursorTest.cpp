// Cursors from their resource bytes.
#include "UserTestSupport.h"
#include <user/Cursor.h>
#include <gtest/gtest.h>

namespace {

void Put16(std::vector<BYTE> &b, unsigned v)
{
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}

void Put32(std::vector<BYTE> &b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A RT_CURSOR resource: hot spot, header, palette, colour rows and mask
// rows (bottom-up, each padded to four bytes).
std::vector<BYTE> CursorBytes(int bitCount)
{
    std::vector<BYTE> b;
    Put16(b, 2);   // hot spot x
    Put16(b, 1);   // hot spot y
    Put32(b, 40);
    Put32(b, 4);   // width
    Put32(b, 4);   // height, doubled for the mask
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bitCount));
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    if (bitCount == 1) {
        Put32(b, 0x00000000);  // black
        Put32(b, 0x00FFFFFF);  // white
        // Bottom row: white, black, white, black; top row all white.
        Put32(b, 0x000000A0);
        Put32(b, 0x000000F0);
    } else {
        // 24-bit rows: bottom row red pixels, top row blue, then row padding.
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 4; ++x) {
                b.push_back(row == 0 ? 0 : 255);
                b.push_back(0);
                b.push_back(row == 0 ? 255 : 0);
            }
        }
    }
    // Mask: the left half of the bottom row shows through.
    Put32(b, 0x000000C0);
    Put32(b, 0x00000000);
    return b;
}

TEST(CursorTest, CursorsAreReadFromTheirResourceBytes)
{
    struct Case {
        int bitCount;
        QRgb topLeft;
        QRgb bottomRight;
    };
    for (const Case &c : { Case { 1, qRgb(255, 255, 255), qRgb(0, 0, 0) }, Case { 24, qRgb(0, 0, 255), qRgb(255, 0, 0) } }) {
        std::vector<BYTE> bytes = CursorBytes(c.bitCount);
        HCURSOR cursor = CreateIconFromResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), FALSE, 0x00030000, 0, 0, 0);
        ASSERT_TRUE(cursor) << c.bitCount;
        POINT hot {};
        const QImage image = vn::user::ImageOf(cursor, &hot);
        ASSERT_EQ(image.size(), QSize(4, 2));
        EXPECT_EQ(hot.x, 2);
        EXPECT_EQ(hot.y, 1);
        EXPECT_EQ(image.pixel(0, 0), c.topLeft) << c.bitCount;
        EXPECT_EQ(image.pixel(3, 1), c.bottomRight) << c.bitCount;
        EXPECT_EQ(qAlpha(image.pixel(0, 1)), 0);  // masked out
        EXPECT_EQ(qAlpha(image.pixel(2, 1)), 255);
        // Every truncation is refused.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_EQ(CreateIconFromResourceEx(bytes.data(), static_cast<DWORD>(cut), FALSE, 0x00030000, 0, 0, 0), nullptr);
    }
    EXPECT_TRUE(LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
}

TEST(CursorTest, DirectoryLookupPicksTheEntryClosestInSize)
{
    std::vector<BYTE> dir;
    Put16(dir, 0);
    Put16(dir, 2);  // cursors
    Put16(dir, 2);
    for (auto [size, id] : { std::pair { 16, 7 }, std::pair { 32, 9 } }) {
        Put16(dir, static_cast<unsigned>(size));
        Put16(dir, static_cast<unsigned>(size * 2));
        Put16(dir, 1);
        Put16(dir, 1);
        Put32(dir, 100);
        Put16(dir, static_cast<unsigned>(id));
    }
    EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data(), FALSE, 32, 32, 0), 9);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data(), FALSE, 16, 16, 0), 7);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data(), TRUE, 16, 16, 0), 0);  // not an icon directory
}

} // namespace
