// The frame every procedural source shares: a fresh transparent canvas of the
// asked area handed to the operation's drawing, the frame placed by what the
// drawing covers, nothing made when memory is refused; the source base's
// rectangles and its archive form with the older layouts.
#include "effects/SourceOp.h"
#include "effects/SourceParams.h"
#include "engine/archive/PersistRef.h"
#include "engine/memory/MemAllocator.h"

#include <Q2DLtScale.h>

#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace TestSupport;

namespace {

// Notes what it was handed, draws one opaque red pixel at the top left of the
// covered part and narrows the canvas to it.
class CProbeOp final : public CSourceOp
{
public:
    CmdResult Render(SourceCanvas& canvas) override
    {
        ++renders;
        seen = canvas;
        allZero = true;
        topDown = canvas.bitmap->IsTopDown();
        for (LONG y = 0; y < canvas.bitmap->Height(); ++y)
            for (LONG x = 0; x < canvas.bitmap->Width(); ++x)
                for (int c = 0; c < 4; ++c)
                    allZero = allZero && canvas.bitmap->GetBits(CPoint(x, y))[c] == 0;
        if (!covered.IsRectEmpty()) {
            canvas.logicalRect = covered;
            BYTE* p = canvas.bitmap->GetBits(covered.TopLeft() - canvas.bitmapRect.TopLeft());
            p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
        }
        return CmdResult_Done;
    }
    CRect covered { 0, 0, 0, 0 };
    SourceCanvas seen;
    bool allZero { false };
    bool topDown { false };
    int renders { 0 };
};

class CProbeSource final : public CSourceParams
{
public:
    CSourceParams* Clone() const override { return new CProbeSource(*this); }
    CParamsTarget* CreateTarget() const override { return new CProbeOp; }
};

// Grants nothing.
class CRefusingAllocator final : public CMemAllocator
{
public:
    void* Allocate(DWORD&, bool, DWORD) override { return nullptr; }
    void Free(void*, DWORD, DWORD) override {}
};

Bytes StoredFormat(const CDIBFormat& format)
{
    CDIBFormat copy(format);
    return StoreArchive([&](CArchive& ar) { copy.Serialize(ar); });
}

} // namespace

TEST(SourceFrame, RenderGetsAFreshTransparentCanvasAndTheFrameFollowsWhatItCovers)
{
    struct Case {
        const char* name;
        CRect area;
        CRect covered; // empty: the drawing keeps the whole area
    } cases[] = {
        { "whole area", CRect(10, 20, 50, 44), CRect() },
        { "narrowed", CRect(10, 20, 50, 44), CRect(30, 25, 40, 30) },
        { "negative origin", CRect(-8, -4, 8, 4), CRect(-2, -1, 3, 2) },
    };
    CBitmapAllocator allocator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kernel::CPtr<CProbeOp> op(new CProbeOp);
        op->covered = c.covered;
        Kernel::CPtr<CVideoFrame> frame;
        ASSERT_EQ(op->Execute(frame, &allocator, CDIBFormat(CSize(720, 576)), c.area), CmdResult_Done);
        EXPECT_EQ(op->renders, 1);
        EXPECT_TRUE(op->allZero);
        EXPECT_TRUE(op->topDown);
        EXPECT_EQ(op->seen.bitmapRect, c.area);
        EXPECT_EQ(op->seen.logicalRect, c.area);
        EXPECT_EQ(op->seen.allocator, &allocator);
        ASSERT_TRUE(frame);
        const CBitmap* bitmap = frame->GetBitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->Width(), c.area.Width());
        EXPECT_EQ(bitmap->Height(), c.area.Height());
        EXPECT_EQ(bitmap->GetPixelFormat(), Kernel::PixelFormat_32Alpha);
        const CRect logical = c.covered.IsRectEmpty() ? c.area : c.covered;
        EXPECT_EQ(frame->GetLogicalRect(), logical);
        EXPECT_EQ(frame->GetValidRect(), logical - c.area.TopLeft());
        if (!c.covered.IsRectEmpty()) {
            // The valid rectangle's corner is the pixel the drawing wrote.
            const BYTE* p = bitmap->GetBits(frame->GetValidRect().TopLeft());
            EXPECT_EQ(p[2], 255);
            EXPECT_EQ(p[3], 255);
        }
    }
}

