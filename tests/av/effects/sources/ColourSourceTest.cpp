// The solid colour source: what it draws (a colour at its opacity, a gradient
// across the source rectangle, a transparent hole, nothing without a fill), its
// tweens and comparisons, and its archive form with the older colour layouts.
#include "ClipReaders.h"

#include "effects/sources/ColourParams.h"
#include "effects/sources/ColourSourceOp.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Sources;
using namespace TestSupport;

namespace {

using Bgra = std::array<int, 4>;

// The frame of the set for the area, through its own operation.
Kernel::CPtr<CVideoFrame> Draw(const CColourParams& set, const CRect& area)
{
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<CColourSourceOp*>(target.Get());
    EXPECT_TRUE(op);
    EXPECT_TRUE(set.SetIntoTarget(op));
    CBitmapAllocator allocator;
    Kernel::CPtr<CVideoFrame> frame;
    EXPECT_EQ(op->Execute(frame, &allocator, CDIBFormat(), area), CmdResult_Done);
    return frame;
}

Bgra At(const CVideoFrame& frame, LONG x, LONG y)
{
    const BYTE* p = frame.GetBitmap()->GetBits(CPoint(x, y) - frame.GetLogicalRect().TopLeft()
                                               + frame.GetValidRect().TopLeft());
    return { p[0], p[1], p[2], p[3] };
}

CColourParams Sized(LONG width, LONG height)
{
    CColourParams set;
    set.SetDIBFormat(CDIBFormat(CSize(width, height)));
    return set;
}

class COtherSource final : public CSourceParams
{
public:
    CSourceParams* Clone() const override { return new COtherSource(*this); }
    CParamsTarget* CreateTarget() const override { return nullptr; }
};

// The set part of every source: schema 10 and its reference-count part.
Bytes SetPart()
{
    return Bytes().Dword(10).Dword(1);
}

Bytes StoredRect(Q2DDblRect rect)
{
    return StoreArchive([&](CArchive& ar) { rect.Serialize(ar); });
}

} // namespace

TEST(ColourSource, DrawsItsColourAtItsOpacityWithAHole)
{
    struct Case {
        const char* name;
        DWORD argb;
        Q2DDblRect cut;
        CRect asked;
        CPoint inside;     // a pixel of the colour
        CPoint inHole;     // a pixel of the hole (or -1)
        Bgra colour;
    } cases[] = {
        { "opaque red, no hole", 0xFFFF0000, Q2DDblRect(), CRect(0, 0, 40, 30), { 5, 5 }, { -1, -1 }, { 0, 0, 255, 255 } },
        { "half blue", 0x800000FF, Q2DDblRect(), CRect(0, 0, 40, 30), { 39, 29 }, { -1, -1 }, { 255, 0, 0, 128 } },
        // The hole is the middle half of the source rectangle (10..30, 7.5..22.5 rounded out).
        { "green with a hole", 0xFF00FF00, Q2DDblRect(0.25, 0.75, 0.25, 0.75), CRect(0, 0, 40, 30), { 9, 6 },
          { 10, 7 }, { 0, 255, 0, 255 } },
        { "asked from inside", 0xFF102030, Q2DDblRect(0.25, 0.75, 0.25, 0.75), CRect(5, 5, 25, 20), { 9, 6 },
          { 29, 22 }, { 0x30, 0x20, 0x10, 255 } },
        { "no opacity", 0x00FFFFFF, Q2DDblRect(), CRect(0, 0, 40, 30), { 5, 5 }, { -1, -1 }, { 0, 0, 0, 0 } },
        { "hole over everything", 0xFFFFFFFF, Q2DDblRect(-1, 2, -1, 2), CRect(0, 0, 40, 30), { -1, -1 }, { 0, 0 },
          { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColourParams set = Sized(40, 30);
        set.SetARGB(c.argb);
        set.SetCutOutRect(c.cut);
        auto frame = Draw(set, c.asked);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetLogicalRect(), c.asked);
        EXPECT_EQ(frame->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Alpha);
        CRect hole = Q2DDblRect(CRect(0, 0, 40, 30)).GetMappedRect(c.cut).RoundOut();
        for (LONG y = c.asked.top; y < c.asked.bottom; ++y)
            for (LONG x = c.asked.left; x < c.asked.right; ++x) {
                const Bgra expected = hole.PtInRect(CPoint(x, y)) ? Bgra { 0, 0, 0, 0 } : c.colour;
                ASSERT_EQ(At(*frame, x, y), expected) << x << "," << y;
            }
        if (c.inHole.x >= 0 && c.asked.PtInRect(c.inHole)) {
            EXPECT_EQ(At(*frame, c.inHole.x, c.inHole.y), (Bgra { 0, 0, 0, 0 }));
        }
    }
}

TEST(ColourSource, AbsentFillOrTransparencyGivesAClearFrameOfTheAskedSize)
{
    for (bool dropFill : { true, false }) {
        CColourParams set = Sized(16, 8);
        if (dropFill)
            set.SetFill(nullptr);
        else
            set.SetTrans(nullptr);
        auto frame = Draw(set, CRect(0, 0, 16, 8));
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetBitmap()->Width(), 16);
        EXPECT_EQ(frame->GetBitmap()->Height(), 8);
        for (LONG y = 0; y < 8; ++y)
            for (LONG x = 0; x < 16; ++x)
                ASSERT_EQ(At(*frame, x, y), (Bgra { 0, 0, 0, 0 }));
    }
}

