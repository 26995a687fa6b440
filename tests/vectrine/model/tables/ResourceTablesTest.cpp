// The application's built-in resource tables: the line-style tables, the
// curve-text paths and the pressure profiles, with their first run (no copy in
// the registry), their registry round trips and their edges.
#include "../CoreTestSupport.h"

#include "model/tables/brushes/PressureProfileTable.h"
#include "model/tables/gallery/AppLineStyleTable.h"
#include "model/tables/gallery/CurveStyles.h"
#include "model/tables/gallery/LineTable.h"

#include <Common/AppRegistry.h>
#include <Common/Registry.h>
#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <afxdc.h>

#include <gtest/gtest.h>

namespace {

// Shared base of the table tests. The tables are checked from two sides: through their own
// methods, and through the registry value that a Load or Save is expected to leave behind.
class ResourceTablesTest : public CoreTest
{
protected:
    // Asks the Windows API rather than a table, so a test can tell whether a table really wrote
    // its value. A section that does not exist yet counts as no value.
    static bool HasValue(const wchar_t* section, const wchar_t* value)
    {
        QCRegistry& user = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
        HKEY hKey = nullptr;
        // RegOpenKeyExW opens without creating, so asking leaves no empty section behind that
        // could disturb a first run.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, user.GetSectionPath(section), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return false;
        // With no type and no buffer requested, the call only reports whether the value exists;
        // its type and size play no part.
        const bool found = ::RegQueryValueExW(hKey, value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        ::RegCloseKey(hKey);
        return found;
    }
};

// Loads with nothing stored, samples the built-in styles at chosen indices, then changes, saves
// and reloads the table to compare both copies entry by entry.
TEST_F(ResourceTablesTest, LineStyleTableFirstRunGivesTheBuiltInStylesAndWritesThem)
{
    // The precondition of the whole test: with a stored copy, Load would say nothing about the
    // built-in styles.
    ASSERT_FALSE(HasValue(L"LineStyles", L"LineStyleTable"));
    CAppLineStyleTable table;
    table.Load();
    EXPECT_TRUE(HasValue(L"LineStyles", L"LineStyleTable"));
    // Must hold before the cases run, because the last of them looks at index 227, the final entry
    // of 228.
    ASSERT_EQ(table.GetCount(), 228);
    using namespace QuarnGDI;
    struct Case {
        int index;
        // A lambda without captures converts to this plain function pointer. The dynamic_cast
        // inside gives null for another class, so the answer is false rather than a failure.
        bool (*kind)(const CLineStyle*);
        // A negative width is not checked, as for entry 0, which has no line.
        double width;
        int styleId;  // -1: as the library makes it
        // These two have no "not checked" value: a 0 here is an expectation like the others.
        int start, finish;
    } cases[] = {
        { 0, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleNone*>(s) != nullptr; }, -1, -1, 0, 0 },
        { 1, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleSolid*>(s) != nullptr; }, 200, -1, 0, 0 },
        { 2, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleDashed*>(s) != nullptr; }, 200, -1, 0, 0 },
        { 7, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleSolid*>(s) != nullptr; }, 500, 1, 0, 0 },
        { 10, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleSolid*>(s) != nullptr; }, 500, 4, 0, 0 },
        { 11, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleCalligraphic*>(s) != nullptr; }, 350, -1, 0, 0 },
        { 12, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleSolid*>(s) != nullptr; }, 200, -1, 1, 0 },
        { 13, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleSolid*>(s) != nullptr; }, 200, -1, 1, 21 },
        { 18, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleSolid*>(s) != nullptr; }, 200, -1, 0, 1 },
        { 24, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleSolid*>(s) != nullptr; }, 200, -1, 2, 0 },
        { 48, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleDashed*>(s) != nullptr; }, 200, -1, 1, 0 },
        { 227, [](const CLineStyle* s) { return dynamic_cast<const CLineStyleDashed*>(s) != nullptr; }, 200, -1, 24, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const CLineStyle* style = table.GetAt(c.index);
        ASSERT_NE(style, nullptr);
        EXPECT_TRUE(c.kind(style));
        // The widths are whole numbers, which a double holds exactly, so comparing without a
        // tolerance is enough.
        if (c.width >= 0) {
            EXPECT_EQ(style->GetWidth(), c.width);
        }
        if (c.styleId >= 0) {
            EXPECT_EQ(style->GetStyleId(), c.styleId);
        }
        EXPECT_EQ(style->GetStartLineEnd(), c.start);
        EXPECT_EQ(style->GetFinishLineEnd(), c.finish);
        EXPECT_TRUE(style->IsInternalEnds());
    }

    // A mask of ~0u has all its bits set, so no property is left out of the comparison. Null and a
    // style that is not in the table both answer -1, while entry 13 is found at its own index.
    EXPECT_EQ(table.FindMatching(nullptr, ~0u), -1);
    EXPECT_EQ(table.FindMatching(table.GetAt(13), ~0u), 13);
    CLineStyleSolid wide(777);
    EXPECT_EQ(table.FindMatching(&wide, ~0u), -1);

    // What is written reads back the same; a removed style closes its gap.
    table.RemoveAt(0);
    // Index 1000 lies past the end and must change nothing: 228 less the one entry removed at 0
    // leaves the 227 expected after reloading.
    table.RemoveAt(1000);
    table.Save();
    CAppLineStyleTable back;
    back.Load();
    // Stops here on a wrong count, since the loop below uses the same index in both tables.
    ASSERT_EQ(back.GetCount(), 227);
    for (int i = 0; i < back.GetCount(); ++i)
        ASSERT_TRUE(back.GetAt(i)->IsEqualMasked(*table.GetAt(i), ~0u)) << i;
}

