// Windows metafiles as drawing objects: the mapping from the metafile's
// window into the target, the saved states, lines from the current position,
// the records with too few points, pens and brushes as styles, bitmaps, and
// records whose counts or extents would read past them or divide by zero.
#include "ImportTestSupport.h"

#include "model/pictures/ResourceBitmap.h"

#include <TestSupport/TempFolder.h>

#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/colour/RGBColour.h>

#include <gtest/gtest.h>

using namespace ImportTest;

namespace {

// The corner lies away from zero and the sides differ (100000 wide, 200000 tall), so a lost offset
// or swapped axes would show in the expected points.
const CRect kTarget(10000, 20000, 110000, 220000);

// Gives CLR_INVALID when the fill is not solid or its colour is not RGB. No RGB() value equals
// that, so a comparison with the wrong kind of fill fails instead of dereferencing null.
COLORREF SolidColour(const QuarnGDI::CFill& fill)
{
    const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&fill);
    const auto* pColour = pSolid ? dynamic_cast<const QuarnGDI::CRGBColour*>(pSolid->GetColour()) : nullptr;
    return pColour ? pColour->GetColour() : CLR_INVALID;
}

}  // namespace

TEST(ImportMetafile, WithoutAWindowExtentEveryUnitSpansTheTarget)
{
    // Extent 1, 1: the point (1, 1) is the target's far corner.
    auto picture = MetafileOf(MetaBits({ MetaRecord(META_POLYLINE, { 2, 0, 0, 1, 1 }) }));
    ASSERT_NE(picture, nullptr);
    const CBaseDoVector objects = Import(*picture, kTarget);
    ASSERT_EQ(objects.size(), 1u);
    // The record holds the count 2, then x and y of each point. (0, 0) lands on (10000, 20000),
    // and (1, 1) a full 100000 by 200000 further on.
    EXPECT_EQ(Ends(objects[0].Get()), std::make_pair(kTarget.TopLeft(), kTarget.BottomRight()));
}

TEST(ImportMetafile, MappingRecordsAndSavedStates)
{
    // Metafile parameters run backwards, y before x: { 200, 100 } is a window 100 wide and 200
    // high, so one unit is 1000 document units on both axes. Origins are subtracted first: with
    // the origin at x 25, y 50, the point (50, 100) becomes (25, 50) and lands at 25000, 50000
    // from the corner. The scale record lists denominator then numerator, y first; 2, 1, 2, 1
    // halves the window to 50 x 100 and so doubles the unit to 2000.
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        // Where the first point of the common polyline, (50, 100), must land. A zero extent counts
        // as 1, which gives 50 * 100000 and 100 * 200000 from the corner.
        CPoint first;
    } cases[] = {
        { "window 100 x 200", { MetaRecord(META_SETWINDOWEXT, { 200, 100 }) }, CPoint(10000 + 50000, 20000 + 100000) },
        { "origin moved", { MetaRecord(META_SETWINDOWEXT, { 200, 100 }), MetaRecord(META_SETWINDOWORG, { 50, 25 }) },
          CPoint(10000 + 25000, 20000 + 50000) },
        { "origin offset", { MetaRecord(META_SETWINDOWEXT, { 200, 100 }), MetaRecord(META_OFFSETWINDOWORG, { -100, 0 }) },
          CPoint(10000 + 50000, 20000 + 200000) },
        { "restored origin",
          { MetaRecord(META_SETWINDOWEXT, { 200, 100 }), MetaRecord(META_SAVEDC, {}), MetaRecord(META_SETWINDOWORG, { 50, 25 }),
            MetaRecord(META_RESTOREDC, { static_cast<WORD>(-1) }) },
          CPoint(10000 + 50000, 20000 + 100000) },
        { "restore with nothing saved", { MetaRecord(META_SETWINDOWEXT, { 200, 100 }), MetaRecord(META_RESTOREDC, { 0xFFFF }) },
          CPoint(10000 + 50000, 20000 + 100000) },
        { "extent halved", { MetaRecord(META_SETWINDOWEXT, { 200, 100 }), MetaRecord(META_SCALEWINDOWEXT, { 2, 1, 2, 1 }) },
          CPoint(10000 + 100000, 20000 + 200000) },
        // Zero extents and denominators: no division, the picture stays bounded.
        { "zero extent", { MetaRecord(META_SETWINDOWEXT, { 0, 0 }) }, CPoint(10000 + 5000000, 20000 + 20000000) },
        { "zero denominators", { MetaRecord(META_SETWINDOWEXT, { 200, 100 }), MetaRecord(META_SCALEWINDOWEXT, { 0, 7, 0, 7 }) },
          CPoint(10000 + 50000, 20000 + 100000) },
    };
    // Not const, because each case gets the polyline appended to its own records.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come last: the mapping records act only on what is played after them. Polyline
        // points, unlike the window records, are stored x first.
        c.records.push_back(MetaRecord(META_POLYLINE, { 2, 50, 100, 60, 120 }));
        // MetaBits takes an initializer list, which cannot be made from a vector at run time, so
        // the records are joined and passed as one block.
        Bytes body;
        for (const Bytes& r : c.records)
            body.Append(r);
        auto picture = MetafileOf(MetaBits({ body }));
        ASSERT_NE(picture, nullptr);
        const CBaseDoVector objects = Import(*picture, kTarget);
        ASSERT_EQ(objects.size(), 1u);
        // Ends gives (0, 0) for an object that is not a curve, and no case expects that point.
        EXPECT_EQ(Ends(objects[0].Get()).first, c.first);
    }
}

