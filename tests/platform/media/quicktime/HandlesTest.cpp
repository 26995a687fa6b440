// Handles, descriptions with extensions, graphics worlds, regions and
// strings: every size handed in is checked against the blocks involved.
#include <FixMath.h>
#include <Movies.h>
#include <TextUtils.h>
#include <gtest/gtest.h>
#include <string>

TEST(QuickTimeHandles, SizesFollowTheBlock)
{
    // Appending starts where the block ends: 10 + 5 gives 15, and the new bytes are looked for at
    // offset 10. *h is read again after the append, because growing a handle may move its block.
    Handle h = NewHandle(10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 10);
    EXPECT_EQ(PtrAndHand("12345", h, 5), noErr);
    EXPECT_EQ(GetHandleSize(h), 15);
    EXPECT_EQ(std::string(*h + 10, 5), "12345");
    // A negative length is refused by its code.
    EXPECT_EQ(PtrAndHand("x", h, -1), paramErr);
    // SetHandleSize returns nothing, so its outcome is read from MemError, before another Memory
    // Manager call can replace it.
    SetHandleSize(h, 3);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 3);
    DisposeHandle(h);
    // A disposed or foreign handle is refused, not read.
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    // &fake has the type of a Handle but never came from NewHandle, so its size must come back as
    // 0.
    char *fake = nullptr;
    EXPECT_EQ(GetHandleSize(&fake), 0);
    DisposeHandle(h);
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    Handle copy = nullptr;
    // PtrToHand makes the handle itself, which leaves the caller to dispose of it.
    EXPECT_EQ(PtrToHand("abc", &copy, 3), noErr);
    EXPECT_EQ(GetHandleSize(copy), 3);
    DisposeHandle(copy);
    Handle cleared = NewHandleClear(4);
    // The length is given on both sides, since a C string would end at the first zero byte.
    EXPECT_EQ(std::string(*cleared, 4), std::string(4, '\0'));
    DisposeHandle(cleared);
}

TEST(QuickTimeHandles, DescriptionExtensionsStayInsideTheHandle)
{
    ImageDescription d{};
    d.idSize = sizeof(d);
    auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(sizeof(d)));
    **desc = d;
    // Starting from an empty handle, the append leaves exactly 9 bytes of payload, without the
    // literal's terminator.
    Handle ext = NewHandle(0);
    PtrAndHand("avcC-data", ext, 9);
    // The same type goes in twice with another between, so that counting, walking and picking by
    // index each have something to tell apart.
    ASSERT_EQ(AddImageDescriptionExtension(desc, ext, FOUR_CHAR_CODE("avcC")), noErr);
    ASSERT_EQ(AddImageDescriptionExtension(desc, ext, FOUR_CHAR_CODE("glbl")), noErr);
    ASSERT_EQ(AddImageDescriptionExtension(desc, ext, FOUR_CHAR_CODE("avcC")), noErr);
    // An extension is stored as a 4-byte size, a 4-byte type and its payload: 8 + 9 = 17 bytes,
    // three times over.
    EXPECT_EQ((*desc)->idSize, SInt32(sizeof(d) + 3 * 17));
    SInt32 count = 0;
    EXPECT_EQ(CountImageDescriptionExtensionType(desc, FOUR_CHAR_CODE("avcC"), &count), noErr);
    EXPECT_EQ(count, 2);
    // The type is both input and output: 0 starts the walk, each call gives the type after the one
    // passed in, and 0 comes back at the end. The second avcC is not listed again after glbl.
    SInt32 type = 0;
    EXPECT_EQ(GetNextImageDescriptionExtensionType(desc, &type), noErr);
    EXPECT_EQ(OSType(type), FOUR_CHAR_CODE("avcC"));
    EXPECT_EQ(GetNextImageDescriptionExtensionType(desc, &type), noErr);
    EXPECT_EQ(OSType(type), FOUR_CHAR_CODE("glbl"));
    EXPECT_EQ(GetNextImageDescriptionExtensionType(desc, &type), noErr);
    EXPECT_EQ(type, 0);
    Handle out = nullptr;
    // The index counts from 1 within the type, so 2 is the last atom added. Its payload comes back
    // without the 8-byte header, in a new handle that the test disposes of.
    ASSERT_EQ(GetImageDescriptionExtension(desc, &out, FOUR_CHAR_CODE("avcC"), 2), noErr);
    EXPECT_EQ(std::string(*out, size_t(GetHandleSize(out))), "avcC-data");
    DisposeHandle(out);
    // A description claiming more than its handle holds, or an atom running
    // past the description, is damaged.
    struct Damage {
        const char *name;
        // A negative value leaves the copied idSize as it is.
        SInt32 idSize;
        size_t atomAt;
        // Zero leaves the atoms as they are, and atomAt is then not used.
        UInt32 atomSize;
    };
    // The intact handle holds sizeof(d) + 51 bytes, so a claim of 1000 extra is too much.
    // 0x7FFFFFF0 added to an offset of 16 or more no longer fits a signed 32-bit sum, so a bounds
    // check must not rely on that addition.
    for (Damage c : {Damage{"size beyond handle", SInt32(sizeof(d) + 1000), 0, 0},
                     Damage{"size below fixed part", 20, 0, 0},
                     Damage{"atom beyond size", -1, sizeof(d), 0x7FFFFFF0},
                     Damage{"atom shorter than its header", -1, sizeof(d), 4}}) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so desc stays whole for the next one.
        auto copy = reinterpret_cast<ImageDescriptionHandle>(NewHandle(0));
        PtrAndHand(*desc, reinterpret_cast<Handle>(copy), GetHandleSize(reinterpret_cast<Handle>(desc)));
        if (c.idSize >= 0)
            (*copy)->idSize = c.idSize;
        if (c.atomSize) {
            auto *p = reinterpret_cast<unsigned char *>(*copy) + c.atomAt;
            // Atom sizes are big-endian whatever the host: 0x7FFFFFF0 is written as 7F FF FF F0.
            p[0] = UInt8(c.atomSize >> 24), p[1] = UInt8(c.atomSize >> 16), p[2] = UInt8(c.atomSize >> 8), p[3] = UInt8(c.atomSize);
        }
        EXPECT_EQ(CountImageDescriptionExtensionType(copy, FOUR_CHAR_CODE("avcC"), &count), paramErr);
        EXPECT_EQ(GetImageDescriptionExtension(copy, &out, FOUR_CHAR_CODE("avcC"), 1), paramErr);
        EXPECT_EQ(AddImageDescriptionExtension(copy, ext, FOUR_CHAR_CODE("avcC")), paramErr);
        DisposeHandle(reinterpret_cast<Handle>(copy));
    }
    DisposeHandle(ext);
    DisposeHandle(reinterpret_cast<Handle>(desc));
}

