// The progress model: clamping, scaling, suspension and nested children.
#include <Common/Progress.h>

#include <gtest/gtest.h>

TEST(Progress, PositionsStopAtTheEndAndScaleWithoutDividingByZero)
{
    QCProgress progress(0, 10, 1);
    progress.SetPos(15);
    EXPECT_EQ(progress.GetPos(), 10);
    progress.SetPos(9);
    progress.Advance(3);
    EXPECT_EQ(progress.GetPos(), 10);
    progress.SetPos(-4);  // nothing bounds it below
    EXPECT_EQ(progress.GetPos(), -4);

    struct Case {
        int start, end, pos, scale, expected;
    };
    const Case cases[] = {
        { 0, 10, 5, 100, 50 },
        { 10, 20, 15, 100, 50 },
        { 0, 0, 0, 100, 0 },
        { 0, 1, 1, 100, 100 },   // a range below 2 divides by 1
        { 5, 5, 5, 100, 0 },
        { 0, 1000000, 999999, 100000, 99999 },  // no overflow on the way
    };
    for (const Case& c : cases) {
        QCProgress p(c.start, c.end, 1);
        p.SetPos(c.pos);
        EXPECT_EQ(p.GetScaled(c.scale), c.expected) << c.start << ".." << c.end << " at " << c.pos;
    }
    // An empty range scales the position itself.
    QCProgress empty(0, 0, 1);
    empty.SetEnd(10);
    empty.SetPos(3);
    empty.SetEnd(0);
    EXPECT_EQ(empty.GetScaled(100), 300);
}

TEST(Progress, StepsExtendsAndRangesFollowTheStep)
{
    QCProgress progress(0, 10, 2);
    progress.Step();
    progress.Step();
    EXPECT_EQ(progress.GetPos(), 4);
    progress.Extend(3);
    EXPECT_EQ(progress.GetEnd(), 16);
    progress.Complete();
    EXPECT_EQ(progress.GetPos(), 16);
    progress.Restart();
    EXPECT_EQ(progress.GetPos(), 0);
    progress.SetDefaultRange();
    EXPECT_EQ(progress.GetEnd(), 100);
    EXPECT_EQ(progress.GetStep(), 1);
}

TEST(Progress, SuspendedProgressIgnoresChangesUntilResumed)
{
    QCProgress progress(0, 10, 1);
    EXPECT_FALSE(progress.Suspend(false));
    EXPECT_FALSE(progress.Suspend(false));
    EXPECT_FALSE(progress.Resume(false));  // one of two suspensions left
    progress.SetPos(5);
    progress.Step();
    progress.Complete();
    EXPECT_EQ(progress.GetPos(), 0);
    EXPECT_TRUE(progress.Resume(true));  // at once
    progress.SetPos(5);
    EXPECT_EQ(progress.GetPos(), 5);
}

TEST(Progress, AChildCoversPartOfItsParentsRange)
{
    QCProgress parent(0, 100, 2);
    parent.SetPos(20);
    {
        QCProgress child(0, 50, 1);
        EXPECT_EQ(parent.AttachChild(&child, 10), &parent);
        EXPECT_EQ(child.GetParent(), &parent);
        // The parent's setters move the child while it is attached.
        parent.SetPos(25);
        EXPECT_EQ(child.GetOwnPos(), 25);
        EXPECT_EQ(parent.GetOwnPos(), 20);
        // Half of the child is 5 of the parent's steps of 2.
        EXPECT_EQ(parent.GetPos(), 30);
        EXPECT_EQ(parent.GetScaled(100), 30);
    }
    // The child's end moves the parent on by its whole span.
    EXPECT_EQ(parent.GetChild(), nullptr);
    EXPECT_EQ(parent.GetPos(), 40);
    parent.SetPos(41);
    EXPECT_EQ(parent.GetPos(), 41);

    // A child outliving its parent is simply let go.
    auto* owner = new QCProgress(0, 10, 1);
    QCProgress orphan(0, 10, 1);
    owner->AttachChild(&orphan, 5);
    delete owner;
    EXPECT_EQ(orphan.GetParent(), nullptr);
}
