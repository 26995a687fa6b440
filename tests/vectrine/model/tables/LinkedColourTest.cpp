// Linked colours: the default table's linked entries, value equality by
// base, the record in both schemas, and edits of a linked entry reaching
// every object colour of the old value.
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/colour/ColourScheme.h"
#include "model/colour/ColourTableVn.h"
#include "model/colour/ColourVisitors.h"
#include "model/colour/LinkedColour.h"

#include <Common/FF.h>
#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks colours that refer to a base colour: where they stand in the default table, how they
// compare, how they are stored and how an edit spreads. Equality rests on the base alone, and both
// the table search and the update visitor depend on that rule. The record test stores and loads
// inside pointer map sessions, and for the older form the scheme is mapped on both sides first.
// The last test builds a group of filled objects, runs the visitor over it and reads the colours
// back through the helper below.
const CLinkedColour* LinkedFillOf(CBaseDo* pObject)
{
    // Both casts are unchecked, so the object must be a filled one with a solid fill, as the
    // objects built in the last test are.
    const auto& fill = static_cast<const QuarnGDI::CFillSolid&>(static_cast<CFilledDo*>(pObject)->GetFill(false, false));
    // Gives null for a colour that is not linked; the caller asserts on that before using it.
    return dynamic_cast<const CLinkedColour*>(fill.GetColour());
}

} // namespace

TEST(LinkedColour, TheDefaultTableEndsWithFourLinkedColours)
{
    CColourTableVn table;
    table.SetDefaults();
    ASSERT_EQ(table.GetCount(), 20);
    EXPECT_EQ(table.FindByName(L"RED"), 2);
    const struct {
        const wchar_t* name;
        COLORREF base;
    } linked[] = { { L"Linked Red", RGB(255, 0, 0) }, { L"Linked Yellow", RGB(255, 255, 0) },
                   { L"Linked Green", RGB(0, 255, 0) }, { L"Linked Blue", RGB(0, 0, 255) } };
    for (int i = 0; i < 4; ++i) {
        const auto* colour = dynamic_cast<const CLinkedColour*>(table.GetAt(16 + i));
        ASSERT_NE(colour, nullptr) << i;
        EXPECT_EQ(colour->GetName(), CString(linked[i].name));
        EXPECT_EQ(colour->GetBaseRGB(), linked[i].base);
        EXPECT_EQ(colour->GetRGB(), linked[i].base);
    }
    // The table finds a linked colour by its base, whatever its name.
    const QuarnGDI::CRGBColour yellow(RGB(255, 255, 0));
    // The linked yellow is the second of the four, at 16 + 1.
    EXPECT_EQ(table.Find(CLinkedColour(&yellow, L"Mine", 0)), 17);
    // A colour without a base matches no entry.
    EXPECT_EQ(table.Find(CLinkedColour(nullptr)), -1);
}

TEST(LinkedColour, ValuesAreEqualByBaseOnly)
{
    const QuarnGDI::CRGBColour red(RGB(255, 0, 0)), blue(RGB(0, 0, 255));
    const CLinkedColour a(&red, L"One", 0), b(&red, L"Two", 0), c(&blue, L"One", 0), none(nullptr);
    const QuarnGDI::CRGBColour plainRed(RGB(255, 0, 0));
    EXPECT_TRUE(a.EqualColourValue(b));
    EXPECT_FALSE(a.EqualColourValue(c));
    // A linked red is not equal to a plain red, although its hash is that of its base. Equal
    // hashes therefore do not prove equal colours here.
    EXPECT_FALSE(a.EqualColourValue(plainRed));
    // Without a base a colour is not even equal to itself, so code that looks for such a colour by
    // value will not find it.
    EXPECT_FALSE(none.EqualColourValue(none));
    EXPECT_EQ(none.GetHash(), 0u);
    EXPECT_EQ(none.GetBaseRGB(), 0u);
    EXPECT_EQ(a.GetHash(), red.GetHash());
}

TEST(LinkedColour, RecordsOfBothSchemasRead)
{
    const QuarnGDI::CRGBColour base(RGB(10, 20, 30), L"Base");
    const CLinkedColour written(&base, L"Linked Base", 40);
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar.WriteObject(&written);
    });
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        std::unique_ptr<CObject> read(ar.ReadObject(CLinkedColour::GetThisClass()));
        auto* colour = dynamic_cast<CLinkedColour*>(read.get());
        // A fatal failure inside the lambda leaves only the lambda, which is enough to guard the
        // uses of the pointer that follow.
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->GetName(), CString(L"Linked Base"));
        EXPECT_EQ(colour->GetTint(), 40);
        ASSERT_NE(colour->GetBase(), nullptr);
        EXPECT_TRUE(*colour->GetBase() == base);
    });

    // The older record: an index into the document's scheme, which the
    // document maps into the archive before the objects.
    Kernel::CPtr<CColourScheme> held(new CColourScheme(L"Plain"));
    CColourScheme& scheme = *held;
    scheme.SetDefaults();
    const struct {
        int index;
        bool hasBase;
    } cases[] = { { 2, true }, { 9, true }, { 10, false }, { -1, false } };
    // Index 9 still finds a base while 10 and -1 do not. An index outside the scheme is no error:
    // the name and tint are read and the colour is left without a base.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const TestSupport::Bytes older = TestSupport::StoreArchive([&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            // Because the scheme is already mapped, the WriteObject at the end writes a reference
            // to it and not its contents. The loading side must map the same scheme at the same
            // point, or the reference would not lead to it.
            ar.MapObject(&scheme);
            int schema = 0;
            QCFF::SerializeSchema(ar, schema);
            QuarnGDI::CRefColour(L"Old", 10).Serialize(ar);
            int index = c.index;
            QCFF::Serialize(ar, index);
            ar.WriteObject(&scheme);
        });
        CLinkedColour colour;
        TestSupport::LoadArchive(older, [&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            ar.MapObject(&scheme);
            colour.Serialize(ar);
        });
        EXPECT_EQ(colour.GetName(), CString(L"Old"));
        EXPECT_EQ(colour.GetTint(), 10);
        ASSERT_EQ(colour.GetBase() != nullptr, c.hasBase);
        if (c.hasBase) {
            EXPECT_TRUE(*colour.GetBase() == *scheme.GetAt(c.index));
        }
    }
}

TEST(LinkedColour, AnEditedEntryReachesEveryObjectOfItsValue)
{
    const QuarnGDI::CRGBColour red(RGB(255, 0, 0)), blue(RGB(0, 0, 255)), green(RGB(0, 255, 0));
    const CLinkedColour oldRed(&red, L"Linked Red", 0), newGreen(&green, L"Linked Red", 0);
    Kernel::CPtr<CGroupDo> objects = ObjectsTest::MakeGroup({});
    for (int i = 0; i < 4; ++i) {
        Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(CRect(0, 0, 100, 100));
        // Another name and tint on the objects' copies: only the base counts.
        object->SetFill(QuarnGDI::CFillSolid(CLinkedColour(i < 3 ? &red : &blue, L"Copy", 20)), false, true);
        objects->Add(object.Get());
    }
    CVUpdateLinkedColour update(oldRed, newGreen);
    update.VisitChildren(objects.Get());
    for (int i = 0; i < 4; ++i) {
        const CLinkedColour* colour = LinkedFillOf(objects->GetAt(i));
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->GetBaseRGB(), i < 3 ? RGB(0, 255, 0) : RGB(0, 0, 255)) << i;
        // The new entry has tint 0, yet the objects keep their own 20: the update replaces the
        // base and leaves the tint.
        EXPECT_EQ(colour->GetTint(), 20);
    }
}
