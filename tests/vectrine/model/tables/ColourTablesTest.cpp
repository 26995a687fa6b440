// Colour tables, schemes and palette files: the first run's defaults, the
// archive form of every colour kind, the scheme's own schema and name, and
// palette files in the user's palettes folder.
#include "../CoreTestSupport.h"

#include "model/colour/ColourScheme.h"
#include "model/colour/ColourTableVn.h"
#include "model/colour/ColourTableVnUser.h"
#include "model/colour/LinkedColour.h"

#include <Common/FF.h>
#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/colour/ColourVisitor.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/colour/RegistrationColour.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <memory>

namespace colour_tables {

using TestSupport::Bytes;

class ColourTablesTest : public CoreTest
{
protected:
    static QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }
};

// A table as the document's "Colours" stream holds it, and back.
template <class Table> std::unique_ptr<Table> RoundTrip(Table& table)
{
    // Storing and loading each run inside a pointer-map session of their own, opened before
    // Serialize, so nothing remembered while writing can help the reading.
    const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        table.Serialize(ar);
    });
    // The target is built empty, so whatever it holds afterwards came from the bytes.
    auto read = std::make_unique<Table>();
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        read->Serialize(ar);
    });
    return read;
}

TEST_F(ColourTablesTest, TheFirstRunWritesTheDefaultTableAndSchemeOnce)
{
    CColourTableVn table;
    table.Load();
    // The twenty defaults are fifteen RGB colours, the registration colour at index 15 and four
    // linked colours.
    ASSERT_EQ(table.GetCount(), 20);
    int linked = 0;
    for (int i = 0; i < table.GetCount(); ++i)
        linked += dynamic_cast<const CLinkedColour*>(table.GetAt(i)) != nullptr;
    EXPECT_EQ(linked, 4);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CRegistrationColour*>(table.GetAt(15)), nullptr);
    CColourScheme scheme;
    scheme.Load();
    ASSERT_EQ(scheme.GetCount(), 10);
    EXPECT_EQ(scheme.GetAt(9)->GetName(), CString(L"Scheme Colour 10"));
    std::vector<CString> values;
    ASSERT_TRUE(Registry().GetValueNameList(L"Colours", values));
    // The order of the value names is not part of the check, so they are sorted before comparing.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<CString> { L"ColourTable", L"DefaultScheme" }));

    // Later loads read what is stored and write nothing.
    table.RemoveAt(0);
    // One of the twenty colours is gone when this is saved. A later Load that wrote the defaults
    // again would bring the count back to 20 instead of 19.
    table.Save();
    CColourTableVn again;
    again.Load();
    EXPECT_EQ(again.GetCount(), 19);
    EXPECT_TRUE(again == table);
}

TEST_F(ColourTablesTest, EveryColourKindRoundTripsThroughTheArchive)
{
    CColourTableVn table;
    table.SetDefaults();
    // The two additions follow the twenty defaults, so the colour without a base is at index 20
    // and the tinted one at 21. The loop below leaves out 20, which is checked field by field
    // instead.
    table.Add(CLinkedColour(nullptr, L"No base", 0));
    table.Add(QuarnGDI::CRGBColour(RGB(1, 2, 3), L"Tinted", 30));
    const std::unique_ptr<CColourTableVn> read = RoundTrip(table);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCount(), 22);
    // A linked colour without a base equals nothing, itself included.
    for (int i = 0; i < 22; ++i)
        if (i != 20) {
            EXPECT_TRUE(*read->GetAt(i) == *table.GetAt(i)) << i;
        }
    const auto* baseless = dynamic_cast<const CLinkedColour*>(read->GetAt(20));
    ASSERT_NE(baseless, nullptr);
    EXPECT_EQ(baseless->GetName(), CString(L"No base"));
    EXPECT_EQ(baseless->GetBase(), nullptr);
    // The lookup ignores case and finds the last of the defaults.
    EXPECT_EQ(read->FindByName(L"linked blue"), 19);
    EXPECT_EQ(read->GetAt(21)->GetTint(), 30);
}

TEST_F(ColourTablesTest, ASchemeKeepsItsNameFromSchema11Only)
{
    CColourScheme scheme(L"Autumn");
    scheme.SetDefaults();
    // The name is set again after the defaults are filled in, so the test does not depend on
    // whether filling keeps the name given to the constructor.
    scheme.SetName(L"Autumn");
    const std::unique_ptr<CColourScheme> read = RoundTrip(scheme);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), CString(L"Autumn"));
    EXPECT_TRUE(*read == scheme);

    // Schema 10: the table alone; the name read into stays.
    CColourTableVn plain;
    plain.Add(QuarnGDI::CRGBColour(RGB(5, 6, 7)));
    // Builds the older form by hand: the scheme's own schema number first, then the plain table
    // with the schema it writes itself. No name follows, which is what a reader of schema 10 must
    // expect.
    const Bytes older = TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        int schema = 10;
        QCFF::SerializeSchema(ar, schema);
        plain.Serialize(ar);
    });
    // The target starts with a name of its own, which shows that loading the older form neither
    // clears nor replaces it.
    CColourScheme into(L"Kept");
    TestSupport::LoadArchive(older, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        into.Serialize(ar);
    });
    EXPECT_EQ(into.GetName(), CString(L"Kept"));
    ASSERT_EQ(into.GetCount(), 1);
    EXPECT_EQ(into.GetAt(0)->GetRGB(), RGB(5, 6, 7));
}

TEST_F(ColourTablesTest, EditingASchemeColourDropsTheSchemeName)
{
    CColourScheme scheme(L"Mine");
    scheme.SetDefaults();
    // Set last before the edit, so an empty name afterwards is the work of SetAt.
    scheme.SetName(L"Mine");
    scheme.SetAt(0, QuarnGDI::CRGBColour(RGB(1, 1, 1)));
    EXPECT_TRUE(scheme.GetName().IsEmpty());
    EXPECT_EQ(scheme.GetAt(0)->GetRGB(), RGB(1, 1, 1));
}

