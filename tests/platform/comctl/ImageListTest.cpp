// Image lists: masks from a colour and from a mask bitmap, drawn with each
// style onto a DIB section whose pixels the test reads.
#include <afxcmn.h>
#include <vngdi.h>
#include <gtest/gtest.h>
#include <cstdint>

namespace {

constexpr uint32_t kMagenta = 0x00FF00FF; // DIB pixels are 0x00RRGGBB
// These are not COLORREFs, which hold red in the low byte: RGB(0, 0, 255) has the value of kRed,
// though it means blue.
constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kBlue = 0x000000FF;
constexpr uint32_t kGreen = 0x0000FF00;

// A 32-bit top-down DIB section with its pixels at hand.
struct Dib {
    Dib(int w, int h, uint32_t fill) : width(w), height(h)
    {
        BITMAPINFO bmi {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // The negative height puts the top row first in memory. With a positive one At(x, 0) would
        // reach the bottom row.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void *raw = nullptr;
        bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &raw, nullptr, 0);
        bits = static_cast<uint32_t *>(raw);
        for (int i = 0; i < w * h; ++i)
            bits[i] = fill;
    }
    // The pixels belong to the bitmap, so bits is dead after this. A bitmap still selected into a
    // DC cannot be deleted, hence the tests select the old one back first.
    ~Dib() { DeleteObject(bitmap); }
    // Pixels of 32 bits need no padding at the end of a row, so the row length is exactly width.
    uint32_t &At(int x, int y) { return bits[y * width + x]; }
    int width, height;
    HBITMAP bitmap {};
    uint32_t *bits {};
};

// Two 8x8 images: a red square on magenta, and solid red.
HIMAGELIST MakeList(UINT flags)
{
    Dib strip(16, 8, kMagenta);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            strip.At(x, y) = kRed;
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            strip.At(x, y) = kRed;
    HIMAGELIST list = ImageList_Create(8, 8, flags, 2, 2);
    // The strip is cut into 16 / 8 = 2 images and the result is the index of the first. The list
    // keeps its own copy, so the strip may go at the end of this function; the caller destroys the
    // list.
    EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap, RGB(255, 0, 255)), 0);
    return list;
}

// One way of drawing image 0 onto a blue target, with the pixel expected in its masked margin and
// the one in its square.
struct DrawCase {
    const char *name;
    COLORREF listBk;
    UINT style;
    uint32_t hole;   // where the mask lets the background through
    uint32_t inside; // inside the red square
};

TEST(ImageListTest, MaskedDrawingStylesGiveTheirPixels)
{
    const DrawCase cases[] = {
        { "transparent", CLR_NONE, ILD_TRANSPARENT, kBlue, kRed },
        { "normal without background", CLR_NONE, ILD_NORMAL, kBlue, kRed },
        { "normal over background", RGB(0, 255, 0), ILD_NORMAL, kGreen, kRed },
        { "transparent ignores background", RGB(0, 255, 0), ILD_TRANSPARENT, kBlue, kRed },
        { "mask", CLR_NONE, ILD_MASK, 0x00FFFFFF, 0x00000000 },
        // The image without its mask: the masked colour was made black.
        { "image", CLR_NONE, ILD_IMAGE, 0x00000000, kRed },
    };
    HIMAGELIST list = MakeList(ILC_COLOR24 | ILC_MASK);
    ASSERT_TRUE(list);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 8);
    for (const DrawCase &c : cases) {
        Dib target(10, 10, kBlue);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, target.bitmap);
        // The list is shared by the cases, so its background colour is set anew for each;
        // otherwise the colour of the case before would stay.
        ImageList_SetBkColor(list, c.listBk);
        ASSERT_TRUE(ImageList_Draw(list, 0, dc, 1, 1, c.style)) << c.name;
        SelectObject(dc, old);
        DeleteDC(dc);
        // The image is drawn at (1, 1), so this is its pixel (0, 0), in the margin. Target (4, 4)
        // is image pixel (3, 3), inside the square that spans 2 to 5. The mask drops the top byte,
        // which carries no colour.
        EXPECT_EQ(target.At(1, 1) & 0xFFFFFF, c.hole) << c.name;
        EXPECT_EQ(target.At(4, 4) & 0xFFFFFF, c.inside) << c.name;
        EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, kBlue) << c.name << ": outside the image";
    }
    // Selected: blended halfway with the highlight colour, the hole still clear.
    Dib target(10, 10, kBlue);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target.bitmap);
    ASSERT_TRUE(ImageList_DrawEx(list, 1, dc, 0, 0, 0, 0, CLR_NONE, RGB(0, 0, 255), ILD_SELECTED));
    SelectObject(dc, old);
    DeleteDC(dc);
    // Half of red and half of blue: 255 / 2 rounds down to 127, or 0x7F, in both channels.
    EXPECT_EQ(target.At(3, 3) & 0xFFFFFF, 0x007F007Fu);
    ImageList_Destroy(list);
}

