/*
 * Checks the parts that make up a page: guides, the page rectangle with its margins, hint icons,
 * and the tables of page sizes. A page hands its rectangle to its two guide lists as bounds, and
 * hit testing and trimming work against those bounds. Archive tests write records of older schemas
 * by hand and expect lengths in 1/1440 inch to come back multiplied by 50, for 72000 units to the
 * inch. The size tables are read from the registry, or filled with defaults when nothing is
 * stored.
 */
#include "../CoreTestSupport.h"

#include "model/document/Guides.h"
#include "model/document/Page.h"
#include "model/document/PageHints.h"
#include "model/document/PageSizes.h"
#include "model/units/Measure.h"

#include <Common/Printer.h>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/contexts/DeviceContextRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <TestSupport/ArchiveBytes.h>
#include <afxwin.h>
#include <wingdi.h>

using TestSupport::Bytes;

namespace {

// The ends of the 32-bit range, which old records used for "no bounds". The lower one is written
// as a subtraction because 2147483648 does not fit in an int before the minus sign is applied.
constexpr LONG kOldMin = LONG(-0x7FFFFFFF - 1);
constexpr LONG kOldMax = 0x7FFFFFFF;

class PagesTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ResetUnitsModule();
        SetUnitsPerInch(72000);
    }
    void TearDown() override
    {
        ResetUnitsModule();
        CoreTest::TearDown();
    }

    // The bounds are set after the positions, so a test can also hold guides that lie outside
    // them.
    static CGuides Vertical(std::initializer_list<LONG> positions, const CRect& bounds = CGuides::kUnbounded)
    {
        CGuides guides(CGuides::Vertical);
        for (LONG p : positions)
            guides.Add(p);
        guides.SetBounds(bounds);
        return guides;
    }

    // Copies the positions in stored order, so comparisons also check the order.
    static std::vector<LONG> Positions(const CGuides& guides)
    {
        return std::vector<LONG>(guides.GetData(), guides.GetData() + guides.GetSize());
    }

    // A guides record written field by field.
    static Bytes GuidesRecord(int schema, std::initializer_list<LONG> positions, int orientation, const CRect& bounds)
    {
        Bytes bytes;
        bytes.Dword(schema).Dword(static_cast<DWORD>(positions.size()));
        for (LONG p : positions)
            bytes.Dword(static_cast<DWORD>(p));
        return bytes.Byte(static_cast<BYTE>(orientation))
            .Dword(bounds.left)
            .Dword(bounds.top)
            .Dword(bounds.right)
            .Dword(bounds.bottom);
    }
};

TEST_F(PagesTest, GuideHitsStopAtTheToleranceAndTheBounds)
{
    // A guide is hit when it lies from x - t up to, but not including, x + t. For the guide at 100
    // and t = 5, x = 105 gives 100 to 110 and hits, while x = 95 gives 90 to 100 and misses. The
    // result is the guide's index, or -1.
    const CGuides guides = Vertical({ 100, 500 }, CRect(0, 0, 1000, 1000));
    const struct {
        CPoint point;
        int tolerance;
        int expected;
    } cases[] = {
        { { 105, 10 }, 5, 0 },   // exactly t right of the guide: found
        { { 95, 10 }, 5, -1 },   // exactly t left: not
        { { 96, 10 }, 5, 0 },
        { { 500, 10 }, 1, 1 },
        { { 300, 10 }, 50, -1 },
        { { 100, 1000 }, 5, -1 },  // outside the bounds
    };
    for (const auto& c : cases)
        EXPECT_EQ(guides.HitTest(c.point, c.tolerance), c.expected) << c.point.x << "," << c.point.y;
    // A guide counts as one unit wide and runs the full height of the bounds.
    EXPECT_EQ(guides.GetGuideRect(1), CRect(500, 0, 501, 1000));
    EXPECT_TRUE(guides.IsInBounds(0));
    // The far edge is outside, as with Windows rectangles.
    EXPECT_FALSE(guides.IsInBounds(1000));
}

TEST_F(PagesTest, GuidesMoveWithTheirPageAndDropWhatFallsOutside)
{
    CGuides guides = Vertical({ 100, 800, 950 }, CRect(0, 0, 1000, 1000));
    guides.OffsetAndTrim(Q2DLtTranslate(100.4, 7));
    // 100 and 800 move to 200.4 and 900.4 and lose the fraction. 950 would land at 1050, past the
    // bounds, which stay at 0 to 1000, so it is dropped. The vertical shift of 7 does nothing to
    // vertical guides.
    EXPECT_EQ(Positions(guides), (std::vector<LONG> { 200, 900 }));
    CGuides horizontal(CGuides::Horizontal);
    horizontal.Add(10);
    // Horizontal guides use only the vertical part of the shift, and Offset returns the amount
    // applied.
    EXPECT_EQ(horizontal.Offset(Q2DLtTranslate(100, -3)), -3);
    EXPECT_EQ(horizontal.GetAt(0), 7);
}

