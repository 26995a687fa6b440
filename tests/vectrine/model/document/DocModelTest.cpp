/*
 * Checks the document setup model: its defaults, its storage in the registry and in archives, and
 * how pages are laid out on spreads. Defaults depend on the display unit and the current printer,
 * which are shared by the whole process, so the fixture resets both around each test. Page and
 * spread ids count from 0, and the geometry tests go from a page to its spread and back to the
 * spread's first page. The last test covers the paper table that turns measured sizes into paper
 * codes.
 */
#include "../CoreTestSupport.h"

#include "model/document/VnDocModel.h"
#include "model/units/Measure.h"

#include <Common/PaperSizes.h>
#include <Common/Printer.h>
#include <Common/SystemPrinters.h>

#include <TestSupport/ArchiveBytes.h>

using QuarnUiGdi::CDocModel;
namespace DocModel = QuarnUiGdi::DocModel;

namespace {

// 8.5 x 11 inches at 72000 units to the inch: 8.5 * 72000 is 612000 and 11 * 72000 is 792000.
const CSize kLetter(612000, 792000);
// 210 x 297 mm, rounded: 210 / 25.4 * 72000 is 595275.6.
const CSize kA4(595276, 841890);

class DocModelTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ResetUnitsModule();
        SetUnitsPerInch(72000);
        QCSystemPrinters::Instance().SetCurPrinter(nullptr);
    }

    void TearDown() override
    {
        // A test may have handed over the address of a printer that was local to its body, so the
        // pointer is cleared before the next test can use it.
        QCSystemPrinters::Instance().SetCurPrinter(nullptr);
        ResetUnitsModule();
        CoreTest::TearDown();
    }

    // Builds a drawing of 1000 x 2000 pages shown as facing pages. Without a left start, page 0
    // stands alone and pairs begin at page 1; with it, pages 0 and 1 form the first pair.
    static CVnDocModel Facing(int pages, bool leftStart)
    {
        CVnDocModel model(DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(1000, 2000));
        model.SetIsOptionalFacingPages(true);
        model.SetIsLeftStart(leftStart);
        model.SetPageCount(pages);
        return model;
    }
};

TEST_F(DocModelTest, DefaultsFollowTheDisplayUnitWithoutAPrinter)
{
    struct Case {
        int unit;
        CSize sheet;
        int paperCode;
        int margin;
    };
    const Case cases[] = {
        { kUnitInches, kLetter, DMPAPER_LETTER, 72000 },
        { kUnitCentimetres, kA4, DMPAPER_A4, 34015 },
        { kUnitInchTenths, kA4, DMPAPER_A4, 34015 },  // only plain inches count as inches
    };
    for (const Case& c : cases) {
        SetHorizontalUnit(c.unit);
        CVnDocModel model;
        // Switched on first, so that the check below shows SetDefaults clearing it.
        model.SetIsMirroredMargins(true);
        model.SetDefaults();
        EXPECT_EQ(model.GetType(), DocModel::TypeDrawing);
        EXPECT_EQ(model.GetDocSheetSize(), c.sheet) << c.unit;
        EXPECT_EQ(model.GetPaperCode(), c.paperCode);
        EXPECT_EQ(model.GetMargins(), CRect(c.margin, c.margin, c.margin, c.margin));
        EXPECT_FALSE(model.IsMirroredMargins());
        EXPECT_FALSE(model.IsOptionalFacingPages());
    }
}

TEST_F(DocModelTest, DefaultsTakeTheCurrentPrintersPaper)
{
    SetHorizontalUnit(kUnitInches);
    const QCPrinter printer(L"Office", DMPAPER_A3);
    QCSystemPrinters::Instance().SetCurPrinter(&printer);
    CVnDocModel model;
    model.SetDefaults();
    // The factor is units per point: 72 points of 1000 units make the 72000 units of an inch.
    EXPECT_EQ(model.GetDocSheetSize(), QCPrinter::GetPaperSizeFor(DMPAPER_A3, 1000.0));
    // The printer decides only the sheet here; the margin is still the one inch that goes with
    // inches as display unit.
    EXPECT_EQ(model.GetMargins().left, 72000);
}

TEST_F(DocModelTest, AModelEmbeddedInPlaceKeepsItsType)
{
    CVnDocModel model(DocModel::TypeInPlace);
    model.SetDefaults();
    EXPECT_EQ(model.GetType(), DocModel::TypeInPlace);
    // In-place models ignore the paper defaults and get one square inch without margins.
    EXPECT_EQ(model.GetDocSheetSize(), CSize(72000, 72000));
    EXPECT_EQ(model.GetMargins(), CRect(0, 0, 0, 0));
}

