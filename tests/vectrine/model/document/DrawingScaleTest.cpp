/*
 * Checks the drawing scale, which pairs a length on the page with the length it stands for in the
 * world, each with its own display unit. The page value is counted in its unit, while the world
 * value is in document units, 72000 to the inch. The ratio is therefore the world value divided by
 * the page length in document units. Records are written with the values as set and normalised to
 * a page value of 1 when loaded, so the tests compare ratios after a round trip rather than whole
 * objects.
 */
#include "../CoreTestSupport.h"

#include "model/document/DrawingScale.h"
#include "model/units/Measure.h"
#include "model/units/UnitIndex.h"

#include <TestSupport/ArchiveBytes.h>

using TestSupport::Bytes;

namespace {

class DrawingScaleTest : public CoreTest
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

    // A record as the scale writes it: schema, page value and unit, world
    // value and unit.
    static Bytes Record(int schema, double pageValue, int pageUnit, double worldValue, int worldUnit)
    {
        return Bytes().Dword(schema).Double(pageValue).Dword(pageUnit).Double(worldValue).Dword(worldUnit);
    }
};

TEST_F(DrawingScaleTest, ANewScaleIsOneToOneInInches)
{
    const CDrawingScale scale;
    EXPECT_EQ(scale.GetPageUnit(), kUnitInches);
    EXPECT_EQ(scale.GetWorldUnit(), kUnitInches);
    EXPECT_EQ(scale.GetPageValue(), 1.0);
    // One inch in document units; the world value is not counted in its display unit.
    EXPECT_EQ(scale.GetWorldValue(), 72000.0);
    EXPECT_DOUBLE_EQ(scale.GetScale(), 1.0);
    EXPECT_FALSE(scale.IsScaled());
    EXPECT_EQ(scale.GetKeyName(), L"Drawing Scale");
}

TEST_F(DrawingScaleTest, UnitsAndRatioDecideWhetherItIsScaled)
{
    CDrawingScale scale;
    scale.SetUnit(kUnitCentimetres);
    EXPECT_EQ(scale.GetPageValue(), 1.0);
    // The unit factor is the number of units in an inch, so this is one centimetre in document
    // units, about 28346.
    EXPECT_DOUBLE_EQ(scale.GetWorldValue(), 72000 / GetUnitFactor(kUnitCentimetres));
    EXPECT_NEAR(scale.GetScale(), 1.0, 1e-12);
    EXPECT_FALSE(scale.IsScaled());

    // A centimetre on the page for a metre in the world, shown in metres:
    // the same ratio in different units is still a scale.
    scale.Set(kUnitCentimetres, 1.0, kUnitMetres, 72000 / 2.54);
    EXPECT_NEAR(scale.GetScale(), 1.0, 1e-6);
    EXPECT_TRUE(scale.IsScaled());

    // 1 inch for 100 inches; normalising keeps it with a page value of 1.
    scale.Set(kUnitInches, 2.0, kUnitInches, 2 * 7200000.0);
    // Two inches on the page are 144000 units, and 14400000 / 144000 is 100.
    EXPECT_DOUBLE_EQ(scale.GetScale(), 100.0);
    scale.Normalise();
    // Normalising divides both values by the old page value of 2, which leaves the ratio alone.
    EXPECT_EQ(scale.GetPageValue(), 1.0);
    EXPECT_DOUBLE_EQ(scale.GetWorldValue(), 7200000.0);
    EXPECT_TRUE(scale.IsScaled());

    int unitIndex = -1;
    double ratio = 0;
    // One centimetre on the page stands for 7200000 / 2.54 units, which is one metre.
    scale.Set(kUnitCentimetres, 1.0, kUnitMetres, 7200000 / 2.54);
    scale.GetPageUnitAndRatio(unitIndex, ratio);
    // These calls return an index into the units table, not the unit code itself.
    EXPECT_EQ(unitIndex, UnitCodeToUnitIndex(kUnitCentimetres));
    EXPECT_EQ(ratio, 1.0);
    scale.GetScaleUnitAndRatio(unitIndex, ratio);
    EXPECT_EQ(unitIndex, UnitCodeToUnitIndex(kUnitMetres));
    // The ratio is the scale, 100 for a centimetre to a metre, and not the world length of 1
    // metre.
    EXPECT_NEAR(ratio, 100.0, 1e-5);
}

