// Enhanced metafiles as drawing objects: sized from the frame and the
// reference device, through the metafile's own mapping and world transform,
// lines from the current position, skipped records, bitmaps, the fixtures
// another producer made, and records whose counts or offsets lie.
#include "ImportTestSupport.h"

#include "model/objects/metafile/ImportEnhMetafile.h"

#include <QuarnGDI/lines/LineStyle.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace ImportTest;

namespace {

// The frame of an enhanced metafile is given in hundredths of a millimetre, so 2540 is 25.4 mm,
// one inch.
const RECT kInch { 0, 0, 2540, 2540 };

CRect Union(const CBaseDoVector& objects)
{
    CRect all(0, 0, 0, 0);
    for (const auto& object : objects)
        all.UnionRect(all, object->GetBoundsRect(0));
    return all;
}

}  // namespace

TEST(ImportEnhMetafile, AnInchSquareFrameFillsAnInchSquare)
{
    // The square is drawn with as many pixels as the screen counts to an inch, so it is meant to
    // fill the frame whatever the machine's setting.
    auto picture = RecordEnhMetafile(kInch, [](HDC dc) {
        HDC screen = ::GetDC(nullptr);
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
        ::Rectangle(dc, 0, 0, dpi, dpi);
    });
    ASSERT_TRUE(picture->IsValid());
    // 96 pixels at 96 dots an inch make the picture one inch wide. The import below gets an empty
    // target rectangle, so the expected 72000 units come from this size.
    picture->SetBounds(RECT { 0, 0, 96, 96 }, 96);
    const CBaseDoVector objects = Import(*picture, CRect(0, 0, 0, 0));
    ASSERT_EQ(objects.size(), 1u);
    const CRect box = objects[0]->GetBoundsRect(0);
    EXPECT_TRUE(CRect(-1000, -1000, 73000, 73000).PtInRect(box.TopLeft())) << box.left << "," << box.top;
    // At 96 dots an inch a pixel is 750 units, so 1500 leaves two pixels for rounding on the
    // reference device.
    EXPECT_NEAR(box.right, 72000, 1500);
    EXPECT_NEAR(box.bottom, 72000, 1500);
}

TEST(ImportEnhMetafile, MappingWorldTransformsAndLines)
{
    // Within a frame of one inch, drawn in the anisotropic mapping of a
    // 1000-unit window onto the whole frame.
    auto picture = RecordEnhMetafile(kInch, [](HDC dc) {
        HDC screen = ::GetDC(nullptr);
        // The viewport takes this many pixels for the window's 1000 units, which spreads the
        // window over the inch of the frame. The import then goes into a square of 100000, so one
        // drawing unit becomes 100.
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, 1000, 1000, nullptr);
        ::SetViewportExtEx(dc, dpi, dpi, nullptr);
        ::MoveToEx(dc, 0, 0, nullptr);
        ::LineTo(dc, 500, 0);
        ::LineTo(dc, 500, 500);
        // GDI itself moves the current position to 100, 100 with this call. The import skips the
        // record, so the next line has to start at 500, 500, where the last LineTo ended.
        const POINT skipped[] = { { 0, 0 }, { 100, 100 } };
        ::PolylineTo(dc, skipped, 2);  // neither an object nor a move
        ::LineTo(dc, 1000, 500);
        ::SaveDC(dc);
        ::SetGraphicsMode(dc, GM_ADVANCED);
        // A shift of 100 to the right and nothing else. GDI accepts a world transform only in the
        // advanced graphics mode, which is why the mode is set first.
        const XFORM shift { 1, 0, 0, 1, 100, 0 };
        ::SetWorldTransform(dc, &shift);
        ::Rectangle(dc, 0, 0, 100, 100);
        ::RestoreDC(dc, -1);
        ::Ellipse(dc, 0, 0, 100, 100);
    });
    ASSERT_TRUE(picture->IsValid());
    const CBaseDoVector objects = Import(*picture, CRect(0, 0, 100000, 100000));
    // Three lines, the rectangle and the ellipse; the skipped polyline adds none.
    ASSERT_EQ(objects.size(), 5u);
    auto isNear = [](CPoint a, CPoint b) { return std::abs(a.x - b.x) <= 1500 && std::abs(a.y - b.y) <= 1500; };
    // Each line starts where the one before ended, and LineTo carries only the end point, so a
    // lost current position shows in the first point of a pair. For example, 500, 500 becomes
    // 50000, 50000.
    const std::pair<CPoint, CPoint> lines[] = {
        { CPoint(0, 0), CPoint(50000, 0) },
        { CPoint(50000, 0), CPoint(50000, 50000) },
        { CPoint(50000, 50000), CPoint(100000, 50000) },
    };
    for (size_t i = 0; i < 3; ++i) {
        const auto ends = Ends(objects[i].Get());
        EXPECT_TRUE(isNear(ends.first, lines[i].first) && isNear(ends.second, lines[i].second))
            << i << ": " << ends.first.x << "," << ends.first.y << " " << ends.second.x << "," << ends.second.y;
    }
    // The world transform moved the rectangle; the restored state did not.
    const CRect moved = objects[3]->GetBoundsRect(0), kept = objects[4]->GetBoundsRect(0);
    // The rectangle from 0 to 100 is shifted to 100 to 200, which gives 10000 to 20000. The
    // ellipse has the same coordinates but follows RestoreDC, so it starts at 0 again.
    EXPECT_NEAR(moved.left, 10000, 1500);
    EXPECT_NEAR(moved.right, 20000, 1500);
    EXPECT_NEAR(kept.left, 0, 1500);
    // Tells the ellipse from the rectangle, as the bounds alone would not show which shape was
    // built.
    EXPECT_EQ(As<CQsGroup1Do>(objects, 4)->GetKind(), 1);
}

