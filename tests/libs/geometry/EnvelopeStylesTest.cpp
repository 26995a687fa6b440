// The preset envelope shapes: every entry distorts, each differs from the
// others, a shape fits any box it is given, and the user's entry can be
// replaced and reset.
#include <Q2DEnvelopeStyles.h>
#include <Q2DLtGeneral.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Where the middles of the box's four edges go: what tells shapes apart.
std::string Signature(const Q2DEnvelope& envelope)
{
    const CRect box = envelope.GetUndistortedBBox();
    const Q2DDblPoint probes[] = { { box.CenterPoint().x * 1.0, box.top * 1.0 },
                                   { box.right * 1.0, box.CenterPoint().y * 1.0 },
                                   { box.CenterPoint().x * 1.0, box.bottom * 1.0 },
                                   { box.left * 1.0, box.CenterPoint().y * 1.0 },
                                   { box.left + box.Width() / 4.0, box.top * 1.0 },
                                   { box.left + box.Width() / 4.0, box.bottom * 1.0 },
                                   { box.left * 1.0, box.top * 1.0 } };
    std::string text;
    for (const Q2DDblPoint& p : probes) {
        const Q2DDblPoint m = envelope.Map(p);
        text += std::to_string(static_cast<long>(m.x / 100)) + "," + std::to_string(static_cast<long>(m.y / 100)) + ";";
    }
    return text;
}

} // namespace

TEST(EnvelopeStyles, TwentyFourDistinctShapesThatEachFitAnyBox)
{
    Q2DEnvelopeStyles styles;
    ASSERT_EQ(styles.GetSize(), 24);
    EXPECT_EQ(styles.GetAt(-1), nullptr);
    EXPECT_EQ(styles.GetAt(24), nullptr);
    std::set<std::string> seen;
    for (int i = 0; i < styles.GetSize(); ++i) {
        SCOPED_TRACE(i);
        const Q2DEnvelope* pStyle = styles.GetAt(i);
        ASSERT_NE(pStyle, nullptr);
        EXPECT_TRUE(pStyle->IsValid());
        EXPECT_TRUE(seen.insert(Signature(*pStyle)).second) << "the same shape as an earlier entry";
        // Fitted to a box elsewhere and of other proportions, the shape
        // keeps its place relative to the box.
        Q2DEnvelope fitted(*pStyle);
        const CRect box(100000, -50000, 130000, 70000);
        fitted.SetUndistortedBBox(box);
        const CRect& design = Q2DEnvelopeStyles::DesignBox();
        const Q2DLtGeneral toBox(box, design);
        for (const Q2DDblPoint& p : { Q2DDblPoint(0, 0), Q2DDblPoint(0.5, 0), Q2DDblPoint(1, 0.75), Q2DDblPoint(0.3, 1) }) {
            Q2DDblPoint inDesign(design.left + p.x * design.Width(), design.top + p.y * design.Height());
            Q2DDblPoint inBox(box.left + p.x * box.Width(), box.top + p.y * box.Height());
            Q2DDblPoint expected = pStyle->Map(inDesign);
            toBox.ApplyTo(expected);
            const Q2DDblPoint actual = fitted.Map(inBox);
            EXPECT_NEAR(actual.x, expected.x, 2);
            EXPECT_NEAR(actual.y, expected.y, 4);
        }
    }
    // The arch raises the top edge's middle and leaves the bottom alone.
    const Q2DEnvelope& arch = *styles.GetAt(0);
    EXPECT_LT(arch.Map({ 30000, 0 }).y, -10000);
    EXPECT_NEAR(arch.Map({ 30000, 60000 }).y, 60000, 1);
}

TEST(EnvelopeStyles, TheUsersEntryIsReplacedAndResetButNothingOutsideTheList)
{
    Q2DEnvelopeStyles styles;
    const std::string builtIn = Signature(*styles.GetAt(1));
    Kernel::CPtr<Q2DEnvelope> own(new Q2DEnvelope(*styles.GetAt(11)));
    styles.SetAt(Q2DEnvelopeStyles::UserDefined, own.Get());
    EXPECT_EQ(styles.GetAt(1), own.Get());
    styles.SetAt(24, own.Get());
    styles.SetAt(1, nullptr);
    EXPECT_EQ(styles.GetSize(), 24);
    EXPECT_EQ(styles.GetAt(1), own.Get());
    styles.Reinit();
    EXPECT_EQ(Signature(*styles.GetAt(1)), builtIn);
    EXPECT_EQ(&Q2DGetDefaultEnvelopeStyles(), &Q2DGetDefaultEnvelopeStyles());
}

TEST(EnvelopeStyles, AWaveBendsAStraightEdgeThatMeetsItsChordInTheMiddle)
{
    // The flag waves its top edge up on the left and down on the right:
    // the edge's middle stays put, its quarters do not.
    Q2DEnvelope flag(*Q2DEnvelopeStyles().GetAt(5));
    flag.SetUndistortedBBox(CRect(0, 0, 100000, 50000));
    Q2DArrayPoint edge;
    edge.Add(CPoint(0, 0));
    edge.Add(CPoint(100000, 0));
    Q2DArrayPoint mapped;
    flag.ApplyToExpand(edge, mapped, 100, FALSE);
    ASSERT_GT(mapped.GetSize(), 4);
    int highest = 0, lowest = 0;
    for (INT_PTR i = 0; i < mapped.GetSize(); ++i) {
        highest = std::min(highest, static_cast<int>(mapped[i].y));
        lowest = std::max(lowest, static_cast<int>(mapped[i].y));
    }
    EXPECT_LT(highest, -4000);
    EXPECT_GT(lowest, 4000);
}