TEST(ImportMetafile, LinesRunFromTheCurrentPosition)
{
    // A window of 100 x 100 on a target of 100000 makes each unit 1000 document units.
    auto picture = RecordMetafile([](HDC dc) {
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, 100, 100, nullptr);
        ::MoveToEx(dc, 0, 0, nullptr);
        ::LineTo(dc, 10, 0);
        ::LineTo(dc, 10, 10);
    });
    const CBaseDoVector objects = Import(*picture, CRect(0, 0, 100000, 100000));
    // MoveToEx builds no object and each LineTo builds one of its own. The second must start where
    // the first ended, (10, 0), not at the last MoveToEx.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(Ends(objects[0].Get()), std::make_pair(CPoint(0, 0), CPoint(10000, 0)));
    EXPECT_EQ(Ends(objects[1].Get()), std::make_pair(CPoint(10000, 0), CPoint(10000, 10000)));
}

TEST(ImportMetafile, ShapesAndTheirStyles)
{
    auto picture = RecordMetafile([](HDC dc) {
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, 100, 100, nullptr);
        // This brush stays selected for the rectangle, the ellipse and the open polyline, so the
        // polyline's missing fill below comes from its being open and not from the lack of a
        // brush.
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
        HPEN blue = ::CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
        ::SelectObject(dc, red);
        ::SelectObject(dc, blue);
        ::Rectangle(dc, 10, 10, 40, 30);
        ::Ellipse(dc, 50, 50, 90, 70);
        const POINT open[] = { { 0, 0 }, { 20, 20 }, { 40, 0 } };
        ::Polyline(dc, open, 3);  // open: never filled
        ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        // Width 0 would scale to 0, so this pen shows the minimum width the import gives a line.
        HPEN thin = ::CreatePen(PS_SOLID, 0, RGB(0, 128, 0));
        ::SelectObject(dc, thin);
        // The first point is not repeated at the end, so a closed curve can only come from the
        // polygon record itself. The same points serve below with a count of 2.
        const POINT tri[] = { { 0, 0 }, { 10, 0 }, { 5, 8 } };
        ::Polygon(dc, tri, 3);
        ::SelectObject(dc, ::GetStockObject(NULL_PEN));
        ::Polygon(dc, tri, 2);  // too few points
        ::Polyline(dc, tri, 2); // enough for a line
        ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
        ::DeleteObject(red);
        ::DeleteObject(blue);
        ::DeleteObject(thin);
    });
    const CBaseDoVector objects = Import(*picture, CRect(0, 0, 100000, 100000));
    // Seven drawing calls less one: rectangle, ellipse, open polyline, triangle and two-point
    // polyline remain. The two-point polygon leaves no gap, so the last polyline has index 4.
    ASSERT_EQ(objects.size(), 5u);

    auto* pRect = As<CQsGroup1Do>(objects, 0);
    ASSERT_NE(pRect, nullptr);
    // The group object tells its shapes apart by kind: 0 for the rectangle, 1 for the ellipse.
    EXPECT_EQ(pRect->GetKind(), 0);
    // The edges are the recorded coordinates times 1000, with nothing added for the 2000-wide
    // outline.
    EXPECT_EQ(pRect->GetBoundsRect(0), CRect(10000, 10000, 40000, 30000));
    EXPECT_EQ(SolidColour(pRect->GetFill(false, false)), RGB(255, 0, 0));
    EXPECT_EQ(SolidColour(pRect->GetLineFill()), RGB(0, 0, 255));
    EXPECT_DOUBLE_EQ(pRect->GetLineStyle()->GetWidth(), 2000.0);  // pen width scaled like the drawing
    auto* pEllipse = As<CQsGroup1Do>(objects, 1);
    ASSERT_NE(pEllipse, nullptr);
    EXPECT_EQ(pEllipse->GetKind(), 1);
    EXPECT_EQ(pEllipse->GetBoundsRect(0), CRect(50000, 50000, 90000, 70000));

    auto* pOpen = As<CPolyCurveDo>(objects, 2);
    ASSERT_NE(pOpen, nullptr);
    EXPECT_TRUE(pOpen->GetFill(false, false).IsNone());
    EXPECT_FALSE(pOpen->IsCurveClosed());

    auto* pHollow = As<CPolyCurveDo>(objects, 3);
    ASSERT_NE(pHollow, nullptr);
    EXPECT_TRUE(pHollow->IsCurveClosed());
    EXPECT_TRUE(pHollow->GetFill(false, false).IsNone());
    EXPECT_DOUBLE_EQ(pHollow->GetLineStyle()->GetWidth(), 500.0);  // a hairline: half a point
    EXPECT_EQ(SolidColour(pHollow->GetLineFill()), RGB(0, 128, 0));

    // A null pen does not drop the object; the line is built with an empty line style.
    auto* pLine = As<CPolyCurveDo>(objects, 4);
    ASSERT_NE(pLine, nullptr);
    EXPECT_TRUE(pLine->GetLineStyle()->IsNone());  // the null pen
}

