// The natural size of a bitmap resource in document units.
#include "model/pictures/BitmapSize.h"

#include <Common/Unit.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>

#include <gtest/gtest.h>

namespace {

// A resource that holds no picture.
class COtherResource : public QuarnGDI::DocResource
{
};

// Sizes come out as pixels * units per inch / dpi. With 72000 units to the inch, 300 pixels at 72
// dpi give 300000, and at the bitmap's own 300 dpi 72000. The screen row works out at 96 dpi: 300
// * 72000 / 96 is 225000. 100 * 72000 / 7 is 1028571.4, and the fraction is cut off. 65535 * 72000
// is about 4.7 thousand million, too much for a 32-bit coordinate, so that size is refused.
TEST(BitmapSizeTest, PixelsAtAResolutionOrTheSizeOnPaper)
{
    QCUnit::SetupTable(72000);
    const struct {
        const char* what;
        LONG width, height;
        int xDpi, yDpi;
        bool usePixels;
        int resolution;
        bool ok;
        CSize size;
    } cases[] = {
        { "pixels at 72 dpi", 300, 150, 300, 150, true, 72, true, CSize(300000, 150000) },
        { "pixels at the bitmap's own", 300, 150, 300, 150, true, 0, true, CSize(72000, 72000) },
        { "a resolution below 1 is the bitmap's", 300, 150, 300, 150, true, -5, true, CSize(72000, 72000) },
        { "no vertical resolution: the horizontal", 300, 150, 300, 0, true, 0, true, CSize(72000, 36000) },
        { "none at all: the screen's", 300, 150, 0, 0, true, 0, true, CSize(225000, 112500) },
        { "integer arithmetic", 100, 100, 7, 7, true, 0, true, CSize(1028571, 1028571) },
        { "on paper", 300, 150, 300, 150, false, 0, true, CSize(72000, 72000) },
        { "on paper, truncated", 100, 100, 7, 7, false, 0, true, CSize(1028571, 1028571) },
        { "beyond the coordinates", 65535, 1, 1, 1, true, 0, false, CSize() },
        { "beyond the coordinates on paper", 65535, 1, 1, 1, false, 0, false, CSize() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kernel::CPtr<QuarnGDI::BitmapResource> resource =
            new QuarnGDI::BitmapResource(new QuarnGDI::CLtBitmap(c.width, c.height, 8), c.xDpi, c.yDpi);
        // The size starts at a value no case expects, so a write on the refusing path would show.
        CSize size(-1, -1);
        EXPECT_EQ(GetBitmapResourceSize(resource.Get(), c.usePixels, size, c.resolution), c.ok);
        EXPECT_EQ(size, c.ok ? c.size : CSize(-1, -1)) << "a refused size leaves the output alone";
        // GetBitmapSize takes no resolution, so it has to agree with a resolution of 0, the
        // bitmap's own.
        if (c.resolution == 0) {
            CSize same(-1, -1);
            EXPECT_EQ(GetBitmapSize(resource.Get(), c.usePixels, same), c.ok);
            EXPECT_EQ(same, size);
        }
    }
}

TEST(BitmapSizeTest, NoResourceOrNoBitmapHasNoSize)
{
    // Three ways to have no picture: a null pointer, a bitmap resource without a bitmap, and a
    // resource of another class.
    Kernel::CPtr<QuarnGDI::BitmapResource> empty = new QuarnGDI::BitmapResource;
    Kernel::CPtr<COtherResource> other = new COtherResource;
    CSize size(-1, -1);
    for (const bool usePixels : { true, false }) {
        EXPECT_FALSE(GetBitmapResourceSize(nullptr, usePixels, size, 72));
        EXPECT_FALSE(GetBitmapResourceSize(empty.Get(), usePixels, size, 72));
        EXPECT_FALSE(GetBitmapResourceSize(other.Get(), usePixels, size, 72));
        EXPECT_FALSE(GetBitmapSize(nullptr, usePixels, size));
        EXPECT_FALSE(GetBitmapSize(empty.Get(), usePixels, size));
        EXPECT_FALSE(GetBitmapSize(other.Get(), usePixels, size));
    }
    // The calls above share one output, so this single check shows that none of them wrote to it.
    EXPECT_EQ(size, CSize(-1, -1));
}

} // namespace
