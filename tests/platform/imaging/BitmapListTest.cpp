/*
 * Checks the toolkit's bitmap handles and bitmap lists, mostly by who owns the pixels after a
 * call. Frame makes bitmaps marked by their first byte, so a test can tell which pixels it got
 * back. Inserting a bitmap moves its pixels into the list and empties the caller's handle, while
 * getting an item lends a view of them. The list test is one long sequence: later indices and
 * counts depend on the inserts and deletes before them.
 */
#include <vnimaging.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 32-bit bitmap whose first byte tells it apart.
IMGBITMAPHANDLE Frame(BYTE mark, LONG width = 4, LONG height = 3)
{
    IMGBITMAPHANDLE bitmap;
    // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function returning
    // void.
    EXPECT_EQ(ImgCreateBitmap(&bitmap, width, height, 32), IMG_SUCCESS);
    bitmap.Data[0] = mark;
    return bitmap;
}

TEST(BitmapTest, CreationFixesTheShape)
{
    IMGBITMAPHANDLE bitmap;
    ASSERT_EQ(ImgCreateBitmap(&bitmap, 5, 2, 24), IMG_SUCCESS);
    // Five pixels of 3 bytes make 15, rounded up to 16.
    EXPECT_EQ(bitmap.BytesPerLine, 16) << "rows padded to 4 bytes";
    EXPECT_TRUE(bitmap.Flags.Allocated);
    EXPECT_EQ(bitmap.ViewPerspective, IMG_TOP_LEFT);
    EXPECT_EQ(ImgGetRow(&bitmap, 1), bitmap.Data + 16);
    EXPECT_EQ(ImgGetRow(&bitmap, 2), nullptr);
    // Only the order of rows changes, not the memory: row 0 is now the last one stored, at offset
    // 16.
    bitmap.ViewPerspective = IMG_BOTTOM_LEFT;
    EXPECT_EQ(ImgGetRow(&bitmap, 0), bitmap.Data + 16);
    EXPECT_EQ(ImgFreeBitmap(&bitmap), IMG_SUCCESS);
    EXPECT_EQ(bitmap.Data, nullptr);

    const struct {
        LONG width, height, bits;
        int result;
    } refused[] = { { 0, 5, 32, IMG_ERROR_INV_PARAMETER }, { 5, -1, 32, IMG_ERROR_INV_PARAMETER },
                    { 5, 5, 16, IMG_ERROR_INV_PARAMETER }, { 70000, 1, 8, IMG_ERROR_TOO_LARGE },
                    { 65535, 65535, 32, IMG_ERROR_TOO_LARGE } };
    // 70000 by 1 at 8 bits needs only about 70000 bytes, so its width alone is refused; 65535 by
    // 65535 at 32 bits would need about 17 GB.
    for (const auto& r : refused)
        EXPECT_EQ(ImgCreateBitmap(&bitmap, r.width, r.height, r.bits), r.result) << r.width << "x" << r.height;
}

TEST(BitmapTest, CopiesOwnTheirPixels)
{
    IMGBITMAPHANDLE source = Frame(9);
    source.Delay = 25;
    IMGBITMAPHANDLE copy;
    ASSERT_EQ(ImgCopyBitmap(&copy, &source), IMG_SUCCESS);
    EXPECT_NE(copy.Data, source.Data);
    EXPECT_EQ(copy.Data[0], 9);
    EXPECT_EQ(copy.Delay, 25u);
    // Freed before the copy is read again, to show that the copy does not lean on these pixels.
    ImgFreeBitmap(&source);
    EXPECT_EQ(copy.Data[0], 9);
    ImgFreeBitmap(&copy);
    IMGBITMAPHANDLE empty;
    ImgInitBitmapHandle(&empty);
    EXPECT_EQ(ImgCopyBitmap(&copy, &empty), IMG_ERROR_NO_BITMAP);
}