TEST_F(DocModelTest, SavedModelsComeBackByType)
{
    SetHorizontalUnit(kUnitInches);
    for (int type : { DocModel::TypeDrawing, DocModel::TypeAnimation, DocModel::TypeInPlace }) {
        CVnDocModel model(type);
        // The type is added to the width so that the three stored models differ from one another.
        model.SetDocSheetSize(CSize(100000 + type, 200000));
        model.SetMargins(CRect(1, 2, 3, 4));
        model.SetIsOptionalFacingPages(true);
        model.SetPageCount(7);
        model.Save();

        // The loading model needs the same type, because the type selects the registry value that
        // is read.
        CVnDocModel loaded(type);
        loaded.Load();
        EXPECT_TRUE(loaded == model) << type;
    }
    const CString section = L"Document Preferences";
    for (LPCWSTR name : { L"Normal", L"Animation", L"In Place" }) {
        CVnDocModel probe;
        EXPECT_TRUE(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Get(section, name, probe)) << name;
    }

    CVnDocModel missing(DocModel::TypeDrawing);
    // With the section gone, Load falls back to the defaults, which are Letter for inches and no
    // printer.
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).DeleteKey(section);
    missing.Load();
    EXPECT_EQ(missing.GetDocSheetSize(), kLetter) << "no stored value: the defaults";
}

TEST_F(DocModelTest, DefaultModelsAreSharedAndTakeNewSetups)
{
    SetHorizontalUnit(kUnitCentimetres);
    // Kept as a reference, so the setup stored further down must show through it without another
    // call.
    CVnDocModel& drawing = GetDefaultDocModel(false);
    EXPECT_EQ(&drawing, &GetDefaultDocModel(false));
    EXPECT_EQ(drawing.GetType(), DocModel::TypeDrawing);
    EXPECT_EQ(GetDefaultDocModel(true).GetType(), DocModel::TypeInPlace);

    CVnDocModel setup(DocModel::TypeAnimation);
    setup.SetDocSheetSize(CSize(5000, 6000));
    setup.SetPageCount(4);
    SetDefaultDocModel(false, setup);
    EXPECT_EQ(drawing.GetDocSheetSize(), CSize(5000, 6000));
    // A new default setup passes on its sheet size, but neither its 4 pages nor its animation
    // type.
    EXPECT_EQ(drawing.GetPageCount(), 0);
    EXPECT_EQ(drawing.GetType(), DocModel::TypeDrawing);
}

TEST_F(DocModelTest, FacingPagesPairPagesOnSpreads)
{
    struct Case {
        int pages;
        bool facing;
        bool leftStart;
        // Holds the expected spread of each page, indexed by page id.
        std::vector<int> spreadOfPage;
    };
    const Case cases[] = {
        { 5, false, false, { 0, 1, 2, 3, 4 } },
        { 5, true, false, { 0, 1, 1, 2, 2 } },  // a single right-hand page first
        { 5, true, true, { 0, 0, 1, 1, 2 } },
        { 1, true, false, { 0 } },
    };
    for (const Case& c : cases) {
        CVnDocModel model = Facing(c.pages, c.leftStart);
        model.SetIsOptionalFacingPages(c.facing);
        // Spread ids rise with the pages, so the last page's spread plus one is the number of
        // spreads.
        const int spreads = c.spreadOfPage.back() + 1;
        EXPECT_EQ(model.GetSpreadCount(), spreads);
        for (int page = 0; page < c.pages; ++page) {
            const int spread = model.GetSpreadIdForPageId(page);
            EXPECT_EQ(spread, c.spreadOfPage[page]) << "page " << page;
            const int first = model.GetFirstPageIdForSpreadId(spread);
            EXPECT_LE(first, page);
            // Page rectangles are relative to their spread. With five facing pages and no left
            // start, page 2 is second on spread 1 after page 1, so it runs from 1000 to 2000. A
            // page that is first on its spread starts at 0, even a lone right-hand one.
            EXPECT_EQ(model.GetPageRect(page), CRect((page - first) * 1000, 0, (page - first + 1) * 1000, 2000));
        }
    }
}

TEST_F(DocModelTest, IdsThatNameNothingAreRefused)
{
    // Four pages without a left start lie as 0, then 1 and 2, then 3. That makes three spreads, so
    // page 4 and spread 3 are the first ids past the end.
    const CVnDocModel model = Facing(4, false);
    for (int page : { -1, 4, 1000000, INT_MIN }) {
        EXPECT_EQ(model.GetSpreadIdForPageId(page), -1) << page;
        EXPECT_TRUE(model.GetPageRect(page).IsRectNull()) << page;
        EXPECT_TRUE(model.GetMargins(page).IsRectNull()) << page;
    }
    for (int spread : { -1, 3, INT_MAX }) {
        EXPECT_EQ(model.GetFirstPageIdForSpreadId(spread), -1) << spread;
        EXPECT_EQ(model.GetPageCountForSpreadId(spread), 0);
        EXPECT_TRUE(model.GetSpreadRect(spread).IsRectNull());
    }
    // Spread 1 holds pages 1 and 2 side by side, two widths of 1000, and no other spread is wider.
    EXPECT_EQ(model.GetSpreadRect(1), CRect(0, 0, 2000, 2000));
    EXPECT_EQ(model.GetMaxSpreadRect(), CRect(0, 0, 2000, 2000));
}