TEST(ImportEnhMetafile, ASettingAlreadyInForceDoesNotRebuildTheTransform)
{
    auto picture = RecordEnhMetafile(kInch, [](HDC dc) { ::Rectangle(dc, 0, 0, 10, 10); });
    // The raw bytes are needed for the header, whose bounds give the extent that is set again
    // below.
    std::vector<BYTE> bits = EnhBits(*picture);
    ENHMETAHEADER header {};
    std::memcpy(&header, bits.data(), sizeof header);
    CBaseDoVector objects;
    CImportEnhMetafile reader(objects, nullptr);
    reader.Import(*picture, CRect(0, 0, 72000, 72000));
    // The import itself may rebuild the transform as it reads, so the count after it is the base
    // for the comparisons.
    const int rebuilt = reader.GetRebuildCount();
    HDC dc = ::GetDC(nullptr);
    // A record laid out by hand: type, size in bytes, then the two extents. They are the width and
    // height of the header's bounds, which the reader is expected to have in force already.
    const LONG ext[4] = { EMR_SETWINDOWEXTEX, 16, header.rclBounds.right - header.rclBounds.left,
                          header.rclBounds.bottom - header.rclBounds.top };
    reader.HandleRecord(dc, nullptr, reinterpret_cast<const ENHMETARECORD*>(ext), 0);
    EXPECT_EQ(reader.GetRebuildCount(), rebuilt);
    // Extents that differ from the ones in force have to cause exactly one more rebuild.
    const LONG other[4] = { EMR_SETWINDOWEXTEX, 16, 7, 9 };
    reader.HandleRecord(dc, nullptr, reinterpret_cast<const ENHMETARECORD*>(other), 0);
    EXPECT_EQ(reader.GetRebuildCount(), rebuilt + 1);
    // A scale with numerators equal to their denominators changes nothing;
    // zero denominators leave the extent.
    const LONG same[6] = { EMR_SCALEWINDOWEXTEX, 24, 3, 3, 5, 5 };
    reader.HandleRecord(dc, nullptr, reinterpret_cast<const ENHMETARECORD*>(same), 0);
    EXPECT_EQ(reader.GetRebuildCount(), rebuilt + 1);
    // The numerators stay at 3 and 5 and both denominators are 0, which can't be divided by.
    const LONG zero[6] = { EMR_SCALEWINDOWEXTEX, 24, 3, 0, 5, 0 };
    reader.HandleRecord(dc, nullptr, reinterpret_cast<const ENHMETARECORD*>(zero), 0);
    // 7 and 9 are the extents from the record before the two scalings, so neither of those changed
    // them.
    EXPECT_EQ(reader.GetState().windowExtX, 7);
    EXPECT_EQ(reader.GetState().windowExtY, 9);
    ::ReleaseDC(nullptr, dc);
}