TEST(ImportMetafile, PolyPolygonsBitmapsAndOpaqueText)
{
    // A 40-byte header for 2 x 2 pixels at 24 bits, uncompressed. A row is 6 bytes padded to 8, so
    // two rows need the 16 bytes written below.
    TestSupport::Bytes dib;
    dib.Dword(40).Dword(2).Dword(2).Word(1).Word(24).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
    for (int i = 0; i < 16; ++i)
        dib.Byte(static_cast<BYTE>(i * 15));
    // Built by hand because MetaRecord takes a fixed list of words and cannot append the bitmap.
    // The size counts words: 3 for the header, 10 parameters and 56 / 2 = 28 for the DIB, 41 in
    // all.
    Bytes stretch;
    // ROP, source height, width, y, x, destination height, width, y, x, DIB.
    stretch.Dword(static_cast<DWORD>(3 + 10 + dib.size() / 2)).Word(META_DIBSTRETCHBLT);
    // The raster operation SRCCOPY, 0x00CC0020, goes in as two words, low word first.
    for (int p : { 0x0020, 0x00CC, 2, 2, 0, 0, 40, 30, 10, 20 })
        stretch.Word(static_cast<WORD>(p));
    stretch.Append(dib);
    auto picture = MetafileOf(MetaBits({
        MetaRecord(META_SETWINDOWEXT, { 100, 100 }),
        MetaRecord(META_POLYPOLYGON, { 2, 3, 4, 0, 0, 10, 0, 5, 5, 20, 20, 30, 20, 30, 30, 20, 30 }),
        stretch,
        // y, x, count, options (opaque), rectangle, then "ab".
        MetaRecord(META_EXTTEXTOUT, { 5, 5, 2, ETO_OPAQUE, 1, 2, 11, 12, 0x6261 }),
        MetaRecord(META_EXTTEXTOUT, { 5, 5, 2, 0, 0x6261 }),
    }));
    ASSERT_NE(picture, nullptr);
    const CBaseDoVector objects = Import(*picture, CRect(0, 0, 100000, 100000));
    // Import passes no text root, so neither text record yields text. The opaque one still gives
    // its background rectangle; the other gives nothing.
    ASSERT_EQ(objects.size(), 3u);
    auto* pShapes = As<CPolyCurveDo>(objects, 0);
    ASSERT_NE(pShapes, nullptr);
    // Both polygons, of 3 and 4 points, become curves of one object, and the bounds cover the two
    // together.
    EXPECT_EQ(pShapes->GetCurveCount(), 2);
    EXPECT_EQ(pShapes->GetBoundsRect(0), CRect(0, 0, 30000, 30000));
    auto* pBitmap = As<CNewBitmapDo>(objects, 1);
    ASSERT_NE(pBitmap, nullptr);
    // Destination x 20, y 10, width 30 and height 40 give 20 to 50 across and 10 to 50 down, times
    // 1000.
    EXPECT_EQ(pBitmap->GetBoundsRect(0), CRect(20000, 10000, 50000, 50000));
    auto* pBackground = As<CQsGroup1Do>(objects, 2);
    ASSERT_NE(pBackground, nullptr);
    EXPECT_EQ(pBackground->GetBoundsRect(0), CRect(1000, 2000, 11000, 12000));
    EXPECT_TRUE(pBackground->GetLineStyle()->IsNone());
}

