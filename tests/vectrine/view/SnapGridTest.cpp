// The snap grid: snapping offsets, the spacing drawn at a zoom, what the
// grid draws, and its "Snap Grid" registry value, damaged ones included.
#include "ViewTestSupport.h"

#include "model/units/Measure.h"
#include "view/snap/SnapGrid.h"

#include <Common/AppRegistry.h>
#include <TestSupport/ArchiveBytes.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

class SnapGridTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        SetUnitsPerInch(72000);
        SetHorizontalUnit(kUnitInches);
        SetVerticalUnit(kUnitInches);
    }
    void TearDown() override
    {
        ResetUnitsModule();
        CoreTest::TearDown();
    }

    static QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }
};

// A registry value of given bytes, written as a stored object would be.
class RawValue : public CObject
{
public:
    explicit RawValue(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}
    void Serialize(CArchive& ar) override { ar.Write(m_bytes.data(), static_cast<UINT>(m_bytes.size())); }

private:
    std::vector<BYTE> m_bytes;
};

TestSupport::Bytes Slices(float horizontal, float vertical, DWORD origin = 0)
{
    TestSupport::Bytes bytes;
    bytes.Dword(origin);
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&horizontal), reinterpret_cast<const BYTE*>(&horizontal) + 4);
    bytes.Dword(origin);
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&vertical), reinterpret_cast<const BYTE*>(&vertical) + 4);
    return bytes;
}

} // namespace

TEST_F(SnapGridTest, OffsetsReachTheNearestLineAndHalvesMoveAwayFromTheOrigin)
{
    CSnapGridSlice slice;
    slice.SetSpacing(9000);
    struct Case { int origin; int x; int offset; };
    const Case cases[] = {
        { 0, 100, -100 },    { 0, -100, 100 },   { 0, 8999, 1 },       { 0, 4500, 4500 },
        { 0, -4500, -4500 }, { 0, 4499, -4499 }, { 1000, 5500, 4500 }, { 1000, -3500, -4500 },
        { 0, 18000, 0 },
    };
    for (const Case& c : cases) {
        slice.SetOrigin(c.origin);
        EXPECT_EQ(slice.GetSnapOffset(c.x), c.offset) << c.origin << " " << c.x;
    }
    // A spacing wider than the coordinates reach: a line beyond them is not
    // snapped to, one within them is.
    slice.SetSpacing(3e9f);
    const Case wide[] = { { 0, INT_MAX, 0 }, { 0, INT_MIN, 0 }, { 0, 1000000000, -1000000000 },
                          { INT_MIN, INT_MAX, -1294967295 }, { INT_MIN, -2147483000, -648 } };
    for (const Case& c : wide) {
        slice.SetOrigin(c.origin);
        EXPECT_EQ(slice.GetSnapOffset(c.x), c.offset) << c.origin << " " << c.x;
    }
}

TEST_F(SnapGridTest, DrawnSpacingKeepsLinesATenthOfAnInchApartOnScreen)
{
    struct Case { double spacing, minimum, unit, drawn; };
    const Case cases[] = {
        { 9000, 7200, 72000, 9000 },        // 100 % on a 96-pixel screen: as set
        { 9000, 20000, 72000, 36000 },      // 72000 / 2: 8 divides by 2
        { 9000, 100000, 72000, 144000 },    // beyond the unit: 1, 2, 5 times powers of ten
        { 9000, 1000000, 72000, 1440000 },
        { 7200, 20000, 72000, 36000 },      // 10 and 5 divide 10 but come too close: 2
        { 8000, 20000, 72000, 24000 },      // 9 divides by 3
        { 9000, 40000, 72000, 72000 },      // no divisor keeps 40000: the unit itself
        { 9000, 20000, 5000, 45000 },       // a unit shorter than the spacing counts as the spacing
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CSnapGridSlice::ChooseDrawSpacing(c.spacing, c.minimum, c.unit), c.drawn)
            << c.spacing << " " << c.minimum;

    CSnapGridSlice slice;
    slice.SetSpacing(9000);
    double first = 0, spacing = 0;
    int count = 0;
    ASSERT_TRUE(slice.GetDrawSpacing(10000, 40000, 7200, 72000, first, count, spacing));
    EXPECT_EQ(first, 9000);
    EXPECT_EQ(count, 4);
    ASSERT_TRUE(slice.GetDrawSpacing(-10000, 40000, 20000, 72000, first, count, spacing));
    EXPECT_EQ(spacing, 36000);
    EXPECT_EQ(first, 0);  // toward zero
    EXPECT_EQ(count, 2);
}