TEST(ImageListTest, AddWithMaskBitmapRemoveAndStaleHandles)
{
    // There is room for one image at first, so adding a strip of two makes the list grow.
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
    Dib image(8, 4, kRed);
    Dib mask(8, 4, 0x00000000);
    mask.At(0, 0) = 0x00FFFFFF; // white in the mask: transparent
    EXPECT_EQ(ImageList_Add(list, image.bitmap, mask.bitmap), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    Dib target(4, 4, kBlue);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target.bitmap);
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, kBlue);
    EXPECT_EQ(target.At(1, 0) & 0xFFFFFF, kRed);

    // Removing image 0 moves the other one down to index 0, so indices held by a caller shift.
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    EXPECT_FALSE(ImageList_Remove(list, 5));
    EXPECT_FALSE(ImageList_Draw(list, 3, nullptr, 0, 0, ILD_NORMAL));
    // A narrower bitmap than one image adds nothing.
    Dib narrow(2, 4, kRed);
    // The number of images is the width divided by the image width, and 2 / 4 gives none.
    EXPECT_EQ(ImageList_Add(list, narrow.bitmap, nullptr), -1);
    ASSERT_TRUE(ImageList_Destroy(list));
    // The handle is gone: calls fail instead of touching freed memory.
    EXPECT_FALSE(ImageList_Destroy(list));
    // Each call fails in its own way: the count is 0, while adding gives -1.
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Add(list, image.bitmap, nullptr), -1);
}

TEST(ImageListTest, LoadsAStripFromBitmapResources)
{
    HIMAGELIST list = ImageList_LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), 8, 1, RGB(255, 0, 255),
                                           IMAGE_BITMAP, 0);
    ASSERT_TRUE(list);
    // The images are 8 wide, so a count of 2 means a strip 16 pixels wide.
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    Dib target(8, 8, kBlue);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target.bitmap);
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, kBlue);
    EXPECT_EQ(target.At(3, 3) & 0xFFFFFF, kRed);
    ImageList_Destroy(list);
    // A resource that does not exist gives a null handle, not an empty list.
    EXPECT_EQ(ImageList_LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(999), 8, 1, CLR_NONE, IMAGE_BITMAP, 0),
              nullptr);
}

TEST(ImageListTest, FrameworkClassOwnsItsList)
{
    // Declared outside the block so that the raw handle can be tried after the object is gone.
    HIMAGELIST handle;
    {
        CImageList images;
        ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4));
        handle = images.GetSafeHandle();
        // The lookup finds the object itself and not a temporary wrapper, since Create tied the
        // handle to it.
        EXPECT_EQ(CImageList::FromHandle(handle), &images);
        Dib strip(32, 16, kRed);
        CBitmap bitmap;
        bitmap.Attach(strip.bitmap);
        EXPECT_EQ(images.Add(&bitmap, RGB(255, 0, 255)), 0);
        // CBitmap only borrows the handle. Without Detach it would delete the bitmap at the end of
        // the block, and strip would then delete it a second time.
        bitmap.Detach();
        EXPECT_EQ(images.GetImageCount(), 2);
    }
    EXPECT_EQ(ImageList_GetImageCount(handle), 0); // destroyed with its object
}

} // namespace
