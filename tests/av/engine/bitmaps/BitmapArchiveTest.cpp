/*
 * Checks the byte layout of an archived bitmap and how loading treats good, empty and damaged
 * records. The helpers build a small known bitmap and hand-made records, so that stored bytes can
 * be compared with a fixed layout and single fields can be falsified. Loading is tested both into
 * an object directly and through pointers, where a session keeps track of shared objects. A load
 * that fails must raise an archive exception with a given cause and leave a new bitmap without
 * size or pixels.
 */
#include "engine/archive/PersistRef.h"
#include "engine/bitmaps/Bitmap.h"

#include <TestSupport/ArchiveBytes.h>

#include <Kernel/PtrMapsSession.h>

#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace TestSupport;

namespace {

// A 5 x 4 bitmap of 24 bits, bottom-up, whose pixel bytes count 0, 1, 2 ...
Kernel::CPtr<CBitmap> FiveByFour()
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateUninit(5, 4, Kernel::PixelFormat_24);
    // A row is 5 * 3 = 15 bytes plus 1 of padding, so four rows take 64 bytes. The count runs
    // through the padding too, at bytes 15, 31, 47 and 63.
    for (int i = 0; i < 64; ++i)
        bitmap->GetBits()[i] = BYTE(i);
    return bitmap;
}

// The fields of a bitmap as Serialize writes them, after the schema.
Bytes Fields(LONG width, LONG height, LONG bits, LONG padding, LONG format, LONG origin, CRect clip, DWORD count)
{
    Bytes b;
    // The origin is written here for the base part and again below among the bitmap's own fields.
    // The leading schema of the bitmap itself is left to the caller, which lets a test prepend a
    // different one.
    b.Dword(1).Dword(1).Dword(DWORD(origin)); // base part: schema, colour order, origin
    b.Dword(DWORD(width)).Dword(DWORD(height)).Dword(DWORD(bits)).Dword(DWORD(padding)).Dword(DWORD(format));
    b.Dword(DWORD(origin));
    b.Dword(DWORD(clip.left)).Dword(DWORD(clip.top)).Dword(DWORD(clip.right)).Dword(DWORD(clip.bottom));
    // The count is taken as given and not derived from the size, so a record can claim more or
    // fewer pixel bytes than follow it.
    b.Dword(count);
    return b;
}

// Gives the same counting pattern as FiveByFour, so Pixels(64) equals that bitmap's whole buffer,
// padding included.
Bytes Pixels(int count)
{
    Bytes b;
    for (int i = 0; i < count; ++i)
        b.Byte(BYTE(i));
    return b;
}

} // namespace

TEST(EngineBitmapArchive, FiveByFourWritesItsFieldsAndSixtyFourPixelBytes)
{
    Kernel::CPtr<CBitmap> bitmap = FiveByFour();
    // The cast to CPersist writes the object's contents in place; streaming the smart pointer, as
    // the next test does, writes a reference instead.
    Bytes written = StoreArchive([&](CArchive& ar) { ar << static_cast<const CPersist&>(*bitmap); });
    // Schema 10; the kernel's part (schema 1, colour order 1, bottom-up);
    // 5, 4, 24 bits, padding 1, format 1, bottom-up; clip 0 0 5 4; 64 bytes.
    Bytes expected = FromHex("0a000000"
                             "01000000 01000000 01000000"
                             "05000000 04000000 18000000 01000000 01000000 01000000"
                             "00000000 00000000 05000000 04000000"
                             "40000000");
    expected.Append(Pixels(64));
    // Comparing hex text makes a mismatch readable in the failure message.
    EXPECT_EQ(Hex(written), Hex(expected));

    CBitmap loaded;
    LoadArchive(written, [&](CArchive& ar) { ar >> static_cast<CPersist&>(loaded); });
    EXPECT_EQ(loaded.Width(), 5);
    EXPECT_EQ(loaded.Height(), 4);
    EXPECT_EQ(loaded.GetPixelFormat(), Kernel::PixelFormat_24);
    EXPECT_TRUE(loaded.IsBottomUp());
    ASSERT_EQ(loaded.GetByteCount(), 64u);
    // Byte 63 is the padding byte of the last stored row, so this also shows that padding survives
    // the round trip.
    EXPECT_EQ(loaded.GetBits()[63], 63);
}

TEST(EngineBitmapArchive, ByReferenceUnderTypeAndShortName)
{
    Kernel::CPtr<CBitmap> bitmap = FiveByFour();
    Bytes written = StoreArchive([&](CArchive& ar) {
        // Both references are written within one session, which is how the second can refer to the
        // object already stored. The reading side opens a session of its own to resolve it.
        Persist::CPtrMapsSession session(ar);
        ar << bitmap << bitmap;
    });
    Kernel::CPtr<CBitmap> first, second;
    LoadArchive(written, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> first >> second;
    });
    ASSERT_TRUE(first);
    // Pointer identity is the point here: two equal copies would not be enough.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetBits()[10], 10);
    Kernel::CPtr<CBitmap> byShortName(CreateObject<CBitmap>("CBitmap"));
    EXPECT_TRUE(byShortName);
}