TEST_F(PagesTest, GuidesRecordsOfEverySchemaLoad)
{
    CGuides guides = Vertical({ 7, -9 }, CRect(1, 2, 3, 4));
    const Bytes stored = TestSupport::StoreArchive(guides);
    // The positions keep the order they were added in, and vertical is written as 1.
    EXPECT_EQ(TestSupport::Hex(stored), TestSupport::Hex(GuidesRecord(12, { 7, -9 }, 1, CRect(1, 2, 3, 4))));
    CGuides loaded;
    TestSupport::LoadArchive(stored, loaded);
    EXPECT_EQ(Positions(loaded), Positions(guides));
    EXPECT_EQ(loaded.GetOrientation(), CGuides::Vertical);
    EXPECT_EQ(loaded.GetBounds(), CRect(1, 2, 3, 4));

    // Schema 11 kept 1/1440 inch; the whole plane of that time stays whole.
    TestSupport::LoadArchive(GuidesRecord(11, { 1440, -3 }, 0, CRect(kOldMin, kOldMin, kOldMax, kOldMax)), loaded);
    // 1440 * 50 is 72000 and -3 * 50 is -150. Multiplying the old extremes by 50 would overflow 32
    // bits, so they are replaced by today's unbounded values instead.
    EXPECT_EQ(Positions(loaded), (std::vector<LONG> { 72000, -150 }));
    EXPECT_EQ(loaded.GetBounds(), CGuides::kUnbounded);
    TestSupport::LoadArchive(GuidesRecord(10, {}, 0, CRect(0, 0, 1440, 720)), loaded);
    EXPECT_EQ(loaded.GetBounds(), CRect(0, 0, 72000, 36000));
    // Schema 12 with the old whole plane gets today's.
    TestSupport::LoadArchive(GuidesRecord(12, {}, 0, CRect(kOldMin, 5, kOldMax, 6)), loaded);
    // Sides are replaced one by one: the two extremes change, while 5 and 6 stay and are not
    // scaled, being schema 12 already.
    EXPECT_EQ(loaded.GetBounds(), CRect(CGuides::kUnbounded.left, 5, CGuides::kUnbounded.right, 6));

    // Schemas 10 to 12 load, so 13 and 9 are refused as schemas. Orientation knows only 0 and 1.
    // The last record promises 0x10000000 positions, a gigabyte of them, with four bytes left.
    const std::pair<Bytes, int> bad[] = {
        { GuidesRecord(13, {}, 0, CRect()), CArchiveException::badSchema },
        { GuidesRecord(9, {}, 0, CRect()), CArchiveException::badSchema },
        { GuidesRecord(12, {}, 2, CRect()), CArchiveException::genericException },
        // A count far beyond the bytes left allocates nothing.
        { Bytes().Dword(12).Dword(0x10000000).Dword(1), CArchiveException::endOfFile },
    };
    // clang 14, the sanitizer build's compiler, cannot capture a structured binding: it is bound again.
    for (const auto& [bytes, cause] : bad)
        EXPECT_EQ(TestSupport::ArchiveCause([&, &bytes = bytes] { TestSupport::LoadArchive(bytes, loaded); }), cause)
            << TestSupport::Hex(bytes);
}

TEST_F(PagesTest, APageBoundsItsGuidesAndInsetsItsMargins)
{
    CPage page(CRect(0, 0, 612000, 792000));
    page.SetMargins(CRect(10, 20, 30, 40));
    // The right and bottom margins are taken off the far edges: 612000 - 30 and 792000 - 40.
    EXPECT_EQ(page.GetMarginRect(), CRect(10, 20, 611970, 791960));
    EXPECT_EQ(page.GetVerticalGuides().GetBounds(), page.GetRect());
    EXPECT_EQ(page.GetHorizontalGuides().GetBounds(), page.GetRect());
    EXPECT_EQ(page.GetVerticalGuides().GetOrientation(), CGuides::Vertical);
}

