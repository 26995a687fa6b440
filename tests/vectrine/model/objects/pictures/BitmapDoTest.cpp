// The older picture object: empty and degenerate when new, placed by its
// bounds, carried through an archive, and read from the older schemas.
#include "PicturesTestSupport.h"

#include "model/base/ArrayPoint.h"
#include "model/base/Curve.h"
#include "model/base/LtGeneral.h"
#include "model/objects/pictures/BitmapDo.h"
#include "model/pictures/DIBitmap.h"

#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A 4 x 2 pixel 24-bit packed DIB.
std::unique_ptr<CDIBitmap> MakeDib(const RECT& rect)
{
    // This is a 40-byte BITMAPINFOHEADER followed directly by the pixels, since 24-bit images
    // carry no colour table. A row of 4 pixels takes 4 x 3 = 12 bytes, already a multiple of four,
    // so two rows need 24 bytes without padding.
    TestSupport::Bytes dib;
    dib.Dword(40).Dword(4).Dword(2).Word(1).Word(24).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
    for (int i = 0; i < 2 * 12; ++i)
        dib.Byte(static_cast<BYTE>(i * 9));
    auto picture = std::make_unique<CDIBitmap>();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the picture.
    EXPECT_TRUE(picture->LoadFromPacked(dib.data(), dib.size()));
    // The rectangle is independent of the pixel size: the tests pass 400 x 200 units or 40 x 20
    // for the same 4 x 2 pixels.
    picture->m_rect = rect;
    return picture;
}

}  // namespace

TEST(BitmapDo, ANewObjectIsEmptyAndDegenerate)
{
    Kernel::CPtr<CBitmapDo> object = new CBitmapDo;
    EXPECT_TRUE(object->IsDegenerate());
    EXPECT_TRUE(object->GetOutline().IsEmpty());
    // The same -1 comes back from the round trip and from schema 12 below, so it stands for an
    // object whose record set no option.
    EXPECT_EQ(object->GetOption(), -1);
    EXPECT_EQ(object->GetTypeName(), CString(L"Bitmap"));
    EXPECT_EQ(object->GetContextId(), 0);
    CBaseDoVector curves;
    object->ConvertToCurves(curves);
    EXPECT_TRUE(curves.empty());
}

TEST(BitmapDo, BoundsPlaceThePictureAndItsOutline)
{
    const CRect bounds(1000, 2000, 9000, 6000);
    // Without a picture the picture takes the rectangle and no transform.
    Kernel::CPtr<CBitmapDo> empty = new CBitmapDo;
    // With no picture there is nothing to scale, so the bounds go straight into the picture's
    // rectangle and the scale stays 1.
    empty->SetBounds(bounds);
    EXPECT_EQ(CRect(empty->GetPicture().m_rect), bounds);
    EXPECT_TRUE(empty->GetPictureTransform().IsScaleOrTranslate());
    EXPECT_EQ(empty->GetPictureTransform().GetM11(), 1.0);
    EXPECT_EQ(empty->GetBoundsRect(0), bounds);
    EXPECT_EQ(empty->GetBoundsRect(2), bounds);

    // With one, the transform maps its rectangle onto the bounds.
    Kernel::CPtr<CBitmapDo> object = new CBitmapDo;
    // The DIB dies at the end of this statement, and everything below runs after it is gone. The
    // false flag fits an object that has no earlier placement to keep.
    object->SetPicture(*MakeDib(RECT { 0, 0, 400, 200 }), false);
    EXPECT_FALSE(object->IsDegenerate());
    object->SetBounds(bounds);
    // The bounds are 8000 x 4000 and the picture 400 x 200, so the scale is 20 both ways: 400 x 20
    // + 1000 = 9000 and 200 x 20 + 2000 = 6000.
    CRect mapped(0, 0, 400, 200);
    object->GetPictureTransform().ApplyTo(mapped);
    EXPECT_EQ(mapped, bounds);

    object->Transform(Q2DLtGeneral(Q2DLtTranslate(500, -500)));
    EXPECT_EQ(object->GetBoundsRect(0), CRect(1500, 1500, 9500, 5500));

    // A new picture keeping placement keeps the outline's place.
    object->SetPicture(*MakeDib(RECT { 0, 0, 400, 200 }), true);
    EXPECT_EQ(object->GetBoundsRect(0), CRect(1500, 1500, 9500, 5500));
}

