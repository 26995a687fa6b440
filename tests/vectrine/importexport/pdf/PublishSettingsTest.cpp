// The publishing settings' page lists and passwords, and the sheet of the
// PDF printer.
#include "importexport/pdf/PdfPrinter.h"

#include <QuarnUiGdi/PageMarksHelper.h>
#include <QuarnUiGdi/PublishPDFSettings.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using QuarnUiGdi::PublishPDFSettings;

// The cases run against a three-page document. Ranges are cut to the pages that exist, so "0-9"
// gives 1, 2, 3, and an open "2-" runs to the last page. Lists come back sorted and without
// repeats, so "3, 1, 3" gives 1, 3. Text that names no page of the document, or cannot be read,
// gives an empty list and not the whole document.
TEST(PublishSettings, ThePageListKeepsToTheDocument)
{
    struct Case {
        int range;
        const wchar_t* pages;
        int current;
        std::vector<int> expected;
    } cases[] = {
        { PublishPDFSettings::RangeAll, L"", 1, { 1, 2, 3 } },
        { PublishPDFSettings::RangeCurrent, L"", 2, { 2 } },
        { PublishPDFSettings::RangePages, L"2-3", 1, { 2, 3 } },
        { PublishPDFSettings::RangePages, L"3, 1, 3", 1, { 1, 3 } },
        { PublishPDFSettings::RangePages, L"2-", 1, { 2, 3 } },
        { PublishPDFSettings::RangePages, L"0-9", 1, { 1, 2, 3 } },
        { PublishPDFSettings::RangePages, L"7", 1, {} },
        { PublishPDFSettings::RangePages, L"x;y", 1, {} },
        { PublishPDFSettings::RangePages, L"99999999999999-2", 1, {} },
    };
    for (const Case& c : cases) {
        PublishPDFSettings settings;
        settings.m_nRange = c.range;
        settings.m_strPages = c.pages;
        settings.SetDocumentPages(3, c.current);
        EXPECT_EQ(settings.GetPageList(), c.expected) << static_cast<const wchar_t*>(settings.m_strPages);
    }
}

// The two digit strings are 32 and 33 characters long, so they mark the longest password that is
// held. The other refusals come from characters outside the Western code page.
TEST(PublishSettings, APasswordIsHeldOnlyExactly)
{
    struct Case {
        const wchar_t* password;
        bool held;
    } cases[] = {
        { L"plain-ASCII", true },
        { L"caf\u00e9 \u20acuro", true },        // both in the Western code page
        { L"\u0416\u0443\u043a", false },        // Cyrillic
        { L"\u6f22\u5b57", false },              // CJK
        { L"12345678901234567890123456789012", true },
        { L"123456789012345678901234567890123", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PublishPDFSettings::CanHoldPassword(c.password), c.held) << c.password;
    // PDF/X takes no passwords, so none stops it.
    PublishPDFSettings settings;
    // The same settings object is asked twice with the same Cyrillic password, so only the change
    // of compatibility can turn the answer.
    settings.m_bUserPassword = true;
    settings.m_strUserPassword = L"\u0416";
    EXPECT_FALSE(settings.CanHoldPasswords());
    settings.m_nCompatibility = PublishPDFSettings::PdfX1a;
    EXPECT_TRUE(settings.CanHoldPasswords());
}

TEST(PublishSettings, TheSheetGrowsByTheBleedAndTheMarks)
{
    // Sizes are in 1/72000 inch: 595276 / 72000 * 25.4 is 210 mm.
    const CSize a4(595276, 841890);
    // Twice this is 17008 units against 17007.9 for an exact 6 mm, hence the tolerance of 1 in the
    // last check.
    const int bleed = 8504;  // 3 mm
    const int marks = QuarnUiGdi::CPageMarksHelper::kMarkGap + QuarnUiGdi::CPageMarksHelper::kMarkLength;
    struct Case {
        int bleed;
        bool marks;
        CSize expected;
    } cases[] = {
        { 0, false, a4 },
        { bleed, false, CSize(a4.cx + 2 * bleed, a4.cy + 2 * bleed) },
        { bleed, true, CSize(a4.cx + 2 * (bleed + marks), a4.cy + 2 * (bleed + marks)) },
    };
    // Bleed and marks lie on both sides of the page, so each counts twice in width and in height.
    for (const Case& c : cases) {
        const PdfPrinter printer(a4, c.bleed, c.marks);
        EXPECT_EQ(printer.GetSheetSize(), c.expected);
        // The printer offers the whole sheet from its origin, with no unprintable edge.
        EXPECT_EQ(printer.GetPageRect(), CRect(0, 0, c.expected.cx, c.expected.cy));
        EXPECT_EQ(printer.GetPrintableOffset(), CRect(0, 0, 0, 0));
    }
    // 6 mm more than A4 each way, within a unit.
    EXPECT_NEAR(PdfPrinter(a4, bleed, false).GetSheetSize().cx - a4.cx, 6 * 72000 / 25.4, 1);
}

} // namespace