TEST(ColourSource, GradientRunsAcrossTheSourceRectangle)
{
    // Black at the left edge of the project frame to white at its right, at
    // half opacity: pixel x is grey 255 (x + 0.5) / W within 2.
    const LONG W = 64;
    CColourParams set = Sized(W, 16);
    QuarnGDI::CFillLinear linear;
    linear.SetDefaultControls(QuarnGDI::CFill::GetDefaultControlRect());
    set.SetFill(&linear);
    QuarnGDI::CTransparencyFlat half(128);
    set.SetTrans(&half);
    auto frame = Draw(set, CRect(8, 4, 56, 12));
    ASSERT_TRUE(frame);
    for (LONG x = 8; x < 56; ++x) {
        const double grey = 255.0 * (x + 0.5) / W;
        const Bgra p = At(*frame, x, 6);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], grey, 2.0) << x;
        EXPECT_EQ(p[3], 128);
    }
}

TEST(ColourSource, TweensCutOutsAndFillsOnlyWithItsOwnKind)
{
    CColourParams a, b;
    a.SetARGB(0xFF000000);
    b.SetARGB(0x80FFFFFF);
    b.SetCutOutRect(Q2DDblRect(1, 1, 1, 1));
    std::unique_ptr<CParams> half(a.TweenParams(0.5, &b));
    auto* mid = dynamic_cast<CColourParams*>(half.get());
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->GetCutOutRect(), Q2DDblRect(0.5, 0.5, 0.5, 0.5));
    // The fills tween through the rendering library: half way from black to white
    // at half way from opaque to level 128.
    mid->SetDIBFormat(CDIBFormat(CSize(4, 4)));
    auto frame = Draw(*mid, CRect(0, 0, 4, 4));
    const Bgra p = At(*frame, 0, 0);
    EXPECT_NEAR(p[2], 128, 1);
    EXPECT_NEAR(p[3], 192, 1);

    // Far coordinates are held to the bounds of any real.
    const double inf = std::numeric_limits<double>::infinity();
    CColourParams distant;
    distant.SetCutOutRect(Q2DDblRect(-1e300, inf, -1e300, std::nan(""))); // inf and NaN tween to NaN
    std::unique_ptr<CParams> held(distant.TweenParams(0.25, &a));
    EXPECT_EQ(dynamic_cast<CColourParams*>(held.get())->GetCutOutRect(), Q2DDblRect(-1e100, 1e100, -1e100, 1e100));

    // Without a fill on one side the tween has the default white.
    CColourParams bare;
    bare.SetFill(nullptr);
    std::unique_ptr<CParams> fromBare(bare.TweenParams(0.5, &a));
    auto* white = dynamic_cast<CColourParams*>(fromBare.get());
    ASSERT_TRUE(white && white->GetFill());
    EXPECT_TRUE(*white->GetFill() == QuarnGDI::CFillSolid(RGB(255, 255, 255)));

    COtherSource other;
    EXPECT_EQ(a.TweenParams(0.5, &other), nullptr);
}

TEST(ColourSource, Equality)
{
    CColourParams a, b;
    a.SetProgress(0.1);
    b.SetProgress(0.9); // progress takes no part
    EXPECT_TRUE(a == b);
    b.SetCutOutRect(Q2DDblRect(0, 0.5, 0, 0.5));
    EXPECT_FALSE(a == b);
    b = a;
    b.SetARGB(0xFFFFFFFE);
    EXPECT_FALSE(a == b);
    b = a;
    b.SetTrans(nullptr);
    EXPECT_FALSE(a == b);
    a.SetTrans(nullptr);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(static_cast<const CSourceParams&>(a) == static_cast<const CSourceParams&>(b));
}