// This table has no fixed section: SetKeyName has to come before Load and Save, and a second table
// needs the same name to find the stored entries.
TEST_F(ResourceTablesTest, OlderLineTableHoldsItsNumbersUnderItsKey)
{
    // Goes through the runtime class to show that the table can be created dynamically. The caller
    // owns the new object, which is why the unique_ptr takes it right after the null check.
    CObject* made = RUNTIME_CLASS(CLineTable)->CreateObject();
    ASSERT_NE(made, nullptr);
    std::unique_ptr<CLineTable> table(static_cast<CLineTable*>(made));
    table->SetKeyName(L"OldLines");
    table->Load();
    EXPECT_TRUE(HasValue(L"OldLines", L"Lines"));
    // The samples fit a layout of six plain entries followed by 21 combinations for each of the
    // six first numbers: 6 + 6 x 21 = 132, ending at 5, 7, 7.
    ASSERT_EQ(table->GetCount(), 132);
    struct Entry {
        int index, first, second, third;
    } entries[] = { { 0, 0, 0, 0 }, { 5, 5, 0, 0 }, { 6, 0, 1, 0 }, { 13, 0, 0, 1 }, { 20, 0, 1, 1 }, { 27, 1, 1, 0 }, { 131, 5, 7, 7 } };
    for (const Entry& e : entries) {
        const CLineTableEntry* entry = table->GetAt(e.index);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_first, e.first) << e.index;
        EXPECT_EQ(entry->m_second, e.second) << e.index;
        EXPECT_EQ(entry->m_third, e.third) << e.index;
    }
    // The defaults are appended to what is there.
    table->SetDefaults();
    // Twice the built-in 132, so calling this on a loaded table doubles it rather than resetting
    // it.
    EXPECT_EQ(table->GetCount(), 264);
    table->Save();
    CLineTable back;
    back.SetKeyName(L"OldLines");
    back.Load();
    ASSERT_EQ(back.GetCount(), 264);
    // Index 263 is 132 + 131, the last entry of the second set, so its third number is again 7.
    EXPECT_EQ(back.GetAt(263)->m_third, 7);
}

