// Point arrays of older documents: read from an archive in the older base
// library's form and converted, scaled to drawing units when asked.
#include "importexport/export/OldPoints.h"
#include "model/base/ArrayPoint.h"

#include <Q2DArrayPoint.h>

#include <afx.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The array as an older document stored it, read back into the target.
Q2DArrayPoint ReadBack(const std::vector<CPoint>& points, bool scale)
{
    CArrayPoint stored;
    for (const CPoint& p : points)
        stored.Add(p);
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        stored.Serialize(out);
    }
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    Q2DArrayPoint target;
    target.Add(7, 7);  // replaced
    ReadOldPointArray(in, target, scale);
    return target;
}

TEST(OldPointsTest, ReadArraysAreScaledOnlyWhenAsked)
{
    struct Case {
        std::vector<CPoint> stored;
        bool scale;
        std::vector<CPoint> expected;
    };
    const Case cases[] = {
        { {}, true, {} },
        { {}, false, {} },
        { { CPoint(3, -2) }, true, { CPoint(150, -100) } },
        { { CPoint(3, -2) }, false, { CPoint(3, -2) } },
        { { CPoint(0, 0), CPoint(-1440, 1440) }, true, { CPoint(0, 0), CPoint(-72000, 72000) } },
    };
    for (const Case& c : cases) {
        const Q2DArrayPoint read = ReadBack(c.stored, c.scale);
        ASSERT_EQ(read.GetSize(), INT_PTR(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(read[INT_PTR(i)], c.expected[i]);
    }
}

} // namespace