TEST(ColourSource, OlderArchivesHoldOneColourWithRedAndBlueExchanged)
{
    const Q2DDblRect cut(0.1, 0.9, 0.2, 0.8);
    struct Case {
        const char* name;
        Bytes bytes;
        int cause;
        Bgra colour; // drawn
        Q2DDblRect cut;
    } cases[] = {
        // 0x80FF0000 stored is 0x800000FF: blue at half opacity.
        { "schema 11", Concat({ Bytes().Dword(11), SetPart(), Bytes().Dword(0x80FF0000), StoredRect(cut) }), -1,
          { 255, 0, 0, 128 }, cut },
        { "schema 10", Concat({ Bytes().Dword(10), SetPart(), Bytes().Dword(0xFF0000FF) }), -1, { 0, 0, 255, 255 },
          Q2DDblRect() },
        { "schema 13", Concat({ Bytes().Dword(13), SetPart() }), CArchiveException::badSchema, {}, {} },
        { "truncated", Concat({ Bytes().Dword(11), SetPart(), Bytes().Word(1) }), CArchiveException::endOfFile, {},
          {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColourParams set;
        EXPECT_EQ(LoadCause(c.bytes, [&](CArchive& ar) { set.Serialize(ar); }), c.cause);
        if (c.cause != -1)
            continue;
        EXPECT_EQ(set.GetCutOutRect(), c.cut);
        set.SetCutOutRect(Q2DDblRect());
        set.SetDIBFormat(CDIBFormat(CSize(2, 2)));
        EXPECT_EQ(At(*Draw(set, CRect(0, 0, 2, 2)), 1, 1), c.colour);
    }
}

TEST(ColourSource, SchemaTwelveWrittenByHandLoadsAndStoresAlike)
{
    // The fill and the transparency in the archive's object form, written
    // together so that the class they share is named once.
    const Bytes objects = StoreArchive([](CArchive& ar) {
        QuarnGDI::CFillSolid red(RGB(255, 0, 0));
        QuarnGDI::CTransparencyFlat level(64);
        ar << static_cast<CObject*>(&red) << static_cast<CObject*>(&level);
    });
    const Q2DDblRect cut(0.25, 0.5, 0.125, 0.75);
    // The schema, the set part alone (no video part), the objects, the cut-out.
    const Bytes fixture = Concat({ Bytes().Dword(12), SetPart(), objects, StoredRect(cut) });
    CColourParams set;
    LoadArchive(fixture, [&](CArchive& ar) { set.Serialize(ar); });
    ASSERT_TRUE(set.GetFill() && set.GetTrans());
    EXPECT_TRUE(*set.GetFill() == QuarnGDI::CFillSolid(RGB(255, 0, 0)));
    EXPECT_TRUE(*set.GetTrans() == QuarnGDI::CTransparencyFlat(64));
    EXPECT_EQ(set.GetCutOutRect(), cut);
    EXPECT_EQ(Hex(StoreArchive([&](CArchive& ar) { set.Serialize(ar); })), Hex(fixture));
}

TEST(ColourSource, PointerOperatorsRoundTripAndBothNamesMakeIt)
{
    Kernel::CPtr<CSourceParams> set(new CColourParams);
    auto* colour = static_cast<CColourParams*>(set.Get());
    QuarnGDI::CFillLinear linear;
    linear.SetDefaultControls(QuarnGDI::CFill::GetDefaultControlRect());
    colour->SetFill(&linear);
    colour->SetCutOutRect(Q2DDblRect(0.25, 0.5, 0.125, 0.75));
    const auto write = [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << static_cast<const CSourceParams*>(set.Get()) << static_cast<const CSourceParams*>(set.Get());
    };
    const Bytes stored = StoreArchive(write);
    Kernel::CPtr<CSourceParams> first, second;
    LoadArchive(stored, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> first >> second;
    });
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_TRUE(*first == *set);
    set = first;
    EXPECT_EQ(Hex(StoreArchive(write)), Hex(stored));

    for (const char* name : { "class QuarnAV::Sources::CColourParams", "CColourParams" }) {
        std::unique_ptr<CSourceParams> made(CreateObject<CSourceParams>(name));
        EXPECT_TRUE(dynamic_cast<CColourParams*>(made.get())) << name;
    }
}

TEST(ColourSource, PictureOfAGradientWithAHole)
{
    // For people to look at: black to white across 320 x 180 at opacity 192, a
    // hole in the middle half; written as colour bytes (alpha dropped).
    CColourParams set = Sized(320, 180);
    QuarnGDI::CFillLinear linear;
    linear.SetDefaultControls(QuarnGDI::CFill::GetDefaultControlRect());
    set.SetFill(&linear);
    QuarnGDI::CTransparencyFlat level(192);
    set.SetTrans(&level);
    set.SetCutOutRect(Q2DDblRect(0.25, 0.75, 0.25, 0.75));
    auto frame = Draw(set, CRect(0, 0, 320, 180));
    ASSERT_TRUE(frame);
    EXPECT_EQ(At(*frame, 160, 90), (Bgra { 0, 0, 0, 0 }));
    EXPECT_EQ(At(*frame, 10, 10)[3], 192);
    ClipTest::WritePicture(*frame, "colour_gradient_with_hole.png");
}