TEST(ImportEnhMetafile, FixturesOfAnotherProducerImport)
{
    // Its reference device has 3.2 pixels to the millimetre and a frame of
    // one inch: a pixel is 72000 / 81.28 units. The shapes reach past the
    // frame; the Bezier curve is skipped.
    const double unit = 72000 / 81.28;
    // Turns a pixel position of the fixture into drawing units, rounded to the nearest: at(10) is
    // 8858 and at(80) is 70866.
    auto at = [unit](double v) { return static_cast<LONG>(std::lround(v * unit)); };
    struct Case {
        const char* file;
        size_t objects;
        CRect first;
    } cases[] = {
        { "libemf_mapped.emf", 1, CRect(at(20), at(20), at(80), at(80)) },
        { "libemf_shapes.emf", 5, CRect(at(10), at(10), at(50), at(50)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<BYTE> bits = ReadFixture(c.file);
        // An unread fixture shows up as no bytes, and is reported here rather than as a metafile
        // that fails to load.
        ASSERT_FALSE(bits.empty());
        CEnhMetafile picture;
        ASSERT_TRUE(picture.LoadFromBits(static_cast<UINT>(bits.size()), bits.data()));
        // The target is one inch like the frame, so the units to a pixel worked out above hold
        // without another scaling.
        const CBaseDoVector objects = Import(picture, CRect(0, 0, 72000, 72000));
        ASSERT_EQ(objects.size(), c.objects);
        auto* pShape = As<CQsGroup1Do>(objects, 0);
        ASSERT_NE(pShape, nullptr);
        const CRect box = pShape->GetBoundsRect(0);
        // Two units are enough here, against 1500 in the tests that record on the spot: these
        // files bring their own reference device, so the machine's screen has no part in the
        // result.
        EXPECT_NEAR(box.left, c.first.left, 2);
        EXPECT_NEAR(box.top, c.first.top, 2);
        EXPECT_NEAR(box.right, c.first.right, 2);
        EXPECT_NEAR(box.bottom, c.first.bottom, 2);
    }
}

TEST(ImportEnhMetafile, BitmapsBecomePictures)
{
    auto picture = RecordEnhMetafile(kInch, [](HDC dc) {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        // A 2 by 2 picture of 32-bit pixels needs neither a colour table nor row padding, so the
        // four DWORDs are the whole of its bits.
        info.bmiHeader.biWidth = 2;
        info.bmiHeader.biHeight = 2;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        const DWORD pixels[4] = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF };
        ::StretchDIBits(dc, 10, 10, 20, 20, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
    });
    const CBaseDoVector objects = Import(*picture, CRect(0, 0, 72000, 72000));
    ASSERT_EQ(objects.size(), 1u);
    auto* pBitmap = As<CNewBitmapDo>(objects, 0);
    ASSERT_NE(pBitmap, nullptr);
    // The picture keeps the 2 pixels of its source. The stretching to 20 by 20 goes into the
    // object's size on the drawing.
    EXPECT_EQ(pBitmap->GetBitmapResource()->GetBitmap()->Width(), 2);
    EXPECT_GT(pBitmap->GetBoundsRect(0).Width(), 0);
}

TEST(ImportEnhMetafile, RecordsWhoseCountsOrOffsetsLieBuildNothing)
{
    // One polygon, one double polygon and one bitmap, each of which becomes one object. Every case
    // below damages one record of the three.
    auto source = RecordEnhMetafile(kInch, [](HDC dc) {
        const POINT pts[] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 20, 20 }, { 30, 20 }, { 30, 30 } };
        ::Polygon(dc, pts, 3);
        const INT counts[] = { 3, 3 };
        ::PolyPolygon(dc, pts, counts, 2);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 1;
        info.bmiHeader.biHeight = 1;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        const DWORD pixel = 0;
        ::StretchDIBits(dc, 0, 0, 5, 5, 0, 0, 1, 1, &pixel, &info, DIB_RGB_COLORS, SRCCOPY);
    });
    const std::vector<BYTE> good = EnhBits(*source);
    // The undamaged metafile gives three objects, so the 2 expected below means that just the
    // damaged record is missing.
    ASSERT_EQ(Import(*source, CRect(0, 0, 72000, 72000)).size(), 3u);

    struct Case {
        const char* name;
        DWORD type;
        // The offsets follow the Windows record structures: 8 bytes of type and size and 16 of
        // bounds, so the first count is at 24.
        size_t field;  // byte offset in the record
        // Some values are picked to overflow 32-bit sums: 0x40000000 points of 4 bytes come to 0,
        // and an offset of 0xFFFFFFF0 plus a header of 40 bytes comes to 0x18. Others simply reach
        // beyond the record, and two points are too few for a polygon.
        DWORD value;
    } cases[] = {
        { "polygon count", EMR_POLYGON16, 24, 0x40000000 },
        { "polygon count just past", EMR_POLYGON16, 24, 40 },
        { "polygon of two points", EMR_POLYGON16, 24, 2 },
        { "polygons", EMR_POLYPOLYGON16, 24, 0x3FFFFFFF },
        { "polygon points", EMR_POLYPOLYGON16, 28, 0x3FFFFFFF },
        { "polygon's own count", EMR_POLYPOLYGON16, 32, 0xFFFFFFFF },
        { "bitmap header offset", EMR_STRETCHDIBITS, 48, 0xFFFFFFF0 },
        { "bitmap header size", EMR_STRETCHDIBITS, 52, 0x7FFFFFFF },
        { "bits size", EMR_STRETCHDIBITS, 60, 0x7FFFFFFF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> bits = good;
        // 0 means not found. It can't be mistaken for a match, because the header record stands at
        // offset 0.
        size_t at = FindEnhRecord(bits, c.type);
        if (at == 0) {
            // The recorder may have kept 32-bit points.
            at = FindEnhRecord(bits, c.type == EMR_POLYGON16 ? EMR_POLYGON : c.type == EMR_POLYPOLYGON16 ? EMR_POLYPOLYGON : c.type);
        }
        ASSERT_NE(at, 0u);
        // The records with 16-bit and with 32-bit points have the same fields up to the points, so
        // the offset fits whichever of the two was found.
        PutDword(bits, at + c.field, c.value);
        CEnhMetafile damaged;
        // The damaged bytes still load as a metafile, so it falls to the import to notice the
        // false count or offset.
        ASSERT_TRUE(damaged.LoadFromBits(static_cast<UINT>(bits.size()), bits.data()));
        // The reading goes on past a bad record: the two sound ones still become objects, wherever
        // the damaged one stands.
        EXPECT_EQ(Import(damaged, CRect(0, 0, 72000, 72000)).size(), 2u);
    }
}

namespace {

// Notes the import's progress each time a pen's width is converted.
class WatchedImport : public CImportEnhMetafile
{
public:
    using CImportEnhMetafile::CImportEnhMetafile;
    double ConvertLength(double length) const override
    {
        // The import holds a progress only while it runs.
        const QCProgress* pProgress = GetProgress();
        // -1 stands for a conversion without a progress, which the comparison with 0 in the test
        // would catch.
        seen.push_back(pProgress != nullptr ? pProgress->GetPos() : -1);
        if (pProgress != nullptr)
            end = pProgress->GetEnd();
        // The length is passed on to the base class unchanged, so watching has no effect on what
        // is imported.
        return CImportEnhMetafile::ConvertLength(length);
    }
    // Mutable because ConvertLength is const and still has to take notes.
    mutable std::vector<int> seen;
    mutable int end { 0 };
};

}  // namespace

TEST(ImportEnhMetafile, ProgressRunsOverTheMetafilesBytesForOneImport)
{
    auto picture = RecordEnhMetafile(kInch, [](HDC dc) {
        // Each rectangle drawn with this pen has its width converted once, which gives the watcher
        // one look at the progress per object.
        HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
        HGDIOBJ old = ::SelectObject(dc, pen);
        for (int i = 0; i < 3; ++i)
            ::Rectangle(dc, 10 * i, 0, 10 * i + 8, 8);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    });
    ASSERT_TRUE(picture->IsValid());
    ENHMETAHEADER header {};
    // 88 bytes are the basic part of the header, before the fields added to it later; nBytes lies
    // within it.
    ASSERT_GE(::GetEnhMetaFileHeader(picture->GetHandle(), sizeof header, &header), 88u);
    CBaseDoVector objects;
    WatchedImport import(objects, nullptr);
    import.Import(*picture, CRect(0, 0, 72000, 72000));
    ASSERT_EQ(objects.size(), 3u);
    // Running while the records are read, moving on by their sizes, over
    // the metafile's bytes; gone once the import ends.
    ASSERT_EQ(import.seen.size(), 3u);
    // The first rectangle comes after the header and the pen's records, so some bytes have been
    // counted by then.
    EXPECT_GT(import.seen[0], 0);
    EXPECT_LT(import.seen[0], import.seen[1]);
    EXPECT_LT(import.seen[1], import.seen[2]);
    // The end of the range is the metafile's size in bytes, the same measure the positions advance
    // by.
    EXPECT_EQ(import.end, static_cast<int>(header.nBytes));
    // The reader lives on after the import, so it must not keep pointing at a progress that is
    // over.
    EXPECT_EQ(import.GetProgress(), nullptr);
}