TEST_F(ColourTablesTest, FindSameComparesNamesAndVisitorsSeeEveryColour)
{
    CColourTableVn table;
    table.SetDefaults();
    // Same value, other name: Find matches it, FindSame does not.
    const QuarnGDI::CRGBColour red(RGB(255, 0, 0), L"Another red", 0);
    // Index 2 of the defaults is the pure red called Red. Find returns it for the same value under
    // another name, while FindSame needs the name to match as well and gives -1 when nothing does.
    EXPECT_EQ(table.Find(red), 2);
    EXPECT_EQ(table.FindSame(red), -1);
    EXPECT_EQ(table.FindSame(QuarnGDI::CRGBColour(RGB(255, 0, 0), L"Red", 0)), 2);

    // Each colour calls back the one method for its kind, and linked colours arrive through
    // VisitRefColour. The three counts must add up to the result of AcceptAll: 15 + 1 + 4 = 20.
    struct Counter : QuarnGDI::CColourVisitor {
        int rgb { 0 }, registration { 0 }, linked { 0 };
        void VisitRGBColour(QuarnGDI::CRGBColour*) override { ++rgb; }
        void VisitRegistrationColour(QuarnGDI::CRegistrationColour*) override { ++registration; }
        void VisitRefColour(QuarnGDI::CRefColour*) override { ++linked; }
    } counter;
    EXPECT_EQ(table.AcceptAll(counter), 20);
    EXPECT_EQ(counter.rgb, 15);
    EXPECT_EQ(counter.registration, 1);
    EXPECT_EQ(counter.linked, 4);
}

TEST_F(ColourTablesTest, PaletteFilesLiveInThePalettesFolder)
{
    CColourTableVnUser palette(L"Warm.pal");
    // The path is known from the name alone, before any file exists.
    EXPECT_EQ(palette.GetPath().GetPathName(), Win(UserArea() / "Palettes" / "Warm.pal"));
    palette.Add(QuarnGDI::CRGBColour(RGB(200, 100, 0), L"Amber"));
    // A missing file is no palette: false, and the table stays.
    EXPECT_FALSE(palette.LoadFromFile());
    EXPECT_EQ(palette.GetCount(), 1);

    const QuarnGDI::CRGBColour base(RGB(0, 0, 9));
    // This linked colour needs a real base, because one without equals nothing and the comparison
    // of the two palettes below would fail.
    palette.Add(CLinkedColour(&base, L"Linked", 0));
    ASSERT_TRUE(palette.SaveToFile());
    CColourTableVnUser read(L"Warm.pal");
    ASSERT_TRUE(read.LoadFromFile());
    EXPECT_TRUE(read == palette);

    // Names with a parent step or a drive path would lead outside the palettes folder. They give
    // an empty path, and saving then reports false.
    for (const wchar_t* name : { L"..\\Escape.pal", L"", L"C:\\Palette.pal" }) {
        CColourTableVnUser outside(name);
        EXPECT_TRUE(outside.GetPath().IsEmpty()) << CStringA(name).GetString();
        EXPECT_FALSE(outside.SaveToFile());
    }
}

TEST_F(ColourTablesTest, ABaseThatWouldCloseARingReadsAsNoBase)
{
    // Written with an empty base, whose null tag (the last two bytes) then
    // names an object still being read: the colour itself (object 3, after
    // the table and the class), or the outer colour of a nested pair.
    const QuarnGDI::CColour* none = nullptr;
    const CLinkedColour inner(none, L"Inner", 0);
    // The first case patches a single colour to point at itself. The second patches the inner
    // colour, which is written last as part of the outer one, to point back at the outer.
    const struct {
        const char* what;
        CLinkedColour colour;
    } cases[] = { { "its own base", CLinkedColour(none, L"Self", 0) },
                  { "the base of its base", CLinkedColour(&inner, L"Outer", 0) } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CColourTableVn table;
        table.Add(c.colour);
        Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            table.Serialize(ar);
        });
        ASSERT_GE(bytes.size(), 2u);
        // Confirms that the stream really ends in the 16-bit null tag before it is patched;
        // otherwise the change below would damage something else.
        ASSERT_EQ(bytes[bytes.size() - 2], 0);
        ASSERT_EQ(bytes[bytes.size() - 1], 0);
        // The low byte is stored first, so 00 00 becomes 03 00, a reference to object 3.
        bytes[bytes.size() - 2] = 3;
        // The file works directly on the vector's buffer without owning it, so bytes must stay
        // alive and unresized while it is read.
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CColourTableVnUser read(L"Ring.pal");
        // A ring is not a read error: the palette loads, and only the link that would close the
        // ring is dropped.
        ASSERT_TRUE(read.ReadFrom(file));
        ASSERT_EQ(read.GetCount(), 1);
        const auto* colour = dynamic_cast<const CLinkedColour*>(read.GetAt(0));
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->GetName(), c.colour.GetName());
        // The cast gives null for a missing base as well, so the branch below is chosen by the
        // colour that was written, not by what was read. In the nested case the outer colour keeps
        // Inner, and Inner is the one left without a base.
        const auto* base = dynamic_cast<const CLinkedColour*>(colour->GetBase());
        if (c.colour.GetBase() == nullptr) {
            EXPECT_EQ(colour->GetBase(), nullptr);
        } else {
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(base->GetName(), CString(L"Inner"));
            EXPECT_EQ(base->GetBase(), nullptr);
        }
    }
}

} // namespace colour_tables
