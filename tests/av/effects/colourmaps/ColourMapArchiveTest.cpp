/*
 * Checks the stored form of the colour-table and luminance-table sets, against bytes put together
 * by hand and against what the sets write themselves. Head builds the leading part both share, and
 * a test appends the table entries behind it. StoreRef and LoadRef work through a base pointer
 * instead, so the archive also has to name the class to create; both open a pointer-map session
 * before they touch the archive. The last test feeds schemas that are too new and shortened bytes,
 * and looks at the cause reported.
 */
#include "effects/colourmaps/ColourTableExplicitParams.h"
#include "effects/colourmaps/LumTableExplicitParams.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using namespace TestSupport;

namespace {

// Own schema 10, then the effect part at schema 11 with its video part.
Bytes Head(double progress)
{
    return Bytes().Dword(10).Dword(11).Dword(12).Dword(10).Dword(1).Double(progress);
}

Bytes StoreRef(const CEffectParams* set)
{
    return StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << set;
    });
}

Kernel::CPtr<CEffectParams> LoadRef(const Bytes& bytes)
{
    Kernel::CPtr<CEffectParams> set;
    LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> set;
    });
    return set;
}

} // namespace

TEST(ColourMapArchive, HandWrittenFormsLoad)
{
    Bytes colour = Head(0.5);
    // Table by table, 256 bytes each. The middle table runs backwards so that a mix-up of tables
    // shows: its entry 3 is 255 - 3 = 252, where the others hold 3.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            colour.Byte(BYTE(c == 1 ? 255 - i : i));
    CColourTableExplicitParams tables;
    LoadArchive(colour, [&](CArchive& ar) { tables.Serialize(ar); });
    EXPECT_EQ(tables.GetProgress(), 0.5);
    EXPECT_EQ(tables.GetTable(0)[3], 3);
    EXPECT_EQ(tables.GetTable(1)[3], 252);
    EXPECT_EQ(tables.GetTable(2)[255], 255);

    Bytes lum = Head(-1.0);
    // The ramp is grey, 65793 being 0x010101. Entry 9 has four different bytes instead, so a wrong
    // byte order or a dropped high byte is noticed.
    for (DWORD i = 0; i < 256; ++i)
        lum.Dword(i == 9 ? 0x01020304u : i * 65793u);
    CLumTableExplicitParams ramp;
    LoadArchive(lum, [&](CArchive& ar) { ramp.Serialize(ar); });
    EXPECT_EQ(ramp.GetTable()[9], 0x01020304u);
    EXPECT_EQ(ramp.GetTable()[10], 10u * 65793u);
}

TEST(ColourMapArchive, EveryClassRoundTripsByReferenceAndIsMadeByBothNames)
{
    struct Case { std::unique_ptr<CEffectParams> set; const char* typeName; const char* shortName; };
    Case cases[2];
    auto colour = std::make_unique<CColourTableExplicitParams>();
    BYTE table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = BYTE(i * 7);
    colour->SetTable(2, table);
    colour->SetProgress(0.25);
    cases[0] = { std::move(colour), "class QuarnAV::Effects::CColourTableExplicitParams", "CColourTableExplicitParams" };
    auto lum = std::make_unique<CLumTableExplicitParams>();
    DWORD entries[256];
    // The product wraps modulo 2^32 for the last two entries; 255 gives 0x020201F9. Unsigned
    // arithmetic makes that well defined.
    for (DWORD i = 0; i < 256; ++i)
        entries[i] = i * 0x01030507u;
    lum->SetTable(entries);
    cases[1] = { std::move(lum), "class QuarnAV::Effects::CLumTableExplicitParams", "CLumTableExplicitParams" };

    for (Case& c : cases) {
        SCOPED_TRACE(c.shortName);
        const Bytes stored = StoreRef(c.set.get());
        Kernel::CPtr<CEffectParams> loaded = LoadRef(stored);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(*loaded == *c.set);
        EXPECT_EQ(loaded->GetProgress(), c.set->GetProgress());
        // Storing the loaded set again also catches state that operator== does not compare.
        EXPECT_EQ(Hex(StoreRef(loaded)), Hex(stored));
        for (const char* name : { c.typeName, c.shortName }) {
            std::unique_ptr<CEffectParams> made(CreateObject<CEffectParams>(name));
            // The null test has to come first, as typeid on a dereferenced null pointer throws.
            EXPECT_TRUE(made && typeid(*made) == typeid(*c.set)) << name;
        }
    }
}

TEST(ColourMapArchive, NewerSchemasAndDamagedBytesRaiseTheArchiveException)
{
    // Nothing follows the schema number, so the expected cause has to come from the schema check,
    // before any further read.
    const Bytes newer = Bytes().Dword(11);
    EXPECT_EQ(LoadCause(newer, [](CArchive& ar) { CColourTableExplicitParams().Serialize(ar); }), 7);
    EXPECT_EQ(LoadCause(newer, [](CArchive& ar) { CLumTableExplicitParams().Serialize(ar); }), 7);

    // Every truncation of a stored set fails cleanly.
    const CColourTableExplicitParams colour;
    const CLumTableExplicitParams lum;
    for (const CEffectParams* set : { static_cast<const CEffectParams*>(&colour), static_cast<const CEffectParams*>(&lum) }) {
        const Bytes stored = StoreRef(set);
        // Lengths run 0, 37, 74 and so on. The full length stays out because it would load.
        for (size_t size = 0; size < stored.size(); size += 37) {
            const Bytes cut(stored.begin(), stored.begin() + long(size));
            EXPECT_GT(LoadCause(cut, [](CArchive& ar) {
                          Persist::CPtrMapsSession session(ar);
                          Kernel::CPtr<CEffectParams> set;
                          ar >> set;
                      }),
                      0)
                << size;
        }
    }
}