TEST(ImportMetafile, RecordsWhoseCountsRunPastThemBuildNothing)
{
    // MetaRecord writes a true size for each record, so only the contents overreach: point or
    // polygon counts beyond the words present, too few coordinates, a DIB cut off after its header
    // size, and an opaque text without its rectangle.
    const Bytes damaged[] = {
        MetaRecord(META_POLYLINE, { 50, 0, 0, 1, 1 }),
        MetaRecord(META_POLYGON, { 0xFFFF, 0, 0, 1, 1, 2, 2 }),
        MetaRecord(META_POLYPOLYGON, { 2, 3, 0xFFFF, 0, 0, 1, 1, 2, 2 }),
        MetaRecord(META_POLYPOLYGON, { 0xFFFF }),
        MetaRecord(META_RECTANGLE, { 1, 2 }),
        MetaRecord(META_LINETO, { 1 }),
        MetaRecord(META_STRETCHDIB, { 0x20, 0xCC, 0, 2, 2, 0, 0, 40, 30, 10, 20, 40, 0 }),
        MetaRecord(META_DIBSTRETCHBLT, { 0x20, 0xCC }),
        MetaRecord(META_EXTTEXTOUT, { 5, 5, 2, ETO_OPAQUE }),
    };
    for (const Bytes& record : damaged) {
        // Each record stands alone in its metafile, so an object could come from nowhere else.
        auto picture = MetafileOf(MetaBits({ record }));
        // The metafile itself must load; the damage is met only when the records are played.
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(Import(*picture, kTarget).empty()) << TestSupport::Hex(record);
    }
}

TEST(ImportMetafile, APlaceableHeaderGivesTheWindowAndTheSize)
{
    // The rectangle's words are bottom, right, top, left. No window record is present, so the
    // window has to come from the placeable bounds.
    const Bytes inner = MetaBits({ MetaRecord(META_RECTANGLE, { 1440, 2880, 0, 0 }) });
    // Key, handle, bounds 0, 0, 2880, 1440, 1440 units per inch, reserved, checksum.
    Bytes file;
    file.Dword(0x9AC6CDD7).Word(0).Word(0).Word(0).Word(2880).Word(1440).Word(1440).Dword(0);
    // The checksum is the XOR of the ten little-endian words before it, 20 bytes, so it must be
    // computed before it is appended at offset 20.
    WORD sum = 0;
    for (size_t i = 0; i < file.size(); i += 2)
        sum ^= static_cast<WORD>(file[i] | (file[i + 1] << 8));
    file.Word(sum).Append(inner);
    CMetafile picture;
    ASSERT_TRUE(picture.LoadFromFileBytes(file.data(), file.size()));
    ASSERT_TRUE(picture.HasPlaceableBounds());
    // An empty target: two inches by one at the target's corner.
    const CBaseDoVector objects = Import(picture, CRect(5000, 5000, 5000, 5000));
    ASSERT_EQ(objects.size(), 1u);
    // One inch is 72000 document units: 2880 / 1440 is 2 inches across and 1440 / 1440 is 1 inch
    // down.
    EXPECT_EQ(objects[0]->GetBoundsRect(0), CRect(5000, 5000, 5000 + 144000, 5000 + 72000));
    // A wrong checksum is refused.
    file[20] ^= 1;
    // Only the low checksum byte at offset 20 has changed since the load that succeeded, so
    // nothing else can cause the refusal.
    CMetafile bad;
    EXPECT_FALSE(bad.LoadFromFileBytes(file.data(), file.size()));
}