TEST(SourceFrame, RefusedMemoryMakesNothingAndLeavesTheOutputAlone)
{
    CRefusingAllocator refusing;
    CBitmapAllocator allocator(&refusing);
    Kernel::CPtr<CProbeOp> op(new CProbeOp);
    Kernel::CPtr<CVideoFrame> before(new CVideoFrame);
    Kernel::CPtr<CVideoFrame> frame(before);
    EXPECT_EQ(op->Execute(frame, &allocator, CDIBFormat(), CRect(0, 0, 16, 16)), CmdResult_Nothing);
    EXPECT_EQ(frame.Get(), before.Get());
    EXPECT_EQ(op->renders, 0);
    EXPECT_EQ(op->Execute(frame, nullptr, CDIBFormat(), CRect(0, 0, 16, 16)), CmdResult_Nothing);
    EXPECT_EQ(frame.Get(), before.Get());
}

TEST(SourceParams, RectanglesOfTheBase)
{
    CProbeSource source;
    source.SetDIBFormat(CDIBFormat(CSize(640, 480)));
    EXPECT_EQ(source.GetSourceRect(), CRect(0, 0, 640, 480));
    Q2DLtPlanar taken;
    source.OnAccepted(Q2DLtScale(0.5, 0.25));
    EXPECT_EQ(source.GetSourceRect(), source.GetScaledProjectRect());
    EXPECT_EQ(source.GetSourceRect(), CRect(0, 0, 320, 120));
    // The box is the whole format, whatever the scale.
    EXPECT_EQ(source.GetBBox(CDIBFormat(CSize(100, 50)), 3.0), CRect(0, 0, 100, 50));
}

TEST(SourceParams, ArchiveFormCurrentAndOlder)
{
    // The set part: schema 10 and its reference-count part.
    const Bytes setPart = Bytes().Dword(10).Dword(1);
    CProbeSource made;
    made.SetProgress(0.375);
    const Bytes stored = StoreArchive([&](CArchive& ar) { made.Serialize(ar); });
    EXPECT_EQ(Hex(stored), Hex(Concat({ Bytes().Dword(12).Dword(12), setPart, Bytes().Double(0.375) })));

    struct Case {
        const char* name;
        Bytes bytes;
        int cause;
        double progress;
        size_t left; // bytes the load leaves unread
    } cases[] = {
        { "schema 12", stored, -1, 0.375, 0 },
        // 11: the set part and a base format, dropped; the progress stays as made.
        { "schema 11", Concat({ Bytes().Dword(11), setPart, StoredFormat(CDIBFormat(CSize(720, 576))), Bytes().Dword(99) }),
          -1, -1.0, 4 },
        { "schema 10", Concat({ Bytes().Dword(10), setPart, Bytes().Dword(99) }), -1, -1.0, 4 },
        { "schema 13", Concat({ Bytes().Dword(13), setPart }), 7, 0, 0 },
        { "truncated", Bytes().Dword(12).Dword(12).Dword(10), 3, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeSource source;
        DWORD trailing = 0;
        const int cause = LoadCause(c.bytes, [&](CArchive& ar) {
            source.Serialize(ar);
            if (c.left)
                ar >> trailing;
        });
        EXPECT_EQ(cause, c.cause);
        if (cause == -1) {
            EXPECT_EQ(source.GetProgress(), c.progress);
            if (c.left) {
                EXPECT_EQ(trailing, 99u); // what followed the set is where it was
            }
        }
    }
}
