// The base bitmap's derived addresses, row steps, clearing and archive part,
// over a bitmap kept in plain memory.
#include <Kernel/BaseBitmap.h>
#include <Kernel/ProcessorFeatures.h>
#include <Kernel/Ptr.h>

#include <afx.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps a bitmap's pixels in a byte vector so that the arithmetic the base class builds on a few
// overridden accessors can be compared with known offsets in memory. Create records size, depth,
// colour order and origin and zero-fills the rows; the base class then works out row steps, pixel
// addresses, formats and clearing from those values. Create has to come first, since a bitmap
// without it reports zero sizes and null pixels. The last test forces the process-wide SSE answer
// and afterwards gives it back to detection.
class CMemoryBitmap : public Kernel::CBaseBitmap
{
public:
    bool Create(LONG width, LONG height, LONG bits, Kernel::ColourOrder order, Kernel::BitmapOrigin origin) override
    {
        m_width = width;
        m_height = height;
        m_bits = bits;
        m_colourOrder = order;
        m_origin = origin;
        // Rows are rounded up to a multiple of four bytes: 321 pixels of 24 bits need 963 bytes,
        // so the row is 964 and the padding 1.
        LONG row = (width * bits / 8 + 3) & ~3;
        m_padding = row - width * bits / 8;
        m_pixels.assign(size_t(row) * size_t(height), 0);
        m_clip = CRect(0, 0, width, height);
        return true;
    }
    LONG Width() const override { return m_width; }
    LONG Height() const override { return m_height; }
    LONG GetBitsPerPixel() const override { return m_bits; }
    LONG GetScanlinePadding() const override { return m_padding; }
    using CBaseBitmap::GetBits;
    // An empty vector's data() need not be null, so emptiness is tested here; the test of a bitmap
    // without Create relies on the null.
    const BYTE* GetBits() const override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    BYTE* GetBits() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    CRect GetClipRect() const override { return m_clip; }
    CRect SetClipRect(const CRect& rect) override
    {
        // The old rectangle goes back to the caller, who can restore it later.
        CRect old = m_clip;
        m_clip = rect;
        return old;
    }
    Kernel::CBaseBitmap* Clone() const override { return new CMemoryBitmap(*this); }

    std::vector<BYTE> m_pixels;

private:
    LONG m_width { 0 }, m_height { 0 }, m_bits { 0 }, m_padding { 0 };
    CRect m_clip;
};

} // namespace

TEST(BaseBitmap, RowsAndPixelAddressesFollowTheOrigin)
{
    CMemoryBitmap bitmap;
    bitmap.Create(321, 10, 24, Kernel::ColourOrder_BGR, Kernel::Origin_BottomUp);
    EXPECT_EQ(bitmap.GetBytesPerScanline(), 964);
    EXPECT_EQ(bitmap.GetBytesPerPixel(), 3);
    // A bottom-up picture is walked downwards by stepping back through memory, hence the negative
    // step.
    EXPECT_EQ(bitmap.GetRowByteInc(), -964);
    EXPECT_TRUE(bitmap.IsBottomUp());
    // The top row of the picture is the last in memory.
    EXPECT_EQ(bitmap.GetBits(CPoint(0, 0)), bitmap.GetBits() + 9 * 964);
    EXPECT_EQ(bitmap.GetBits(CPoint(2, 9)), bitmap.GetBits() + 6);

    CMemoryBitmap topDown;
    topDown.Create(100, 10, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown);
    EXPECT_EQ(topDown.GetRowByteInc(), 400);
    // Two rows of 400 bytes and one pixel of 4 make 804.
    EXPECT_EQ(topDown.GetBits(CPoint(1, 2)), topDown.GetBits() + 804);
    topDown.SetClipRect(CRect(3, 4, 10, 10));
    EXPECT_EQ(topDown.GetClipBits(), topDown.GetBits() + 4 * 400 + 12);

    CMemoryBitmap none;
    EXPECT_EQ(none.GetBytesPerScanline(), 0);
    EXPECT_EQ(none.GetBits(CPoint(0, 0)), nullptr);
}

