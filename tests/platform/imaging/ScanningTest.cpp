// Scanning through SANE's own "test" backend, and the answers without any
// scanner.
#include <vnimaging.h>

#include <TestSupport/TestScanner.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

IMGTWAINAPPID AppId()
{
    IMGTWAINAPPID id {};
    // The size field tells the library which layout it was handed, so it must be set before the
    // struct is passed on. The empty braces leave the other fields zero.
    id.uStructSize = sizeof id;
    std::snprintf(id.szAppName, sizeof id.szAppName, "%s", "Test");
    return id;
}

// One scan set-up. testConf goes to UseTestScanner as it stands, and expectedGrey is compared only
// when solid is true, so the pattern case's 0 is never looked at.
struct ScanCase {
    const char* name;
    const char* testConf;
    LONG resolution, width, height;
    BYTE expectedGrey;  // every byte of a solid picture
    bool solid;
};

} // namespace

TEST(Scanning, TestScannerDeliversTheRequestedSize)
{
    if (TestSupport::kTestScannerOverrunsUnderSanitizer)
        GTEST_SKIP() << "SANE's test backend overruns its own buffer when it opens a device";
    // The widths are deliberately uneven where rows could go wrong: 33 pixels make 99 bytes, no
    // multiple of four, and 21 one-bit pixels fill two bytes and five bits of a third.
    const ScanCase cases[] = {
        { "grey solid white at 50 dpi", "test-picture \"Solid white\"\n", 50, 40, 30, 255, true },
        { "colour three-pass black at 75 dpi", "mode Color\nthree-pass true\ntest-picture \"Solid black\"\n", 75, 33, 17, 0,
          true },
        { "colour pattern at 100 dpi", "mode Color\ntest-picture \"Color pattern\"\n", 100, 64, 48, 0, false },
        { "one-bit white", "mode Lineart\ntest-picture \"Solid white\"\n", 50, 21, 9, 255, true },
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::UseTestScanner(c.testConf);
        ASSERT_TRUE(ImgIsTwainAvailable(nullptr));
        HIMGTWAINSESSION session = nullptr;
        const IMGTWAINAPPID id = AppId();
        ASSERT_EQ(ImgTwainInitSession(&session, &id), IMG_SUCCESS);
        IMGBITMAPHANDLE bitmap;
        ImgInitBitmapHandle(&bitmap);
        const IMGSCANREQUEST request { sizeof(IMGSCANREQUEST), c.resolution, c.width, c.height };
        // The result is kept and checked only after the session has ended, because a failing
        // ASSERT returns from the test at once and would leave the session open.
        const int acquired = ImgTwainAcquire(session, &bitmap, &request);
        EXPECT_EQ(ImgTwainEndSession(&session), IMG_SUCCESS);
        ASSERT_EQ(acquired, IMG_SUCCESS);
        EXPECT_EQ(bitmap.Width, c.width);
        EXPECT_EQ(bitmap.Height, c.height);
        // Grey and one-bit scans are expected as 24-bit pictures too, which is why the loops below
        // can step three bytes a pixel in every case.
        EXPECT_EQ(bitmap.BitsPerPixel, 24);
        EXPECT_EQ(bitmap.XResolution, c.resolution);
        if (c.solid) {
            // Wrong bytes are counted so that a bad 40 by 30 picture gives one failure and not up
            // to 3600.
            int wrong = 0;
            for (LONG y = 0; y < bitmap.Height; ++y)
                for (LONG x = 0; x < bitmap.Width * 3; ++x)
                    wrong += ImgGetRow(&bitmap, y)[x] != c.expectedGrey;
            EXPECT_EQ(wrong, 0);
        } else {
            // The colour pattern has red, green and blue bars: some pixel
            // has one channel well above the others.
            bool coloured = false;
            for (LONG y = 0; y < bitmap.Height && !coloured; ++y)
                for (LONG x = 0; x < bitmap.Width && !coloured; ++x) {
                    const BYTE* p = ImgGetRow(&bitmap, y) + 3 * x;
                    // A grey pixel has equal channels and gives 0 for both differences, while 255,
                    // 0, 0 gives 255 for the first and passes.
                    coloured = std::abs(int(p[0]) - int(p[2])) > 100 || std::abs(int(p[1]) - int(p[2])) > 100;
                }

            EXPECT_TRUE(coloured);
        }
        ImgFreeBitmap(&bitmap);
    }
}

TEST(Scanning, WithoutAScannerNothingIsAvailableAndAcquiringFails)
{
    TestSupport::UseTestScanner("", false);
    EXPECT_FALSE(ImgIsTwainAvailable(nullptr));
    IMGBITMAPHANDLE bitmap;
    ImgInitBitmapHandle(&bitmap);
    // The null request is not what is refused here: without a source the call must answer that
    // there is none, and leave the bitmap empty.
    EXPECT_EQ(ImgTwainAcquire(nullptr, &bitmap, nullptr), IMG_ERROR_TWAIN_NO_SOURCE);
    EXPECT_EQ(bitmap.Data, nullptr);
}

TEST(Scanning, BadRequestsAreRefused)
{
    IMGBITMAPHANDLE bitmap;
    ImgInitBitmapHandle(&bitmap);
    // One pixel over the largest side, with the other values in range, so only the width can be
    // the reason.
    IMGSCANREQUEST request { sizeof(IMGSCANREQUEST), 50, IMG_MAX_SIDE + 1, 10 };
    EXPECT_EQ(ImgTwainAcquire(nullptr, &bitmap, &request), IMG_ERROR_INV_PARAMETER);
    // Now the sides are fine and only the struct size is wrong.
    request = { 3, 50, 10, 10 };
    EXPECT_EQ(ImgTwainAcquire(nullptr, &bitmap, &request), IMG_ERROR_INV_PARAMETER);
    HIMGTWAINSESSION session = nullptr;
    EXPECT_EQ(ImgTwainInitSession(&session, nullptr), IMG_ERROR_INV_PARAMETER);
    // The refused start must leave the session null, and ending a null session is itself an error.
    EXPECT_EQ(ImgTwainEndSession(&session), IMG_ERROR_INV_PARAMETER);
}