TEST_F(DrawingScaleTest, CopiesCompareEqual)
{
    CDrawingScale scale;
    scale.Set(kUnitMillimetres, 1.0, kUnitMetres, 5000.0);
    CDrawingScale copy(scale);
    EXPECT_TRUE(copy == scale);
    CDrawingScale assigned;
    assigned = scale;
    EXPECT_TRUE(assigned == scale);
    assigned.SetUnit(kUnitPoints);
    EXPECT_FALSE(assigned == scale);
}

TEST_F(DrawingScaleTest, RecordsOfBothSchemasLoad)
{
    CDrawingScale scale;
    scale.Set(kUnitCentimetres, 2.0, kUnitMetres, 144000.0);
    const Bytes stored = TestSupport::StoreArchive(scale);
    // The bytes still hold the page value 2.0, so saving does not normalise.
    EXPECT_EQ(TestSupport::Hex(stored), TestSupport::Hex(Record(11, 2.0, kUnitCentimetres, 144000.0, kUnitMetres)));

    CDrawingScale loaded;
    TestSupport::LoadArchive(stored, loaded);
    EXPECT_EQ(loaded.GetPageValue(), 1.0) << "normalised on loading";
    // Loading halves both values to 1.0 and 72000, so only the ratio can be compared with the
    // source.
    EXPECT_DOUBLE_EQ(loaded.GetScale(), scale.GetScale());

    // Schema 10 kept the world value in 1/1440 inch.
    TestSupport::LoadArchive(Record(10, 1.0, kUnitInches, 1440.0, kUnitInches), loaded);
    // One old unit is 50 of today's, and 1440 * 50 is 72000.
    EXPECT_DOUBLE_EQ(loaded.GetWorldValue(), 72000.0);
    EXPECT_FALSE(loaded.IsScaled());
}

TEST_F(DrawingScaleTest, BadRecordsAreRefused)
{
    CDrawingScale target;
    // Schemas 10 and 11 load; 12 and 9 are the nearest numbers on either side.
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(Record(12, 1, 1, 72000, 1), target); }),
              CArchiveException::badSchema);
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(Record(9, 1, 1, 72000, 1), target); }),
              CArchiveException::badSchema);
    // A zero page value would divide by zero; degrees are no length; an id
    // beyond the units table names nothing.
    const Bytes bad[] = { Record(11, 0.0, 1, 72000, 1), Record(11, 1, kUnitDegrees, 72000, 1),
                          Record(11, 1, 1, 72000, 400), Record(11, 1, 1, -5, 1),
                          Record(11, std::numeric_limits<double>::quiet_NaN(), 1, 72000, 1) };
    for (const Bytes& bytes : bad)
        EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(bytes, target); }),
                  CArchiveException::genericException)
            << TestSupport::Hex(bytes);
    // The refused loads share one target, so a field assigned before its record was rejected would
    // show here.
    EXPECT_TRUE(target == CDrawingScale()) << "a refused record leaves the defaults' values";
}

TEST_F(DrawingScaleTest, TheRegistryKeepsTheDefaultScale)
{
    CDrawingScale scale;
    scale.Load();
    EXPECT_TRUE(scale == CDrawingScale()) << "nothing stored: the defaults";
    // 48 inches in the world for one inch on the page, displayed in feet; the unit does not alter
    // the ratio of 48.
    scale.Set(kUnitInches, 1.0, kUnitFeet, 72000.0 * 48);
    scale.Save();
    CDrawingScale loaded;
    loaded.Load();
    EXPECT_DOUBLE_EQ(loaded.GetScale(), 48.0);
    EXPECT_EQ(loaded.GetWorldUnit(), kUnitFeet);
}

} // namespace
