/*
 * Checks how bitmaps are created, copied and allocated. Tables of sizes and formats pin down row
 * padding, byte counts and which requests are refused. Further tests follow a bitmap's memory: it
 * can sit on an existing block, and its clones and fresh siblings then come from that block's
 * allocator. The last test covers an allocator that can override the requested size and restrict
 * origin and depth. Failed creations are checked as closely as successful ones, since they must
 * leave no pixels and must not disturb the caller's holder.
 */
#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/memory/HistoryAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace QuarnAV;
using Kernel::PixelFormat;

TEST(EngineBitmap, CreateExRowsPaddingAndDVSizes)
{
    struct Case
    {
        LONG width, height, format;
        bool topDown, created;
        // Rows are padded to a multiple of 4 bytes: 321 pixels of 24 bits take 963 + 1 = 964
        // bytes, and ten rows 9640. DV frames have no rows, so their depth and padding are -1 and
        // their size is fixed by the height.
        LONG bits, padding, rowBytes;
        DWORD bytes;
    } cases[] = {
        { 321, 10, 1, false, true, 24, 1, 964, 9640 },
        { 321, 10, 1, true, true, 24, 1, 964, 9640 },
        { 5, 4, 1, false, true, 24, 1, 16, 64 },
        { 7, 3, 0, false, true, 8, 1, 8, 24 },
        { 100, 10, 3, false, true, 32, 0, 400, 4000 },
        { 0, 0, 2, false, true, 32, 0, 0, 0 },
        { 720, 576, 8, false, true, -1, -1, 0, 144000 },
        { 720, 480, 8, false, true, -1, -1, 0, 120000 },
        { 720, 500, 8, false, false, -1, -1, 0, 0 },
        { 704, 576, 8, false, false, -1, -1, 0, 0 },
        { -1, 10, 1, false, false, -1, -1, 0, 0 },
        { 10, -1, 1, false, false, -1, -1, 0, 0 },
        { 10, 10, 9, false, false, -1, -1, 0, 0 },
        { 0x7FFFFFFF, 0x7FFFFFFF, 3, false, false, -1, -1, 0, 0 },
    };
    for (const Case& c : cases) {
        CBitmap bitmap;
        ASSERT_EQ(bitmap.CreateEx(c.width, c.height, PixelFormat(c.format), true, c.topDown), c.created) << c.width;
        if (!c.created) {
            EXPECT_EQ(bitmap.GetBits(), nullptr);
            // The getters below describe an image, so a refused creation is checked for missing
            // pixels and nothing more.
            continue;
        }
        EXPECT_EQ(bitmap.GetBitsPerPixel(), c.bits) << c.width;
        EXPECT_EQ(bitmap.GetScanlinePadding(), c.padding) << c.width;
        EXPECT_EQ(bitmap.GetByteCount(), c.bytes) << c.width;
        EXPECT_EQ(bitmap.GetClipRect(), CRect(0, 0, c.width, c.height));
        if (c.format != Kernel::PixelFormat_DVFrame) {
            EXPECT_EQ(bitmap.GetBytesPerScanline(), c.rowBytes) << c.width;
            // The step from one image row to the next is negative for bottom-up bitmaps, because
            // the top row is stored last.
            EXPECT_EQ(bitmap.GetRowByteInc(), c.topDown ? c.rowBytes : -c.rowBytes) << c.width;
            EXPECT_EQ(bitmap.IsBottomUp(), !c.topDown);
            // The static helpers have to agree with what the created bitmap reports.
            EXPECT_EQ(CBitmap::GetRequiredBufferSize(c.width, c.height, c.bits), LONGLONG(c.bytes));
            EXPECT_EQ(CBitmap::GetRequiredPadding(c.width, c.bits), c.padding);
        }
    }
}

TEST(EngineBitmap, CreateMapsDepthsToFormats)
{
    struct Case
    {
        LONG bits;
        bool created;
        LONG format;
    } cases[] = { { 8, true, 0 }, { 24, true, 1 }, { 32, true, 3 }, { 16, false, -1 }, { 1, false, -1 } };
    for (const Case& c : cases) {
        CBitmap bitmap;
        EXPECT_EQ(bitmap.Create(4, 4, c.bits, Kernel::ColourOrder_RGB, Kernel::Origin_TopDown), c.created) << c.bits;
        EXPECT_EQ(LONG(bitmap.GetPixelFormat()), c.format) << c.bits;
        if (c.created) {
            EXPECT_TRUE(bitmap.IsTopDown());
            // RGB was requested, but the created bitmap reports BGR.
            EXPECT_EQ(bitmap.GetColourOrder(), Kernel::ColourOrder_BGR);
            EXPECT_EQ(bitmap.GetBits()[0], 0) << "Create clears the pixels";
        }
    }
    CBitmap alpha;
    alpha.Create(2, 2, 32, Kernel::ColourOrder_BGR, Kernel::Origin_BottomUp);
    EXPECT_TRUE(alpha.HasAlphaChannel());
    EXPECT_TRUE(alpha.IsBottomUp());
}