// The current format is checked by a round trip. The older ones are checked by writing their
// records by hand, field by field, because Serialize stores the current layout. The order of those
// writes is therefore the format itself, and a swapped or missing field would shift whatever the
// reader takes next.
TEST(BitmapDo, GoesThroughAnArchiveAndReadsSchemaEleven)
{
    Kernel::CPtr<CBitmapDo> object = new CBitmapDo;
    object->SetPicture(*MakeDib(RECT { 0, 0, 40, 20 }), false);
    object->SetBounds(CRect(100, 200, 4100, 2200));
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { object->Serialize(ar); });
    Kernel::CPtr<CBitmapDo> loaded = new CBitmapDo;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { loaded->Serialize(ar); });
    EXPECT_EQ(loaded->GetBoundsRect(0), object->GetBoundsRect(0));
    EXPECT_EQ(loaded->GetPicture().GetDibSize(), object->GetPicture().GetDibSize());
    // The rectangle is still 40 x 20 while the bounds are 4000 x 2000, so the factor of 100 must
    // have travelled in the transform.
    EXPECT_EQ(CRect(loaded->GetPicture().m_rect), CRect(0, 0, 40, 20));
    EXPECT_EQ(loaded->GetOption(), -1);

    // Schema 11: the base, the picture, a rectangle, the older transform and
    // points in 1/1440 inch.
    Kernel::CPtr<CBitmapDo> blank = new CBitmapDo;
    std::unique_ptr<CDIBitmap> picture = MakeDib(RECT { 0, 0, 4, 2 });
    CLtGeneral oldTransform;
    CArrayPoint points;
    for (const CPoint& p : { CPoint(0, 0), CPoint(100, 0), CPoint(100, 40), CPoint(0, 40) })
        points.Add(p);
    const TestSupport::Bytes older = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 11;
        // The qualified call bypasses virtual dispatch and writes just the base part. A plain
        // Serialize call would put the current schema and fields into the older record.
        blank->CBaseDo::Serialize(ar);
        ar << static_cast<CObject*>(picture.get());
        ar << 0 << 0 << 4 << 2;
        oldTransform.Serialize(ar);
        points.Serialize(ar);
    });
    Kernel::CPtr<CBitmapDo> eleven = new CBitmapDo;
    TestSupport::LoadArchive(older, [&](CArchive& ar) { eleven->Serialize(ar); });
    // No option is written above, so the 1 is supplied by the reader for this schema.
    EXPECT_EQ(eleven->GetOption(), 1);
    ASSERT_EQ(eleven->GetOutline().GetSize(), 1);
    EXPECT_TRUE(eleven->GetOutline().GetAt(0)->IsClosed());
    EXPECT_EQ(eleven->GetOutline().GetAt(0)->GetPointCount(), 4);
    // Stored lengths grow by 50: 100 x 50 = 5000 and 40 x 50 = 2000. The default-made transform is
    // scaled by the same factor.
    EXPECT_EQ(eleven->GetBoundsRect(0), CRect(0, 0, 5000, 2000));
    EXPECT_EQ(eleven->GetPictureTransform().GetM11(), 50.0);
    EXPECT_FALSE(eleven->IsDegenerate());

    // Schemas 12 and 13 keep the outline as an older curve list in 1/1440 inch.
    CCurveList outline;
    auto* curve = new CCurve;
    curve->MoveTo(0, 0);
    curve->CurveTo(CPoint(40, -20), CPoint(80, -20), CPoint(120, 0), 1, 1);
    curve->LineTo(120, 60);
    curve->LineTo(0, 60);
    curve->Close();
    outline.Add(curve);
    for (int schema : { 12, 13 }) {
        const TestSupport::Bytes stored = TestSupport::StoreArchive([&](CArchive& ar) {
            ar << schema;
            blank->CBaseDo::Serialize(ar);
            ar << static_cast<CObject*>(picture.get());
            // Schema 12 still carries the rectangle and the points ahead of the outline, while 13
            // drops both and ends with the option instead.
            if (schema == 12) {
                ar << 0 << 0 << 4 << 2;
                oldTransform.Serialize(ar);
                points.Serialize(ar);
            } else
                oldTransform.Serialize(ar);
            outline.Serialize(ar);
            if (schema == 13)
                ar << static_cast<WORD>(7);
        });
        Kernel::CPtr<CBitmapDo> read = new CBitmapDo;
        TestSupport::LoadArchive(stored, [&](CArchive& ar) { read->Serialize(ar); });
        EXPECT_EQ(read->GetOption(), schema == 13 ? 7 : -1) << schema;
        ASSERT_EQ(read->GetOutline().GetSize(), 1) << schema;
        const Q2DCurve& shape = *read->GetOutline().GetAt(0);
        EXPECT_TRUE(shape.IsClosed());
        // One start point, three for the cubic, two line ends and the closing point make 7.
        EXPECT_EQ(shape.GetPointCount(), 7);
        EXPECT_EQ(shape.GetType(1), 0x21);
        // Index 3 is the cubic's end, (120, 0) times 50. The bottom edge is 60 x 50 = 3000.
        EXPECT_EQ(shape.GetPoint(3), CPoint(6000, 0));
        EXPECT_EQ(read->GetBoundsRect(0).bottom, 3000) << schema;
        EXPECT_EQ(read->GetPictureTransform().GetM11(), 50.0);
    }

    // Newer schemas are refused.
    TestSupport::Bytes newer = bytes;
    // The schema number leads the record with its low byte first, so patching one byte is enough.
    newer[0] = 15;
    EXPECT_EQ(TestSupport::LoadCause(newer, [](CArchive& ar) {
                  Kernel::CPtr<CBitmapDo> p = new CBitmapDo;
                  p->Serialize(ar);
              }),
              CArchiveException::badSchema);
}

TEST(DIBitmap, AStoredPictureThatIsNotWholeLoadsEmpty)
{
    std::unique_ptr<CDIBitmap> picture = MakeDib(RECT { 1, 2, 3, 4 });
    TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { picture->Serialize(ar); });
    // The DIB's height made larger than its bits.
    bytes[20 + 8] = 50;
    // The DIB starts at offset 20, after a four-byte count at 16, and its height lies 8 bytes into
    // the header. Fifty rows of 12 bytes would need 600 bytes where 24 are stored. Loading still
    // finishes without an exception and keeps the rectangle.
    CDIBitmap loaded;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_FALSE(loaded.IsValid());
    EXPECT_EQ(CRect(loaded.m_rect), CRect(1, 2, 3, 4));
    // A count past the end of the archive is damage, not an allocation.
    TestSupport::Bytes huge = TestSupport::StoreArchive([&](CArchive& ar) { picture->Serialize(ar); });
    // The four bytes, low one first, make the count 0x7FFFFFFF, the largest signed 32-bit value.
    huge[16] = 0xFF, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0x7F;
    EXPECT_EQ(TestSupport::LoadCause(huge, [](CArchive& ar) {
                  CDIBitmap p;
                  p.Serialize(ar);
              }),
              CArchiveException::endOfFile);
}
