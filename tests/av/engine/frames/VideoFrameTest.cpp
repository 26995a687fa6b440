/*
 * Checks how a video frame passes on its picture and its descriptive values when it is shared,
 * cloned or made fresh, what a new frame starts with, and what painting returns when there are no
 * picture rows. A helper builds a frame whose values differ from the defaults, so a value that was
 * not copied shows up in a comparison.
 */
#include "engine/frames/VideoFrame.h"

#include <Q2DLtGeneral.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace QuarnAV;

namespace {

// The valid, logical and high-resolution rectangles are all different, so mixing one up with
// another fails a test.
Kernel::CPtr<CVideoFrame> FrameWithPicture(LONG width, LONG height, Kernel::PixelFormat format)
{
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(width, height, format, false, true);
    // A picture of no height may have no bits to fill; the guard lets the helper serve the
    // empty-picture test too.
    if (bitmap->GetBits())
        for (DWORD i = 0; i < bitmap->GetByteCount(); ++i)
            bitmap->GetBits()[i] = BYTE(i * 7);
    frame->SetBitmap(bitmap);
    frame->SetValidRect(CRect(0, 0, width, height));
    frame->SetLogicalRect(CRect(10, 20, 10 + width, 20 + height));
    frame->SetHighResRect(CRect(0, 0, 2 * width, 2 * height));
    // A new frame has 1.0 here and field values (1, 2, 2, 0), so neither this ratio nor the next
    // line's values can pass by accident.
    frame->SetPixelAspectRatio(1.5);
    frame->SetFieldInfo(CFieldInfo(0, 1, 3, 4));
    return frame;
}

} // namespace

TEST(VideoFrame, NewFramesAreEmpty)
{
    CVideoFrame frame;
    EXPECT_EQ(frame.GetValidRect(), CRect(0, 0, 0, 0));
    EXPECT_EQ(frame.GetBitmap(), nullptr);
    EXPECT_EQ(frame.GetFieldInfo(), CFieldInfo(1, 2, 2, 0));
    EXPECT_EQ(frame.GetPixelAspectRatio(), 1.0);
    EXPECT_EQ(frame.GetDataSize(), 0);
    EXPECT_EQ(frame.GetRefCount(), 0);
    EXPECT_EQ(frame.GetContextCount(), 0);
}

TEST(VideoFrame, ShareCloneAndFresh)
{
    Kernel::CPtr<CVideoFrame> source = FrameWithPicture(64, 48, Kernel::PixelFormat_32);
    // 64 * 48 pixels at 4 bytes each, 12288 bytes in all.
    EXPECT_EQ(source->GetDataSize(), 64 * 48 * 4);

    Kernel::CPtr<CVideoFrame> share(source->Share());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->GetRefCount(), 1);
    EXPECT_EQ(share->GetContextCount(), 0);
    EXPECT_EQ(share->GetBitmap(), source->GetBitmap());
    // A shared frame has the same bitmap but rectangles of its own: changing one leaves the source
    // at (10, 20, 74, 68).
    share->SetLogicalRect(CRect(0, 0, 1, 1));
    EXPECT_EQ(source->GetLogicalRect(), CRect(10, 20, 74, 68));

    Kernel::CPtr<CVideoFrame> clone(source->Clone());
    ASSERT_TRUE(clone);
    EXPECT_NE(clone->GetBitmap(), source->GetBitmap());
    EXPECT_EQ(std::memcmp(clone->GetBitmap()->GetBits(), source->GetBitmap()->GetBits(), 64 * 48 * 4), 0);
    EXPECT_EQ(clone->GetFieldInfo(), source->GetFieldInfo());
    EXPECT_EQ(clone->GetHighResRect(), source->GetHighResRect());

    Kernel::CPtr<CVideoFrame> fresh(source->Fresh(CRect(100, 50, 420, 290), true));
    ASSERT_TRUE(fresh);
    // The logical rectangle is taken as given, while the valid one starts at the origin with the
    // same size: 420 - 100 = 320 wide and 290 - 50 = 240 high. The bitmap follows that size and
    // keeps the source's pixel format.
    EXPECT_EQ(fresh->GetLogicalRect(), CRect(100, 50, 420, 290));
    EXPECT_EQ(fresh->GetValidRect(), CRect(0, 0, 320, 240));
    ASSERT_TRUE(fresh->GetBitmap());
    EXPECT_NE(fresh->GetBitmap(), source->GetBitmap());
    EXPECT_EQ(fresh->GetBitmap()->Width(), 320);
    EXPECT_EQ(fresh->GetBitmap()->Height(), 240);
    EXPECT_EQ(fresh->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32);
    EXPECT_TRUE(fresh->GetBitmap()->IsTopDown());
    // Byte 5 of the source is 5 * 7 = 35, so a zero here shows cleared new memory and not a copy
    // of the picture.
    EXPECT_EQ(fresh->GetBitmap()->GetBits()[5], 0);
    EXPECT_EQ(fresh->GetHighResRect(), source->GetHighResRect());
    EXPECT_EQ(fresh->GetPixelAspectRatio(), 1.5);
    EXPECT_EQ(fresh->GetFieldInfo(), CFieldInfo(0, 1, 3, 4));

    // Frames without a picture stay without one.
    CVideoFrame bare;
    Kernel::CPtr<CVideoFrame> bareFresh(bare.Fresh(CRect(0, 0, 8, 8), true));
    ASSERT_TRUE(bareFresh);
    EXPECT_EQ(bareFresh->GetBitmap(), nullptr);
    Kernel::CPtr<CVideoFrame> bareClone(bare.Clone());
    EXPECT_EQ(bareClone->GetBitmap(), nullptr);
}

TEST(VideoFrame, VerticalCoherence)
{
    struct Case
    {
        CFieldInfo info;
        bool coherent;
    } cases[] = {
        { CFieldInfo(1, 2, 2, 0), true }, { CFieldInfo(0, 2, 7, 9), true }, { CFieldInfo(0, 1, 2, 0), false },
        { CFieldInfo(1, 5, 5, 1), false }, { CFieldInfo(3, 1, 0, 0), true },
    };
    // The message prints the first two field values run together, so a failing row can be told
    // from the rest.
    for (const Case& c : cases) {
        CVideoFrame frame;
        frame.SetFieldInfo(c.info);
        EXPECT_EQ(frame.IsVerticalCoherence(), c.coherent) << c.info.m_values[0] << c.info.m_values[1];
    }
}

TEST(VideoFrame, NothingIsPaintedWithoutPictureRows)
{
    // This frame has a bitmap of 16 by 0, while the bare one below has none at all. Both must
    // answer with an empty rectangle, even with a null device.
    Kernel::CPtr<CVideoFrame> flat = FrameWithPicture(16, 0, Kernel::PixelFormat_32);
    Q2DLtGeneral identity;
    EXPECT_EQ(flat->PaintToDevice(nullptr, identity, false), CRect(0, 0, 0, 0));
    EXPECT_EQ(flat->PaintToDevice(nullptr, CRect(0, 0, 100, 100), false, false), CRect(0, 0, 0, 0));
    CVideoFrame bare;
    EXPECT_EQ(bare.PaintToDevice(nullptr, CRect(0, 0, 10, 10), false), CRect(0, 0, 0, 0));
}
