// The field and interlace commands on frames whose pixels carry their line
// number and parity: which lines each output holds, its rectangles and field
// information, working in place, and field values outside the data model.
#include "VideoTestFrames.h"

#include "Cmd/Video/fields/DeInterlaceCmd.h"
#include "Cmd/Video/fields/FieldInterpolate.h"
#include "Cmd/Video/fields/FieldKill.h"
#include "Cmd/Video/fields/FieldShift.h"
#include "Cmd/Video/fields/FieldSplit.h"
#include "Cmd/Video/fields/FieldWeave.h"
#include "Cmd/Video/fields/ReInterlace.h"

#include "engine/frames/ContextPtr.h"

#include <gtest/gtest.h>

using namespace VideoTest;

namespace {

const CRect kAll(-1000, -1000, 1000, 1000);

// The frame line an output pixel came from, read from its green byte.
int LineOf(const CVideoFrame& frame, LONG x, LONG y)
{
    return FrameAt(frame, x, y)[1];
}

Kernel::CPtr<CVideoFrame> Interlaced(const CRect& rect, LONG interlacing)
{
    Kernel::CPtr<CVideoFrame> frame = CodedFrame(rect, Kernel::PixelFormat_32Opaque);
    frame->SetFieldInfo(CFieldInfo(1, 2, 2, interlacing));
    return frame;
}

} // namespace

TEST(FieldCommands, KillKeepsTheOtherFieldsLines)
{
    for (LONG field : { 0, 1 }) {
        for (bool shared : { false, true }) {
            Kernel::CPtr<CFieldKill> kill(new CFieldKill(field));
            Ask(*kill, kAll);
            Kernel::CPtr<CVideoFrame> in = Interlaced(CRect(0, 0, 16, 12), 1);
            CContextPtr<CVideoFrame> elsewhere;
            if (shared)
                elsewhere = in.Get();
            Feed(*kill, 0, in);
            ASSERT_EQ(ExecuteNow(*kill), CmdResult::Done);
            CVideoFrame* out = Output(*kill);
            EXPECT_EQ(out == in.Get(), !shared);
            EXPECT_EQ(out->GetLogicalRect(), CRect(0, 0, 16, 6));
            for (LONG y = 0; y < 6; ++y)
                EXPECT_EQ(LineOf(*out, 5, y), 2 * y + (field == 0 ? 1 : 0)) << field << " line " << y;
            EXPECT_EQ(out->GetFieldInfo(), CFieldInfo(0, field == 0 ? 1 : 0, 2, 0));
            if (shared) {
                EXPECT_EQ(LineOf(*in, 5, 1), 1);
            }
        }
    }
    CFieldKill none(2);
    EXPECT_TRUE(none.IsIdentity());
    int codes[2];
    ASSERT_TRUE(CFieldKill(0).GetFieldCodes(codes));
    EXPECT_EQ(codes[1], 4);
}

TEST(FieldCommands, SplitStartingOnAnOddLine)
{
    Kernel::CPtr<CFieldSplit> split(new CFieldSplit);
    Ask(*split, kAll, Kernel::PixelFormat_32Opaque, 0);
    Ask(*split, kAll, Kernel::PixelFormat_32Opaque, 1);
    Feed(*split, 0, Interlaced(CRect(0, 3, 8, 11), 2));
    ASSERT_EQ(ExecuteNow(*split), CmdResult::Done);
    CVideoFrame* even = Output(*split, 0);
    CVideoFrame* odd = Output(*split, 1);
    EXPECT_EQ(even->GetLogicalRect(), CRect(0, 2, 8, 6));
    EXPECT_EQ(odd->GetLogicalRect(), CRect(0, 1, 8, 5));
    for (LONG i = 0; i < 4; ++i) {
        EXPECT_EQ(LineOf(*even, 2, 2 + i), 4 + 2 * i);
        EXPECT_EQ(LineOf(*odd, 2, 1 + i), 3 + 2 * i);
    }
    // Field 1 comes first in a bottom-first frame.
    EXPECT_EQ(even->GetFieldInfo(), CFieldInfo(0, 0, 1, 0));
    EXPECT_EQ(odd->GetFieldInfo(), CFieldInfo(0, 1, 0, 0));
}