// Feeds the loader records that are damaged in one respect each and checks which exception cause
// comes out. Contradictory fields give genericException and missing data gives endOfFile. The
// padding is kept consistent where it could hide the intended fault: a width of 0x7FFFFFFF needs
// 6442450941 bytes per row, which takes 3 more to reach a multiple of 4. With a width of 0 the
// pixel size is 0 for whatever height, so the byte count alone can't reject the huge height.
TEST(EngineBitmapArchive, DamagedArchivesRaiseTheArchiveException)
{
    const CRect clip(0, 0, 5, 4);
    struct Case
    {
        const char* what;
        Bytes bytes;
        // The expected CArchiveException cause.
        int cause;
    } cases[] = {
        { "newer schema", Concat({ FromHex("0b000000"), Fields(5, 4, 24, 1, 1, 1, clip, 64), Pixels(64) }),
          CArchiveException::badSchema },
        { "huge width", Concat({ FromHex("0a000000"), Fields(0x7FFFFFFF, 4, 24, 3, 1, 1, CRect(0, 0, 0, 0), 64), Pixels(64) }),
          CArchiveException::genericException },
        { "huge height without columns", Concat({ FromHex("0a000000"), Fields(0, 0x7FFFFFFF, 24, 0, 1, 1, CRect(0, 0, 0, 0), 0) }),
          CArchiveException::genericException },
        { "pixel count beyond the data", Concat({ FromHex("0a000000"), Fields(5, 4, 24, 1, 1, 1, clip, 64), Pixels(10) }),
          CArchiveException::endOfFile },
        { "absurd pixel count", Concat({ FromHex("0a000000"), Fields(5, 4, 24, 1, 1, 1, clip, 0xFFFFFFF0u), Pixels(64) }),
          CArchiveException::endOfFile },
        { "pixel count below the image", Concat({ FromHex("0a000000"), Fields(5, 4, 24, 1, 1, 1, clip, 20), Pixels(20) }),
          CArchiveException::genericException },
        { "negative width", Concat({ FromHex("0a000000"), Fields(-5, 4, 24, 1, 1, 1, clip, 64), Pixels(64) }),
          CArchiveException::genericException },
        { "negative height", Concat({ FromHex("0a000000"), Fields(5, -4, 24, 1, 1, 1, clip, 64), Pixels(64) }),
          CArchiveException::genericException },
        { "depth not the format's", Concat({ FromHex("0a000000"), Fields(5, 4, 8, 3, 1, 1, clip, 64), Pixels(64) }),
          CArchiveException::genericException },
        { "unknown format", Concat({ FromHex("0a000000"), Fields(5, 4, 24, 1, 12, 1, clip, 64), Pixels(64) }),
          CArchiveException::genericException },
        { "clip outside the bitmap", Concat({ FromHex("0a000000"), Fields(5, 4, 24, 1, 1, 1, CRect(0, 0, 9, 4), 64), Pixels(64) }),
          CArchiveException::genericException },
        { "wrong DV size", Concat({ FromHex("0a000000"), Fields(720, 500, -1, -1, 8, 0, CRect(0, 0, 720, 500), 0) }),
          CArchiveException::genericException },
        { "truncated fields", FromHex("0a000000 01000000 01000000 01000000 05000000"), CArchiveException::endOfFile },
    };
    for (const Case& c : cases) {
        // A new bitmap for each record keeps one failure from affecting the next.
        CBitmap loaded;
        EXPECT_EQ(LoadCause(c.bytes, [&](CArchive& ar) { ar >> static_cast<CPersist&>(loaded); }), c.cause) << c.what;
        // Some records fail only at the pixel data, after their fields were read and found valid.
        // The bitmap must still show no pixels and a width of -1, the same state as an empty one.
        EXPECT_EQ(loaded.GetBits(), nullptr) << c.what;
        EXPECT_EQ(loaded.Width(), -1) << c.what;
    }
}

TEST(EngineBitmapArchive, EmptyBitmapsAndPixelLessRecordsLoad)
{
    CBitmap empty;
    Bytes written = StoreArchive([&](CArchive& ar) { ar << static_cast<const CPersist&>(empty); });
    CBitmap loaded;
    LoadArchive(written, [&](CArchive& ar) { ar >> static_cast<CPersist&>(loaded); });
    // -1 marks a bitmap without an image and is distinct from a real width of 0.
    EXPECT_EQ(loaded.Width(), -1);
    EXPECT_EQ(loaded.GetBits(), nullptr);

    // A count of 0 leaves the pixels as they were.
    Kernel::CPtr<CBitmap> bitmap = FiveByFour();
    // Loads over a bitmap that already has pixels, using a record of the same size and format that
    // carries none.
    LoadArchive(Concat({ FromHex("0a000000"), Fields(5, 4, 24, 1, 1, 1, CRect(0, 0, 5, 4), 0) }),
                [&](CArchive& ar) { ar >> static_cast<CPersist&>(*bitmap); });
    // Stops here if the buffer was lost, since the next line reads from it.
    ASSERT_EQ(bitmap->GetByteCount(), 64u);
    EXPECT_EQ(bitmap->GetBits()[5], 5);
}

TEST(EngineBitmapArchive, DVFramesLoadWithoutPixelRows)
{
    // Whatever depth a DV record carries, the loaded frame has no rows to walk.
    Bytes bytes = Concat({ FromHex("0a000000"), Fields(720, 576, 32, 0, 8, 1, CRect(0, 0, 720, 576), 144000),
                           Bytes(144000, BYTE(0x3C)) });
    CBitmap loaded;
    LoadArchive(bytes, [&](CArchive& ar) { ar >> static_cast<CPersist&>(loaded); });
    EXPECT_EQ(loaded.GetPixelFormat(), Kernel::PixelFormat_DVFrame);
    // The record says 32 bits with no padding, but a DV frame is compressed data, so the loaded
    // depth is -1 and the scanline size 0.
    EXPECT_EQ(loaded.GetBitsPerPixel(), -1);
    EXPECT_EQ(loaded.GetBytesPerScanline(), 0);
    ASSERT_EQ(loaded.GetByteCount(), 144000u);
    EXPECT_EQ(loaded.GetBits()[143999], 0x3C);
}