TEST(QuickTimeGraphics, WorldsAndTheCurrentPortsClip)
{
    // A Rect lists top, left, bottom, right, so this is 10 rows of 20 pixels.
    Rect bounds{0, 0, 10, 20};
    GWorldPtr world = nullptr;
    ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(world);
    ASSERT_TRUE(LockPixels(pm));
    // The top two bits of rowBytes are flags; the rest is 20 pixels * 4 bytes = 80.
    EXPECT_EQ((*pm)->rowBytes & 0x3FFF, 80);
    EXPECT_EQ(GetPixBaseAddr(pm)[0], char(0xFF));
    // Rows longer than a pixel map can say, and formats it cannot hold, are refused.
    Rect wide{0, 0, 1, 5000};
    // 5000 pixels * 4 bytes = 20000, above the 0x3FFF (16383) that the masked field can hold.
    GWorldPtr none = nullptr;
    EXPECT_EQ(QTNewGWorld(&none, k32BGRAPixelFormat, &wide, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(QTNewGWorld(&none, FOUR_CHAR_CODE("yuvs"), &bounds, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(none, nullptr);

    CGrafPtr saved = nullptr;
    GetGWorld(&saved, nullptr);
    SetGWorld(world, nullptr);
    RgnHandle rgn = NewRgn();
    // In the order top, left, bottom, right this gives left 2 and bottom 3, the two values checked
    // below.
    Rect clip{1, 2, 3, 4};
    ClipRect(&clip);
    GetClip(rgn);
    EXPECT_EQ((*rgn)->rgnBBox.left, 2);
    EXPECT_EQ((*rgn)->rgnBBox.bottom, 3);
    SetGWorld(saved, nullptr);
    GetClip(rgn);
    EXPECT_NE((*rgn)->rgnBBox.left, 2);   // each port keeps its own clip
    DisposeRgn(rgn);
    // The saved port is current again before the world goes, and disposing of the world must not
    // change that.
    DisposeGWorld(world);
    CGrafPtr current = nullptr;
    GetGWorld(&current, nullptr);
    EXPECT_EQ(current, saved);
}

TEST(QuickTimeText, PascalStringsAndFixedPoint)
{
    Str255 p;
    // The length byte of a Pascal string ends at 255, so 300 characters are cut to 255.
    std::string longText(300, 'a');
    c2pstrcpy(p, longText.c_str());
    EXPECT_EQ(p[0], 255);
    char back[256];
    p2cstrcpy(back, p);
    EXPECT_EQ(std::string(back), std::string(255, 'a'));
    c2pstrcpy(p, "jpeg");
    p2cstrcpy(back, p);
    EXPECT_STREQ(back, "jpeg");
    // Fixed is 16.16: 0x18000 is 1.5 and rounds up to 2, while 0x17FFF lies just below 1.5 and
    // gives 1.
    EXPECT_EQ(Fix2Long(0x18000), 2);
    EXPECT_EQ(Fix2Long(0x17FFF), 1);
    EXPECT_EQ(Fix2Long(-0x10000), -1);
}