TEST_F(ResourceTablesTest, CurveTextOffersFifteenPresetPaths)
{
    CCurveStyles& styles = CCurveStyles::Instance();
    // Both calls must hand out the same object, not an equal one, hence the comparison of
    // addresses.
    EXPECT_EQ(&styles, &CCurveStyles::Instance());
    ASSERT_EQ(styles.GetCount(), 15);
    // One past the end and below zero both answer null, so callers can test the result instead of
    // the index.
    EXPECT_EQ(styles.GetAt(15), nullptr);
    EXPECT_EQ(styles.GetAt(-1), nullptr);
    for (int i = 0; i < 15; ++i) {
        const Q2DPolyCurve* path = styles.GetAt(i);
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->GetSize(), 1);
        // IsClosed gives a BOOL, so it is compared with FALSE to get a true bool before it meets i
        // == 2. Only that path is closed.
        EXPECT_EQ(path->GetAt(0)->IsClosed() != FALSE, i == 2) << i;
    }
    // The closed ellipse, the line and the two-line corner end where they should.
    const Q2DCurve& line = *styles.GetAt(1)->GetAt(0);
    // Takes the last point by count, so the check does not depend on how many points the line is
    // made of.
    EXPECT_EQ(line.GetPoint(line.GetPointCount() - 1), CPoint(7000, 0));
    const Q2DCurve& corner = *styles.GetAt(14)->GetAt(0);
    ASSERT_EQ(corner.GetPointCount(), 3);
    EXPECT_EQ(corner.GetPoint(0), CPoint(0, 1000));
    EXPECT_EQ(corner.GetPoint(2), CPoint(1000, 0));
    const Q2DCurve& arc = *styles.GetAt(0)->GetAt(0);
    // Four points fit one cubic segment: start, two control points, end. Point 1 is then a control
    // point that pulls the arc towards -4600, not a place the arc passes through.
    ASSERT_EQ(arc.GetPointCount(), 4);
    EXPECT_EQ(arc.GetPoint(1), CPoint(0, -4600));
    EXPECT_EQ(arc.GetPoint(3), CPoint(7000, 0));
}

// Adds a way to look at what the table paints, without a window or a list control.
class PressureProfilesTest : public ResourceTablesTest
{
protected:
    // Draws item index into a 40 x 20 bitmap and answers the colours of the
    // corner, the bottom middle and the top middle.
    struct Drawn {
        COLORREF corner, bottom, top;
    };
    // Fills a DRAWITEMSTRUCT by hand, as an owner-drawn control would receive it, and lets the
    // table paint into memory. The checks in here are EXPECTs because ASSERT needs a function that
    // returns void.
    static Drawn Draw(const PressureProfileTable& table, int index, bool selected)
    {
        CDC dc;
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        // A new memory context holds only a 1 x 1 monochrome bitmap, so colours need this 32-bit
        // one. Its pixels start undefined: a white found later was painted by DrawItem.
        EXPECT_TRUE(bitmap.CreateBitmap(40, 20, 1, 32, nullptr));
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.SetBkColor(RGB(255, 255, 255));
        DRAWITEMSTRUCT item {};
        // An index of -1 becomes 0xFFFFFFFF here, which is also what Windows sends for an empty
        // list.
        item.itemID = static_cast<UINT>(index);
        item.itemState = selected ? ODS_SELECTED : 0;
        item.hDC = dc.GetSafeHdc();
        item.rcItem = { 0, 0, 40, 20 };
        table.DrawItem(item);
        // The pixels have to be read while the bitmap is still selected. The item is 20 high, so
        // row 16 lies near its bottom and row 3 near its top.
        const Drawn drawn { dc.GetPixel(0, 0), dc.GetPixel(20, 16), dc.GetPixel(20, 3) };
        // The bitmap is destroyed before dc, being declared later, and GDI does not delete a
        // bitmap that is still selected.
        dc.SelectObject(old);
        return drawn;
    }
};