TEST(FieldCommands, WeaveByFieldOrder)
{
    for (LONG order : { 1, 2 }) {
        Kernel::CPtr<CFieldWeave> weave(new CFieldWeave(order));
        Ask(*weave, kAll);
        // Input i's pixels say which input they came from in red.
        for (int i = 0; i < 2; ++i)
            Feed(*weave, i, SolidFrame(CRect(0, 0, 8, 6), Kernel::PixelFormat_32Opaque, { 0, 0, 10 + i, 255 }));
        ASSERT_EQ(ExecuteNow(*weave), CmdResult::Done);
        CVideoFrame* out = Output(*weave);
        EXPECT_EQ(out->GetLogicalRect(), CRect(0, 0, 8, 12));
        EXPECT_EQ(FrameAt(*out, 3, 0)[2], order == 1 ? 10 : 11);
        EXPECT_EQ(FrameAt(*out, 3, 1)[2], order == 1 ? 11 : 10);
        EXPECT_EQ(FrameAt(*out, 3, 11)[2], order == 1 ? 11 : 10);
        EXPECT_EQ(out->GetFieldInfo(), CFieldInfo(1, 2, 2, order));
        EXPECT_EQ(out->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Opaque);
        EXPECT_EQ(weave->GetFieldInput(0), order == 1 ? 0 : 1);
    }
    // An order that would address a third input fails instead.
    for (LONG order : { 0, 3 }) {
        Kernel::CPtr<CFieldWeave> weave(new CFieldWeave(order));
        Ask(*weave, kAll);
        for (int i = 0; i < 2; ++i)
            Feed(*weave, i, SolidFrame(CRect(0, 0, 8, 6), Kernel::PixelFormat_32Opaque, { 0, 0, 10, 255 }));
        EXPECT_EQ(ExecuteNow(*weave), CmdResult::Failed) << order;
        EXPECT_EQ(weave->GetFieldInput(0), -1);
    }
}

TEST(FieldCommands, ShiftMovesByHalfALine)
{
    // Without interpolation the input is handed on.
    Kernel::CPtr<CFieldShift> still(new CFieldShift(Scanline_Nearest, 1));
    Feed(*still, 0, Interlaced(CRect(0, 0, 4, 6), 1));
    CData* item = still->GetInput(0)->GetData();
    ASSERT_EQ(ExecuteNow(*still), CmdResult::Done);
    EXPECT_EQ(still->GetOutput(0)->GetData(), item);

    for (LONG field : { 0, 1 }) {
        Kernel::CPtr<CFieldShift> shift(new CFieldShift(Scanline_Linear, field));
        Ask(*shift, kAll);
        Feed(*shift, 0, Interlaced(CRect(0, 0, 4, 6), 1));
        ASSERT_EQ(ExecuteNow(*shift), CmdResult::Done);
        CVideoFrame* out = Output(*shift);
        // Up: line y from y and y + 1; down: from y - 1 and y; edges repeat.
        EXPECT_EQ(LineOf(*out, 1, 2), field == 1 ? 3 : 2);  // (2 + 3 + 1) >> 1, (1 + 2 + 1) >> 1
        EXPECT_EQ(LineOf(*out, 1, 5), field == 1 ? 5 : 5);  // (5 + 5 + 1) >> 1, (4 + 5 + 1) >> 1
        EXPECT_EQ(LineOf(*out, 1, 0), field == 1 ? 1 : 0);
    }
    // A field of 2 has no half line: outside the data model, it fails.
    Kernel::CPtr<CFieldShift> bad(new CFieldShift(Scanline_Linear, 2));
    Ask(*bad, kAll);
    Feed(*bad, 0, Interlaced(CRect(0, 0, 4, 6), 1));
    EXPECT_EQ(ExecuteNow(*bad), CmdResult::Failed);
}

TEST(FieldCommands, InterpolateRebuildsTheFrame)
{
    for (bool shared : { false, true }) {
        // A field picture of 6 lines holding frame lines 0, 2, ... 10, green 20 a line.
        Kernel::CPtr<CVideoFrame> field = CodedFrame(CRect(0, 0, 4, 6), Kernel::PixelFormat_32Opaque);
        for (LONG y = 0; y < 6; ++y)
            for (LONG x = 0; x < 4; ++x)
                Set(*field->GetBitmap(), x, y, { 0, int(20 * y), 0, 255 });
        // Room to grow in place: a bitmap of frame height with the field at its top.
        if (!shared) {
            Kernel::CPtr<CVideoFrame> roomy = SolidFrame(CRect(0, 0, 4, 12), Kernel::PixelFormat_32Opaque, { 0, 0, 0, 255 });
            CopyRows(*roomy->GetBitmap(), 0, 0, 4, 1, 6, *field->GetBitmap(), 0, 0, 1);
            roomy->SetLogicalRect(CRect(0, 0, 4, 6));
            roomy->SetValidRect(CRect(0, 0, 4, 6));
            field = roomy;
        }
        field->SetFieldInfo(CFieldInfo(0, 0, 0, 1));
        CContextPtr<CVideoFrame> elsewhere;
        if (shared)
            elsewhere = field.Get();
        Kernel::CPtr<CFieldInterpolate> interpolate(new CFieldInterpolate(0, Scanline_Linear));
        Ask(*interpolate, kAll);
        Feed(*interpolate, 0, field);
        ASSERT_EQ(ExecuteNow(*interpolate), CmdResult::Done);
        CVideoFrame* out = Output(*interpolate);
        EXPECT_EQ(out == field.Get(), !shared);
        EXPECT_EQ(out->GetLogicalRect(), CRect(0, 0, 4, 12));
        for (LONG y = 0; y < 6; ++y) {
            EXPECT_EQ(FrameAt(*out, 2, 2 * y)[1], 20 * y) << y;
            // The odd lines are rounded means of the even lines around them; the
            // last has none below and copies the last even line.
            EXPECT_EQ(FrameAt(*out, 2, 2 * y + 1)[1], y < 5 ? 20 * y + 10 : 100) << y;
        }
        EXPECT_EQ(out->GetFieldInfo(), CFieldInfo(0, 2, 0, 0));
    }
}