TEST(EngineBitmap, ExistingBlocksCloneAndFresh)
{
    // Being declared first, it is destroyed last, after the block and the bitmaps that use it.
    CHistoryAllocator own(1 << 20);
    CMemBlockPtr block;
    // 100 bytes hold the 5 x 4 image (16 * 4 = 64) but not the 10 x 4 one (32 * 4 = 128).
    ASSERT_TRUE(own.AllocBlock(block, 100, true));
    std::memset(block->GetData(), 0x5A, 100);

    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    EXPECT_FALSE(bitmap->CreateEx(10, 4, Kernel::PixelFormat_24, false, false, block)) << "the block is too small";
    ASSERT_TRUE(bitmap->CreateEx(5, 4, Kernel::PixelFormat_24, false, false, block));
    // The bitmap takes over the allocator of the block it was given.
    EXPECT_EQ(bitmap->GetAlloc(), &own);
    EXPECT_EQ(bitmap->GetPixelBlock(), block.Get());
    // One reference is held here and one by the bitmap. A third would mean that the refused
    // creation above had kept the block.
    EXPECT_EQ(block->GetCount(), 2);

    Kernel::CPtr<CBitmap> clone(static_cast<CBitmap*>(bitmap->Clone()));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetByteCount(), 64u) << "only the image size is copied";
    EXPECT_EQ(clone->GetAlloc(), &own);
    EXPECT_EQ(std::memcmp(clone->GetBits(), bitmap->GetBits(), 64), 0);
    // Equal contents at a different address: the clone has its own buffer.
    EXPECT_NE(clone->GetBits(), bitmap->GetBits());
    EXPECT_TRUE(clone->IsBottomUp());

    // Fresh takes over format, origin and allocator but not the size or the pixels.
    Kernel::CPtr<CBitmap> fresh(bitmap->Fresh(CSize(320, 240), true));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Width(), 320);
    EXPECT_EQ(fresh->GetPixelFormat(), Kernel::PixelFormat_24);
    EXPECT_TRUE(fresh->IsBottomUp());
    EXPECT_EQ(fresh->GetBits()[0], 0);
    EXPECT_EQ(fresh->GetAlloc(), &own);

    CBitmap empty;
    Kernel::CPtr<CBitmap> none(empty.Fresh(CSize(8, 8), true));
    // With no format to take over, the result is an object without pixels and not a null pointer.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetBits(), nullptr);

    // The copy constructor takes everything but the pixels.
    CBitmap copy(*bitmap);
    EXPECT_EQ(copy.Width(), 5);
    EXPECT_EQ(copy.GetBits(), nullptr);
}

TEST(BitmapAllocator, ForcedFormats)
{
    CBitmapAllocator allocator;
    // Requests may be smaller than the forced size and then grow to it: 320 x 240 comes out as 720
    // x 576. A request larger in either direction, of another depth or with the opposite origin is
    // refused. OriginType_Any is accepted and yields a bottom-up bitmap.
    allocator.ForceFormat(CSize(720, 576), OriginType_TopDown, 32);
    struct Case
    {
        LONG width, height, format;
        OriginType origin;
        bool created;
        bool topDown;
    } cases[] = {
        { 320, 240, 3, OriginType_TopDown, true, true },
        { 320, 240, 3, OriginType_Any, true, false },
        { 320, 240, 3, OriginType_BottomUp, false, false },
        { 800, 600, 3, OriginType_TopDown, false, false },
        { 720, 600, 3, OriginType_TopDown, false, false },
        { 320, 240, 1, OriginType_TopDown, false, false },
        { 720, 576, 6, OriginType_TopDown, true, true },
    };
    for (const Case& c : cases) {
        CBitmapPtr holder;
        EXPECT_EQ(allocator.CreateForcedBitmap(holder, c.width, c.height, PixelFormat(c.format), false, c.origin),
                  c.created)
            << c.width << " " << c.format << " " << c.origin;
        if (!c.created) {
            EXPECT_FALSE(holder);
            continue;
        }
        EXPECT_EQ(holder->Width(), 720);
        EXPECT_EQ(holder->Height(), 576);
        EXPECT_EQ(holder->IsTopDown(), c.topDown);
        // The holder is the sole owner, so creation leaves no extra reference behind.
        EXPECT_EQ(holder->GetRefCount(), 1);
    }

    CBitmapAllocator free;
    CBitmapPtr plain;
    ASSERT_TRUE(free.CreateBitmap(plain, 33, 7, Kernel::PixelFormat_8, true, OriginType_Any));
    EXPECT_EQ(plain->Width(), 33);
    EXPECT_TRUE(plain->IsBottomUp());
    // A second reference keeps the first bitmap alive, so the pointer comparison after the failed
    // call is meaningful.
    CBitmapPtr kept = plain;
    EXPECT_FALSE(free.CreateBitmap(plain, 720, 500, Kernel::PixelFormat_DVFrame, false, OriginType_Any));
    EXPECT_EQ(plain.Get(), kept.Get()) << "a failed creation leaves the holder alone";

    // Only a width forced: the height and depth stay free.
    free.ForceFormat(CSize(640, -1), OriginType_Any, -1);
    // A value of -1 leaves that property unforced: the width grows from 320 to 640 while the
    // height of 1000 passes through.
    ASSERT_TRUE(free.CreateForcedBitmap(plain, 320, 1000, Kernel::PixelFormat_24, false, OriginType_BottomUp));
    EXPECT_EQ(plain->Width(), 640);
    EXPECT_EQ(plain->Height(), 1000);
}