TEST(BaseBitmap, FormatsFromTheDepth)
{
    struct Case {
        LONG bits;
        Kernel::PixelFormat format;
    };
    for (const Case& c : { Case { 8, Kernel::PixelFormat_8 }, Case { 24, Kernel::PixelFormat_24 },
                           Case { 32, Kernel::PixelFormat_32 }, Case { 16, Kernel::PixelFormat_Unknown } }) {
        CMemoryBitmap bitmap;
        bitmap.Create(4, 4, c.bits, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown);
        EXPECT_EQ(bitmap.GetPixelFormat(), c.format) << c.bits;
        EXPECT_FALSE(bitmap.HasAlphaChannel());
    }
    EXPECT_EQ(Kernel::BitsPerPixelOf(Kernel::PixelFormat_32PartAlpha), 32);
    EXPECT_EQ(Kernel::BitsPerPixelOf(Kernel::PixelFormat_DVFrame), -1);
}

TEST(BaseBitmap, ClearFillsTheClipRectangleByDepth)
{
    CMemoryBitmap colour;
    colour.Create(3, 2, 24, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown);
    colour.SetClipRect(CRect(1, 0, 3, 2));
    CRect lower(0, 1, 3, 2);
    // Only the overlap of the clip rectangle (x from 1) and the passed one (row 1) is filled. A
    // row is 9 bytes of pixels and 3 of padding, so filling starts at byte 12 + 3 = 15 and the
    // padding keeps its zeros.
    colour.Clear(RGB(0x11, 0x22, 0x33), &lower);
    // Row 0 untouched, row 1 from x = 1: red, green, blue in that order.
    std::vector<BYTE> expected = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0, 0, 0 };
    EXPECT_EQ(colour.m_pixels, expected);

    CMemoryBitmap alpha;
    alpha.Create(1, 1, 32, Kernel::ColourOrder_BGR, Kernel::Origin_BottomUp);
    // At this depth the byte in bits 16 to 23 is expected first in memory and the top byte last,
    // whereas the 24-bit case above starts with the lowest byte of its COLORREF.
    alpha.Clear(0x80112233);
    EXPECT_EQ(alpha.m_pixels, (std::vector<BYTE> { 0x11, 0x22, 0x33, 0x80 }));
}

TEST(BaseBitmap, ArchivePartAndReferenceCount)
{
    CMemFile file;
    {
        CMemoryBitmap bitmap;
        bitmap.Create(2, 2, 8, Kernel::ColourOrder_RGB, Kernel::Origin_BottomUp);
        // The archive sits in a block of its own because its destructor flushes the buffer; the
        // length checked below would otherwise miss buffered bytes.
        CArchive ar(&file, CArchive::store);
        bitmap.Serialize(ar);
    }
    EXPECT_EQ(file.GetLength(), 12u);
    file.SeekToBegin();
    // Create is not called on this one, so its colour order and origin can only come from the
    // archive.
    Kernel::CPtr<CMemoryBitmap> loaded(new CMemoryBitmap);
    {
        CArchive ar(&file, CArchive::load);
        loaded->Serialize(ar);
    }
    EXPECT_EQ(loaded->GetColourOrder(), Kernel::ColourOrder_RGB);
    EXPECT_EQ(loaded->GetBitmapOrigin(), Kernel::Origin_BottomUp);
    Kernel::CPtr<Kernel::CBaseBitmap> shared(loaded);
    EXPECT_EQ(loaded->GetRefCount(), 2);
    EXPECT_TRUE(loaded->IsKindOf(Kernel::CBaseBitmap::GetThisClass()));
}

TEST(ProcessorFeatures, SSEAnswerCanBeForcedForTests)
{
    Kernel::OverrideSSEAvailable(false);
    EXPECT_FALSE(Kernel::IsSSEAvailable());
    Kernel::OverrideSSEAvailable(true);
    EXPECT_TRUE(Kernel::IsSSEAvailable());
    // The override outlives the test, so nullopt hands the answer back to detection; SSE belongs
    // to the x86-64 baseline, which makes true certain there.
    Kernel::OverrideSSEAvailable(std::nullopt);
#if defined(__x86_64__)
    EXPECT_TRUE(Kernel::IsSSEAvailable());
#endif
}