TEST_F(DocModelTest, MirroredAndBalancedMarginsDependOnTheSide)
{
    CVnDocModel model = Facing(3, false);
    model.SetMargins(CRect(10, 20, 30, 40));
    // Page 1 is a left-hand page, but without mirroring the side makes no difference.
    EXPECT_EQ(model.GetMargins(1), CRect(10, 20, 30, 40));
    model.SetIsMirroredMargins(true);
    EXPECT_TRUE(model.IsLeftPage(1));
    EXPECT_EQ(model.GetMargins(1), CRect(30, 20, 10, 40)) << "left-hand page";
    EXPECT_EQ(model.GetMargins(2), CRect(10, 20, 30, 40)) << "right-hand page";
    model.SetIsBalancedMargins(true);
    // Balancing gives both sides the mean of left and right, (10 + 30) / 2 = 20; top and bottom
    // stay as they are.
    EXPECT_EQ(model.GetMargins(1), CRect(20, 20, 20, 40));
}

TEST_F(DocModelTest, PageCountsAndAdding)
{
    CVnDocModel model(DocModel::TypeDrawing);
    // Counts outside 0 to kMaxPageCount are clamped rather than refused, unlike those read from an
    // archive.
    model.SetPageCount(-5);
    EXPECT_EQ(model.GetPageCount(), 0);
    model.SetPageCount(CDocModel::kMaxPageCount + 1);
    EXPECT_EQ(model.GetPageCount(), CDocModel::kMaxPageCount);
    EXPECT_FALSE(model.CanAddPages());
    model.SetPageCount(2);
    EXPECT_TRUE(model.CanAddPages());
    EXPECT_EQ(model.GetMinimumPageCount(), 1);
    model.SetType(DocModel::TypeAnimation);
    // The two pages are far below the limit; the animation type alone rules out adding.
    EXPECT_FALSE(model.CanAddPages());
}

TEST_F(DocModelTest, RecordRoundTripsAndRefusesNonsense)
{
    CVnDocModel model = Facing(6, true);
    model.SetMargins(CRect(1, 2, 3, 4));
    model.SetIsBalancedMargins(true);
    const TestSupport::Bytes bytes = TestSupport::StoreArchive(model);
    // The first four bytes are read and the last four overwritten below, so a shorter record has
    // to stop the test here.
    ASSERT_GE(bytes.size(), 8u);
    // Schema 10, with the low byte first.
    EXPECT_EQ(TestSupport::Hex({ bytes.begin(), bytes.begin() + 4 }), "0a000000") << "the program's schema first";

    CVnDocModel loaded;
    TestSupport::LoadArchive(bytes, loaded);
    EXPECT_TRUE(loaded == model);
    // The caller owns the copy. It is held through the base class, so the class check shows that
    // the derived type survived.
    std::unique_ptr<CDocModel> copy(model.CreateCopy());
    EXPECT_TRUE(copy->IsKindOf(RUNTIME_CLASS(CVnDocModel)));
    EXPECT_TRUE(*copy == model);

    // The page count is the last field; a count beyond any document, or a
    // negative one, is refused.
    for (DWORD count : { DWORD(CDocModel::kMaxPageCount + 1), DWORD(-1) }) {
        // Only the count is damaged, so the refusal cannot come from another field.
        TestSupport::Bytes bad = bytes;
        std::memcpy(bad.data() + bad.size() - 4, &count, 4);
        CVnDocModel target;
        EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(bad, target); }),
                  CArchiveException::genericException);
    }
}

TEST_F(DocModelTest, PaperSizesMatchMeasuredSizes)
{
    QCPaperSizes sizes;
    sizes.LoadDefaults();
    // An 8.5 x 11 inch page kept in 1/1440 inch comes back as Letter.
    QCPaperSize paper = sizes.Create(12240 * 50, 15840 * 50);
    EXPECT_EQ(paper.GetPaperCode(), DMPAPER_LETTER);
    EXPECT_EQ(paper.AsCSize(), kLetter);
    // A4 in old units is off by a few units, and may lie on its side.
    paper = sizes.Create(16838 * 50, 11906 * 50);
    // 16838 * 50 is 841900, 10 above A4's long side, and 11906 * 50 is 595300, 24 above its short
    // side. Both are near enough to match.
    EXPECT_EQ(paper.GetPaperCode(), DMPAPER_A4);
    // The match takes the exact paper size but keeps the measured orientation, here landscape.
    EXPECT_EQ(paper.AsCSize(), CSize(kA4.cy, kA4.cx));
    paper = sizes.Create(123456, 654321);
    // A size near no known paper is kept unchanged as a custom one.
    EXPECT_TRUE(paper.IsCustom());
    EXPECT_EQ(paper.AsCSize(), CSize(123456, 654321));
    // An unknown paper code gives an empty size.
    EXPECT_EQ(QCPrinter::GetPaperSizeFor(9999, 1000.0), CSize(0, 0));
    EXPECT_EQ(QCPrinter::GetPaperSizeFor(DMPAPER_LETTER, 1.0), CSize(612, 792)) << "points";
}

} // namespace