TEST_F(PagesTest, PageRecordsRoundTripAndOldOnesSnapToPaper)
{
    CPage page(CRect(100, 0, 5100, 7000));
    page.SetMargins(CRect(1, 2, 3, 4));
    page.GetVerticalGuides().Add(2000);
    page.GetHorizontalGuides().Add(3000);
    // Written through a pointer, so the archive stores the class as well and reading creates a new
    // object.
    const Bytes stored = TestSupport::StoreArchive([&](CArchive& ar) { ar << &page; });
    CPage* loaded = nullptr;
    TestSupport::LoadArchive(stored, [&](CArchive& ar) { ar >> loaded; });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetRect(), page.GetRect());
    EXPECT_EQ(loaded->GetMargins(), page.GetMargins());
    EXPECT_EQ(Positions(loaded->GetVerticalGuides()), (std::vector<LONG> { 2000 }));
    EXPECT_EQ(Positions(loaded->GetHorizontalGuides()), (std::vector<LONG> { 3000 }));
    // Reading made this object on the heap, and the test has to free it.
    delete loaded;

    // Schema 11: an 8.5 x 11 inch page in 1/1440 inch, a little off as old
    // files were, becomes Letter at 72000 to the inch.
    CGuides vertical(CGuides::Vertical), horizontal(CGuides::Horizontal);
    // The fields in the order Serialize reads them: schema, reference count, rectangle, margins,
    // vertical guides, horizontal guides. No class information comes first, because the record is
    // loaded by calling Serialize directly.
    const Bytes old = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 11;
        Kernel::CRefCount().Serialize(ar);
        ar << 0 << 0 << 12241 << 15839;
        ar << 1440 << 1440 << 720 << 720;
        ar << &vertical << &horizontal;
    });
    CPage oldPage;
    TestSupport::LoadArchive(old, [&](CArchive& ar) { oldPage.Serialize(ar); });
    // 12241 * 50 is 612050 and 15839 * 50 is 791950, each 50 off Letter, so the page snaps to the
    // exact paper.
    EXPECT_EQ(oldPage.GetRect(), CRect(0, 0, 612000, 792000));
    // Margins are only scaled, not snapped: 1440 becomes 72000 and 720 becomes 36000.
    EXPECT_EQ(oldPage.GetMargins(), CRect(72000, 72000, 36000, 36000));

    // Guides must be guides.
    const Bytes wrong = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 12;
        Kernel::CRefCount().Serialize(ar);
        ar << 0 << 0 << 10 << 10 << 0 << 0 << 0 << 0;
        // A page stands where the vertical guides belong. The fields before it are valid, so the
        // refusal comes from the class of this object.
        ar << &page;
    });
    CPage target;
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(wrong, [&](CArchive& ar) { target.Serialize(ar); }); }),
              CArchiveException::badClass);
}

TEST_F(PagesTest, HintsHitTheirIconAndRoundTrip)
{
    CPageHint hint;
    EXPECT_EQ(hint.GetText(), L"Hint");
    hint.SetPoint(100, 200);
    const CSize icon(32, 32);
    EXPECT_TRUE(hint.HitTest(CPoint(100, 200), icon));
    // The icon covers 32 pixels from the point, so 131 and 231 are the last coordinates that hit.
    EXPECT_TRUE(hint.HitTest(CPoint(131, 231), icon));
    EXPECT_FALSE(hint.HitTest(CPoint(132, 200), icon)) << "the point plus the icon width misses";
    EXPECT_FALSE(hint.HitTest(CPoint(99, 200), icon));
    hint.Transform(Q2DLtTranslate(5, -5));
    EXPECT_EQ(hint.GetPoint(), CPoint(105, 195));
    // Each kind shows the program's own 32 x 32 icon; other kinds none.
    for (int kind = 0; kind < 4; ++kind) {
        hint.SetKind(kind);
        ICONINFO info {};
        ASSERT_TRUE(GetIconInfo(hint.GetIcon(), &info)) << kind;
        BITMAP bitmap {};
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        EXPECT_EQ(CSize(bitmap.bmWidth, bitmap.bmHeight), CSize(32, 32)) << kind;
        // GetIconInfo creates both bitmaps for the caller, who has to delete them.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    hint.SetKind(7);
    EXPECT_EQ(hint.GetIcon(), nullptr);

    // Drawn on a device DC with its top left at the hint's point: the note
    // shows, its transparent corner and everything outside do not.
    {
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info {};
        // The negative height makes the bitmap top-down, so row 0 is the top one, as in the
        // drawing coordinates.
        info.bmiHeader = { sizeof(BITMAPINFOHEADER), 64, -64, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
        void* bits = nullptr;
        HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, target);
        RECT all { 0, 0, 64, 64 };
        // A white ground lets the checks below tell pixels that were drawn from those left alone.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        QuarnGDI::CDeviceContextRC context;
        ASSERT_TRUE(context.InitOnDC(dc, CRect(0, 0, 64, 64), 96, CRect(0, 0, 64, 64)));
        QuarnGDI::CRenderContextStack stack(&context);
        CPageHint yellow;
        yellow.SetPoint(10, 20);
        yellow.Render(stack);
        EXPECT_EQ(GetPixel(dc, 10 + 16, 20 + 16), RGB(0xF4, 0xD0, 0x3F)) << "inside the note";
        // This pixel is inside the 32 x 32 square of the icon, so white here means the transparent
        // part was not painted.
        EXPECT_EQ(GetPixel(dc, 10 + 30, 20 + 1), RGB(255, 255, 255)) << "the folded corner's outside";
        EXPECT_EQ(GetPixel(dc, 9, 19), RGB(255, 255, 255));
        // The bitmap has to leave the DC before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
    }

    CPageHints hints;
    // The hints stand 100 apart with icons 32 wide, so they do not overlap and a point can hit
    // only one of them.
    for (int i = 0; i < 3; ++i) {
        auto* h = new CPageHint;
        h->SetPoint(i * 100, 0);
        h->SetText(CString(L"note ") + CString(std::to_wstring(i).c_str()));
        h->SetKind(i);
        hints.Add(h);
    }
    // Hint 1 covers 100 to 131, so x = 110 is inside it; the result is the index in the list.
    EXPECT_EQ(hints.HitTest(CPoint(110, 5), icon), 1);
    EXPECT_EQ(hints.HitTest(CPoint(90, 500), icon), -1);
    CPageHints shared = hints;
    EXPECT_EQ(shared.GetAt(2), hints.GetAt(2)) << "copies share their hints";

    const Bytes stored = TestSupport::StoreArchive([&](CArchive& ar) { hints.Serialize(ar); });
    CPageHints loaded;
    TestSupport::LoadArchive(stored, [&](CArchive& ar) { loaded.Serialize(ar); });
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetAt(2)->GetText(), L"note 2");
    EXPECT_EQ(loaded.GetAt(2)->GetKind(), 2);
    EXPECT_EQ(loaded.GetAt(1)->GetPoint(), CPoint(100, 0));

    // Schema 11 hints kept their point in 1/1440 inch.
    const Bytes old = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 11;
        Kernel::CRefCount().Serialize(ar);
        ar << 1440 << -3 << CString(L"old") << WORD(3);
    });
    CPageHint oldHint;
    TestSupport::LoadArchive(old, [&](CArchive& ar) { oldHint.Serialize(ar); });
    EXPECT_EQ(oldHint.GetPoint(), CPoint(72000, -150));
    EXPECT_EQ(oldHint.GetKind(), 3);

    // A count the bytes cannot hold is refused before anything is made.
    CPageHints target;
    // Only four bytes follow a count of about two thousand million.
    EXPECT_EQ(TestSupport::LoadCause(Bytes().Dword(0x7FFFFFFF).Dword(0), [&](CArchive& ar) { target.Serialize(ar); }),
              CArchiveException::endOfFile);
}

