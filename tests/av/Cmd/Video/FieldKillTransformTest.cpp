// A frame transform moved across a field kill: whole lines go after the kill
// as field lines, an odd number of them swapping the field kept.
#include "VideoTestFrames.h"

#include "Cmd/Video/fields/FieldKill.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtPlanar.h>

#include <gtest/gtest.h>

using namespace VideoTest;

TEST(FieldKillTransform, WholeLinesMoveAfterTheKillAsFieldLines)
{
    struct Case {
        LONG field;
        double sx, dx, dy;
        bool taken;
        LONG fieldAfter;
        double fieldShift, verticalShift;
    };
    const Case cases[] = {
        { 0, 1, 5, 7, true, 1, 3, 0 },       // odd: the other field is kept
        { 1, 1, 0, 4.25, true, 1, 2, 0.25 },  // even: same field, the fraction stays before
        { 1, 1, 0, -3, true, 0, -2, 0 },      // shifts down round towards minus infinity
        { 2, 1, 0, 5, true, 2, 2, 0 },        // a kill of nothing keeps nothing
        { 0, 1, 0, 0.25, false, 0, 0, 0.25 }, // nothing left to move
        { 0, 2, 0, 0, true, 0, 0, 0 },        // a horizontal scale moves alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        CFieldKill kill(c.field);
        const Q2DLtPlanar in(Q2DLtGeneral(c.sx, 0, c.dx, 0, 1, c.dy));
        Q2DLtPlanar out, vertical;
        EXPECT_EQ(kill.TakeTransform(in, out, vertical), c.taken);
        EXPECT_EQ(kill.GetField(), c.fieldAfter);
        EXPECT_DOUBLE_EQ(vertical.GetM23(), c.verticalShift);
        if (!c.taken)
            continue;
        EXPECT_EQ(out.GetM23(), c.fieldShift);
        EXPECT_EQ(out.GetM13(), c.dx);
        EXPECT_EQ(out.GetM11(), c.sx);
    }
}