TEST_F(SnapGridTest, UnusableSpacingsNeitherSnapNorDraw)
{
    for (float bad : { 0.0f, -9000.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity() }) {
        CSnapGridSlice slice;
        slice.SetSpacing(bad);
        EXPECT_EQ(slice.GetSnapOffset(12345), 0) << bad;
        double first = 0, spacing = 0;
        int count = 0;
        EXPECT_FALSE(slice.GetDrawSpacing(0, 100000, 7200, 72000, first, count, spacing)) << bad;
    }
}

TEST_F(SnapGridTest, RegistryValueRoundTripsAndOldOrDamagedValuesFallBack)
{
    CSnapGrid grid;
    grid.SetOrigin(100, -200);
    grid.GetSlice(CSnapGrid::Horizontal).SetSpacing(7200);
    grid.GetSlice(CSnapGrid::Vertical).SetSpacing(3600);
    grid.SetColour(RGB(10, 20, 30));
    grid.SetStyle(CSnapGrid::StyleDashed);
    grid.SetVisible(FALSE);
    grid.Save();
    CSnapGrid read;
    read.Load();
    EXPECT_EQ(read.GetOrigin(), CPoint(100, -200));
    EXPECT_EQ(read.GetSlice(CSnapGrid::Vertical).GetSpacing(), 3600.0f);
    EXPECT_EQ(read.GetColour(), RGB(10, 20, 30));
    EXPECT_EQ(read.GetStyle(), DWORD(CSnapGrid::StyleDashed));
    EXPECT_FALSE(read.IsVisible());

    // Written before colour and style existed: those stay as constructed.
    RawValue schema1(TestSupport::Bytes(Slices(4500, 4500, 7)).Byte(1));
    ASSERT_TRUE(Registry().Set(L"Preferences", L"Snap Grid", schema1));
    CSnapGrid old;
    old.SetColour(RGB(1, 1, 1));
    CSnapGrid constructed;
    old = constructed;
    old.Load();
    EXPECT_EQ(old.GetOrigin(), CPoint(7, 7));
    EXPECT_EQ(old.GetSlice(CSnapGrid::Horizontal).GetSpacing(), 4500.0f);
    EXPECT_TRUE(old.IsVisible());
    EXPECT_EQ(old.GetColour(), constructed.GetColour());
    EXPECT_EQ(old.GetStyle(), constructed.GetStyle());

    // Spacings snapping cannot use, and short values, are unreadable: the
    // defaults are taken and the value is kept until the next save.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<TestSupport::Bytes> damaged {
        TestSupport::Bytes(Slices(0, 9000)).Byte(1).Dword(0).Dword(1),
        TestSupport::Bytes(Slices(9000, -1)).Byte(1).Dword(0).Dword(1),
        TestSupport::Bytes(Slices(nan, 9000)).Byte(1).Dword(0).Dword(1),
        TestSupport::Bytes(Slices(9000, 9000)),
        TestSupport::Bytes().Dword(1),
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        RawValue value(damaged[i]);
        ASSERT_TRUE(Registry().Set(L"Preferences", L"Snap Grid", value));
        CSnapGrid loaded;
        loaded.Load();
        EXPECT_EQ(loaded.GetSlice(CSnapGrid::Horizontal).GetSpacing(), 9000.0f) << i;
        EXPECT_EQ(loaded.GetSlice(CSnapGrid::Vertical).GetSpacing(), 9000.0f) << i;
        EXPECT_FALSE(loaded.IsVisible()) << i;
        CSnapGrid again;
        EXPECT_FALSE(Registry().Get(L"Preferences", L"Snap Grid", again)) << i;
    }
}

TEST_F(SnapGridTest, DefaultSpacingIsAnEighthOfAnInchOrTwoMillimetres)
{
    CSnapGridSlice inches;
    EXPECT_EQ(inches.GetSpacing(), 9000.0f);
    SetHorizontalUnit(kUnitCentimetres);
    CSnapGridSlice metric;
    EXPECT_NEAR(metric.GetSpacing(), 5669.29, 0.01);
}