TEST(ImportGdiFile, PicturesOfOtherKindsImportNothing)
{
    class COther : public CGdiFile
    {
    public:
        // Reports itself valid, so the import must refuse it for its kind alone.
        bool IsValid() const override { return true; }
    } other;
    // Shared by the three calls and checked once at the end: a refused import must leave the
    // vector as it was.
    CBaseDoVector objects;
    EXPECT_FALSE(ImportGdiFile(objects, CRect(0, 0, 10, 10), &other, nullptr));
    EXPECT_FALSE(ImportGdiFile(objects, CRect(0, 0, 10, 10), nullptr, nullptr));
    CMetafile empty;
    EXPECT_FALSE(ImportGdiFile(objects, CRect(0, 0, 10, 10), &empty, nullptr));
    EXPECT_TRUE(objects.empty());
}

TEST(ImportGdiFile, BitmapPicturesBecomeOnePictureEach)
{
    TestSupport::TempFolder folder;
    // A picture file named by a resource bitmap, loaded by its signature.
    Kernel::CPtr<QuarnGDI::CLtBitmap> png = new QuarnGDI::CLtBitmap(6, 3, 24);
    const std::string pngPath = folder.Native("picture.png");
    ASSERT_TRUE(png->Save(CString(pngPath.c_str())));
    // The extension promises a picture but the content is text, so it must build nothing.
    const std::string junkPath = folder.Native("junk.png");
    { std::ofstream(junkPath) << "not a picture"; }

    struct Case {
        std::string file;
        // Import drops the result of ImportGdiFile, so a failed load shows only as a count of 0.
        size_t objects;
    } cases[] = { { pngPath, 1 }, { junkPath, 0 }, { folder.Native(""), 0 }, { folder.Native("missing.png"), 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CResourceBitmap picture(CString(c.file.c_str()));
        const CBaseDoVector objects = Import(picture, CRect(1000, 1000, 7000, 4000));
        ASSERT_EQ(objects.size(), c.objects);
        if (c.objects == 1) {
            auto* pBitmap = As<CNewBitmapDo>(objects, 0);
            ASSERT_NE(pBitmap, nullptr);
            EXPECT_EQ(pBitmap->GetBoundsRect(0), CRect(1000, 1000, 7000, 4000));
            // The bitmap keeps its own 6 pixels, though the object is stretched over a target 6000
            // wide.
            EXPECT_EQ(pBitmap->GetBitmapResource()->GetBitmap()->Width(), 6);
        }
    }

    // A packed DIB with no rectangle takes its size at 96 pixels an inch.
    TestSupport::Bytes dib;
    dib.Dword(40).Dword(2).Dword(2).Word(1).Word(24).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
    for (int i = 0; i < 16; ++i)
        dib.Byte(static_cast<BYTE>(i));
    // Packed means the header is followed directly by the pixels, with no file header before it.
    CDIBitmap packed;
    ASSERT_TRUE(packed.LoadFromPacked(dib.data(), dib.size()));
    const CBaseDoVector objects = Import(packed, CRect(500, 500, 500, 500));
    ASSERT_EQ(objects.size(), 1u);
    // 2 pixels / 96 * 72000 = 1500 on each side, measured from the corner of the empty target.
    EXPECT_EQ(objects[0]->GetBoundsRect(0), CRect(500, 500, 500 + 1500, 500 + 1500));
}