TEST(BitmapListTest, AppendedFramesKeepTheirOrderAndFields)
{
    HIMGBITMAPLIST list = nullptr;
    ASSERT_EQ(ImgCreateBitmapList(&list), IMG_SUCCESS);
    for (BYTE mark : { 1, 2, 3 }) {
        IMGBITMAPHANDLE frame = Frame(mark);
        frame.Delay = 10u * mark;
        frame.Disposal = IMG_DISPOSE_BACKGROUND;
        ASSERT_EQ(ImgInsertBitmapListItem(list, IMG_APPEND, &frame), IMG_SUCCESS);
        EXPECT_EQ(frame.Data, nullptr) << "the list took the pixels";
    }
    IMGBITMAPHANDLE first = Frame(0);
    // Inserting at 0 pushes the others up, so the marks run 0, 1, 2, 3 and each equals its index.
    ASSERT_EQ(ImgInsertBitmapListItem(list, 0, &first), IMG_SUCCESS);
    UINT count = 0;
    ASSERT_EQ(ImgGetBitmapListCount(list, &count), IMG_SUCCESS);
    EXPECT_EQ(count, 4u);

    for (UINT i = 0; i < count; ++i) {
        IMGBITMAPHANDLE item;
        ASSERT_EQ(ImgGetBitmapListItem(list, i, &item), IMG_SUCCESS);
        EXPECT_EQ(item.Data[0], i);
        ImgFreeBitmap(&item);  // a view: the list keeps its pixels
    }

    // The last frame's disposal is read and written back.
    IMGBITMAPHANDLE last;
    ASSERT_EQ(ImgGetBitmapListItem(list, 3, &last), IMG_SUCCESS);
    EXPECT_EQ(last.Delay, 30u);
    last.Disposal = IMG_DISPOSE_NONE;
    // Accepted because the handle still points at the item's own pixels; only the fields change.
    ASSERT_EQ(ImgSetBitmapListItem(list, 3, &last), IMG_SUCCESS);
    ASSERT_EQ(ImgGetBitmapListItem(list, 3, &last), IMG_SUCCESS);
    EXPECT_EQ(last.Disposal, UINT(IMG_DISPOSE_NONE));
    EXPECT_EQ(last.Data[0], 3);

    IMGBITMAPHANDLE other = Frame(7);
    EXPECT_EQ(ImgSetBitmapListItem(list, 3, &other), IMG_ERROR_INV_PARAMETER) << "another bitmap's pixels";
    // A refused insert leaves the pixels with the caller, who frees them below.
    EXPECT_EQ(ImgInsertBitmapListItem(list, 9, &other), IMG_ERROR_INDEX);
    EXPECT_EQ(ImgGetBitmapListItem(list, 4, &last), IMG_ERROR_INDEX);
    ImgFreeBitmap(&other);

    HIMGBITMAPLIST copy = nullptr;
    // Start 1 and count 2 take marks 1 and 2, so item 1 of the copy is mark 2.
    ASSERT_EQ(ImgCopyBitmapListItems(&copy, list, 1, 2), IMG_SUCCESS);
    ASSERT_EQ(ImgGetBitmapListCount(copy, &count), IMG_SUCCESS);
    EXPECT_EQ(count, 2u);
    IMGBITMAPHANDLE copied;
    ASSERT_EQ(ImgGetBitmapListItem(copy, 1, &copied), IMG_SUCCESS);
    EXPECT_EQ(copied.Data[0], 2);
    EXPECT_EQ(ImgCopyBitmapListItems(&copy, list, 3, 2), IMG_ERROR_INDEX);

    // Marks 0 and 1 go, leaving two items, so the five asked for next run past the end.
    ASSERT_EQ(ImgDeleteBitmapListItems(list, 0, 2), IMG_SUCCESS);
    ASSERT_EQ(ImgGetBitmapListCount(list, &count), IMG_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ImgDeleteBitmapListItems(list, 1, 5), IMG_ERROR_INDEX);
    EXPECT_EQ(ImgDestroyBitmapList(copy), IMG_SUCCESS);
    EXPECT_EQ(ImgDestroyBitmapList(list), IMG_SUCCESS);
}

} // namespace