// Compares sampled profiles node by node, then checks a value between two nodes: at 0.5 the first
// profile gives 0.1 + 0.5 x (1 - 0.1) = 0.55.
TEST_F(PressureProfilesTest, FirstRunWritesTheTenBuiltInProfiles)
{
    ASSERT_FALSE(HasValue(L"PressureProfiles", L"ProfileTable"));
    PressureProfileTable table;
    table.Load();
    EXPECT_TRUE(HasValue(L"PressureProfiles", L"ProfileTable"));
    ASSERT_EQ(table.GetCount(), 10);
    struct Case {
        int index;
        std::vector<Q2DDblPoint> nodes;
    } cases[] = {
        { 0, { { 0, 0.1 }, { 1, 1 } } },
        { 1, { { 0, 0.1 }, { 2.0 / 3, 0.4 }, { 1, 1 } } },
        { 6, { { 0, 0.1 }, { 0.5, 1 }, { 1, 0.1 } } },
        { 9, { { 0, 1 }, { 1.0 / 6, 0.1 }, { 1.0 / 3, 1 }, { 0.5, 0.1 }, { 2.0 / 3, 1 }, { 5.0 / 6, 0.1 }, { 1, 1 } } },
    };
    for (const Case& c : cases) {
        const QuarnGDI::CPressureProfile* profile = table.GetAt(c.index);
        ASSERT_NE(profile, nullptr);
        ASSERT_EQ(profile->GetNodeCount(), static_cast<int>(c.nodes.size())) << c.index;
        for (size_t n = 0; n < c.nodes.size(); ++n) {
            // Compared exactly, so the table must hold the same doubles that quotients such as 2.0
            // / 3 give here.
            EXPECT_EQ(profile->GetNode(static_cast<int>(n)).x, c.nodes[n].x);
            EXPECT_EQ(profile->GetNode(static_cast<int>(n)).y, c.nodes[n].y);
        }
    }
    // Straight between the nodes: halfway up the first profile's one segment.
    EXPECT_NEAR(table.GetAt(0)->GetValueAt(0.5), 0.55, 1e-9);
    EXPECT_EQ(table.GetAt(10), nullptr);
    EXPECT_EQ(table.GetAt(-1), nullptr);
}

// The second argument of Add and Remove decides whether the change is stored at once. A second
// table that loads from the registry shows what was really written.
TEST_F(PressureProfilesTest, ChangesReachTheRegistryOnlyWhenSaved)
{
    PressureProfileTable table;
    table.Load();
    QuarnGDI::CPressureProfile flat;
    flat.StartCurve({ 0, 0.5 });
    flat.AddLine({ 1, 0.5 });
    table.Add(&flat, false);
    // Null and the unknown index 42 are ignored. Both calls ask for saving, yet the 10 read back
    // below shows that they wrote nothing, or the flat profile would have been stored along with
    // them.
    table.Add(nullptr, true);
    table.Remove(42, true);
    EXPECT_EQ(table.GetCount(), 11);
    PressureProfileTable stored;
    stored.Load();
    EXPECT_EQ(stored.GetCount(), 10);

    // Saving writes the whole table, including the profile added without saving before: 11 - 1 =
    // 10 entries, with the flat one last at index 9.
    table.Remove(0, true);
    // The same object loads a second time and still holds 10 entries, so Load replaces its
    // contents instead of adding to them.
    stored.Load();
    ASSERT_EQ(stored.GetCount(), 10);
    EXPECT_EQ(*stored.GetAt(9), flat);
    EXPECT_EQ(*stored.GetAt(0), *table.GetAt(0));
}

TEST_F(PressureProfilesTest, ItemsShowTheAreaUnderTheProfile)
{
    PressureProfileTable table;
    table.Load();
    const COLORREF white = RGB(255, 255, 255), area = RGB(230, 230, 230);
    // Profile 4 (index 3) falls from full pressure: filled at the bottom,
    // and at the top of its left half.
    Drawn drawn = Draw(table, 3, false);
    EXPECT_EQ(drawn.corner, white);
    EXPECT_EQ(drawn.bottom, area);
    drawn = Draw(table, 3, true);
    // The selection colour belongs to the user's Windows settings, so it is asked for rather than
    // written down. The area keeps its own colour when selected.
    EXPECT_EQ(drawn.corner, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(drawn.bottom, area);

    // Only the background: a negative index, an index past the table, a
    // profile of no length (its last node at x 0).
    QuarnGDI::CPressureProfile none;
    none.StartCurve({ 0, 1 });
    none.AddLine({ 0, 0.5 });
    table.Add(&none, false);
    // The last of the three is the index of the profile just added, 10 after the ten built-in
    // ones.
    for (int index : { -1, 99, table.GetCount() - 1 }) {
        drawn = Draw(table, index, false);
        EXPECT_EQ(drawn.bottom, white) << index;
        EXPECT_EQ(drawn.top, white) << index;
    }
    // Empties the table from index 1 and then takes the last entry, so index 0 is past the end in
    // the final drawing. Nothing is saved on the way.
    while (table.GetCount() > 1)
        table.Remove(1, false);
    table.Remove(0, false);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(Draw(table, 0, false).bottom, white);
}

}  // namespace