TEST(FieldCommands, DeInterlaceByMedianAndBlend)
{
    // Odd lines hold a spike the median removes where the even lines agree.
    Kernel::CPtr<CVideoFrame> in = SolidFrame(CRect(0, 0, 4, 8), Kernel::PixelFormat_32Opaque, { 0, 0, 0, 255 });
    const int values[8] = { 10, 200, 20, 15, 30, 0, 40, 90 };
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 4; ++x)
            Set(*in->GetBitmap(), x, y, { values[y], 0, 0, 255 });
    in->SetFieldInfo(CFieldInfo(1, 2, 2, 1));
    Kernel::CPtr<CDeInterlaceCmd> median(new CDeInterlaceCmd(2, 0, Scanline_Linear, true));
    Ask(*median, kAll);
    Feed(*median, 0, in);
    ASSERT_EQ(ExecuteNow(*median), CmdResult::Done);
    CVideoFrame* out = Output(*median);
    const int expected[8] = { 10, 20, 20, 20, 30, 30, 40, 90 };
    for (LONG y = 0; y < 8; ++y)
        EXPECT_EQ(FrameAt(*out, 1, y)[0], expected[y]) << y;
    EXPECT_EQ(out->GetFieldInfo(), CFieldInfo(0, 2, 0, 0));

    // Blending the fields at field height: the mean of each line pair.
    Kernel::CPtr<CVideoFrame> again = SolidFrame(CRect(0, 0, 4, 8), Kernel::PixelFormat_32Opaque, { 0, 0, 0, 255 });
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 4; ++x)
            Set(*again->GetBitmap(), x, y, { values[y], 0, 0, 255 });
    Kernel::CPtr<CDeInterlaceCmd> blend(new CDeInterlaceCmd(0, 0, Scanline_Linear, false));
    Ask(*blend, kAll);
    Feed(*blend, 0, again);
    ASSERT_EQ(ExecuteNow(*blend), CmdResult::Done);
    out = Output(*blend);
    EXPECT_EQ(out->GetLogicalRect(), CRect(0, 0, 4, 4));
    EXPECT_EQ(FrameAt(*out, 0, 0)[0], 105);
    EXPECT_EQ(FrameAt(*out, 0, 3)[0], 65);
    CString text;
    blend->GetDescription(text);
    EXPECT_EQ(text, CString(_T("DeInterlace Deint(0)\\nVKeep(0), Line Double(0)")));
}

TEST(FieldCommands, ReInterlaceMovesByALine)
{
    struct Case {
        LONG field;
        CRect logical;
        LONG filledLine; // the open line
        LONG fromLine;   // the input line it copies
    } cases[] = {
        { 2, CRect(0, -1, 4, 8), 7, 6 }, // up: the bottom line copies line 5, which holds input line 6
        { 1, CRect(0, 0, 4, 9), 0, 1 },  // down: the top line copies line 2, which holds input line 1
    };
    for (const Case& c : cases) {
        Kernel::CPtr<CReInterlace> re(new CReInterlace(c.field));
        Ask(*re, kAll);
        Feed(*re, 0, Interlaced(CRect(0, 0, 4, 8), 1));
        ASSERT_EQ(ExecuteNow(*re), CmdResult::Done);
        CVideoFrame* out = Output(*re);
        EXPECT_EQ(out->GetLogicalRect(), c.logical) << c.field;
        // Moved lines keep their content one line away.
        const LONG shift = c.field == 1 ? 1 : -1;
        EXPECT_EQ(LineOf(*out, 1, 3 + shift), 3) << c.field;
        EXPECT_EQ(LineOf(*out, 1, c.filledLine), c.fromLine) << c.field;
    }
}