TEST_F(PagesTest, PageSizesComeFromTheRegistryOrTheDefaults)
{
    // This first load must come before the Save below, while the registry still has no sizes and
    // the eight defaults are used.
    CPageSizes sizes;
    sizes.Load();
    ASSERT_EQ(sizes.GetSize(), 8);
    EXPECT_EQ(sizes[0].GetName(), L"A3") << "sorted by name";
    const int letter = sizes.FindByName(L"letter");
    ASSERT_GE(letter, 0);
    EXPECT_EQ(sizes[letter].GetSize(), QCPrinter::GetPaperSizeFor(DMPAPER_LETTER, 1000.0));
    EXPECT_EQ(sizes[letter].GetFlag(), 1);
    // The sides are given in landscape order and still find the portrait entry.
    EXPECT_EQ(sizes.FindBySize(792000, 612000), letter) << "on its side too";
    EXPECT_EQ(sizes.FindByName(L"Folio"), -1);

    sizes.Add(CPageSize(CString(L"Custom"), 100, 200, 0));
    sizes.Save();
    CPageSizes reloaded;
    reloaded.Load();
    ASSERT_EQ(reloaded.GetSize(), 9);
    const int custom = reloaded.FindByName(L"Custom");
    ASSERT_GE(custom, 0);
    // Lying on its side, 203 x 96 is 3 and 4 units off the stored 200 and 100, which still
    // matches. The 206 in the next check is 6 off and does not.
    EXPECT_EQ(reloaded.FindBySize(203, 96), custom);
    EXPECT_EQ(reloaded.FindBySize(206, 100), -1);

    CAnimationSizes animation;
    animation.Load();
    ASSERT_EQ(animation.GetSize(), 9);
    EXPECT_EQ(animation[0].GetName(), L"Banner Ad (468x60)") << "animation sizes keep their order";
    // Document units in one pixel; the expected sizes are cut to whole units after multiplying,
    // not before.
    const double pixel = 72000 / GetUnitFactor(kUnitPixels);
    EXPECT_EQ(animation[0].GetSize(), CSize(int(468 * pixel), int(60 * pixel)));
    // At 72000 units to the inch these limits are 150 inches and a tenth of an inch.
    EXPECT_EQ(CPageSizes::GetMaxPageSize(), CSize(10800000, 10800000));
    EXPECT_EQ(CPageSizes::GetMinPageSize(), CSize(7200, 7200));
}

} // namespace
