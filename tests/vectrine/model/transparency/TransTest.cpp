// The transparency evaluators: every kind through its archive form, streams
// of older versions written by hand, damaged streams, levels and previews.
#include "../RasterTestSupport.h"

#include "model/base/LtGeneral.h"
#include "model/transparency/WinDETransBitmap.h"
#include "model/transparency/WinDETransBlend.h"
#include "model/transparency/WinDETransConical.h"
#include "model/transparency/WinDETransEllipse.h"
#include "model/transparency/WinDETransFourColour.h"
#include "model/transparency/WinDETransFractal.h"
#include "model/transparency/WinDETransLinear.h"
#include "model/transparency/WinDETransNone.h"
#include "model/transparency/WinDETransRadial.h"
#include "model/transparency/WinDETransSolid.h"
#include "model/transparency/WinDETransSquare.h"
#include "model/transparency/WinDETransThreeColour.h"

#include <TestSupport/ArchiveBytes.h>
#include <gtest/gtest.h>
#include <afxarchive.h>

#include <cstring>
#include <functional>
#include <memory>

using RasterTest::MakeBitmap;
using RasterTest::Pixel;
using TestSupport::Bytes;

namespace {

// The object goes through WriteObject, so the bytes begin with a class record and then hold the
// fields, the same layout the tests below build by hand with NewClass.
Bytes StoreTrans(const WinDETrans* trans)
{
    return TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(trans); });
}

// ReadTransObject hands back a raw pointer. The callback stores it in the captured local, and the
// unique_ptr then takes ownership, so callers must not delete the result themselves.
std::unique_ptr<WinDETrans> LoadTrans(const Bytes& bytes)
{
    WinDETrans* trans = nullptr;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { trans = ReadTransObject(ar); });
    return std::unique_ptr<WinDETrans>(trans);
}

// Every kind, made with something set beyond its defaults.
std::vector<std::pair<const char*, std::function<WinDETrans*()>>> Kinds()
{
    // The existing stops go first, so exactly three remain. Their levels 10, 200, 90 neither rise
    // nor fall steadily, so a load that sorted or swapped them would show. The result is typed as
    // the gradient base.
    auto graded = [](WinDETransGradient* trans) {
        trans->RemoveAllStops();
        trans->AddStop(10, 0);
        trans->AddStop(200, 40);
        trans->AddStop(90, 100);
        trans->SetMode(3);
        trans->SetPoint(0, CPoint(-5, 7));
        trans->SetPoint(1, CPoint(300, -20));
        trans->SetPoint(2, CPoint(40, 4000));
        trans->SetPoint(3, CPoint(77, 88));
        return trans;
    };
    // The order of this list matters: tests below pick the linear kind as index 2, the bitmap as
    // index 10 and the blend as the last entry. Insert a new kind elsewhere and those lookups pick
    // another class.
    return {
        { "none", [] { return new WinDETransNone; } },
        { "solid", [] { return new WinDETransSolid(37); } },
        { "linear", [=] { return graded(new WinDETransLinear); } },
        { "radial", [=] { return graded(new WinDETransRadial); } },
        { "ellipse", [=] { return graded(new WinDETransEllipse); } },
        { "conical", [=] { return graded(new WinDETransConical); } },
        { "square", [=] { return graded(new WinDETransSquare); } },
        { "four corners", [=] { return graded(new WinDETransFourColour); } },
        { "three corners", [=] { return graded(new WinDETransThreeColour); } },
        { "fractal", [=] {
             // The pointer keeps its own type because graded returns the base class, through which
             // the seed, roughness and resolution setters are not reached here.
             auto* fractal = new WinDETransFractal;
             graded(fractal);
             fractal->SetSeed(4242);
             fractal->SetRoughness(70);
             fractal->SetResolution(64);
             fractal->SetInvertedTiling(true);
             return fractal;
         } },
        { "bitmap", [] {
             auto* bitmap = new WinDETransBitmap;
             bitmap->SetBitmapName(_T("/pictures/stone.png"));
             bitmap->SetPoints(CPoint(1, 2), CPoint(300, 2), CPoint(1, 400));
             bitmap->SetInvertedTiling(true);
             return bitmap;
         } },
        { "blend", [=] {
             // Both parts are passed by reference and are destroyed when this lambda returns, so
             // the blend has to hold copies of its own for the later checks on its parts to work.
             std::unique_ptr<WinDETrans> a(graded(new WinDETransRadial));
             WinDETransSolid b(99);
             return new WinDETransBlend(*a, b, 65);
         } },
    };
}

// Compares class, kind and the three general points first, then the details of graded kinds. With
// levels false it leaves out the level and also everything after the early return: mode, stops and
// the full list of points. The ASSERT lines leave only this helper, so the calling test carries on
// after a failure here.
void ExpectSame(const WinDETrans& a, const WinDETrans& b, const char* what, bool levels = true)
{
    EXPECT_EQ(a.GetRuntimeClass(), b.GetRuntimeClass()) << what;
    EXPECT_EQ(a.GetKind(), b.GetKind()) << what;
    if (levels) {
        EXPECT_EQ(a.GetLevel(), b.GetLevel()) << what;
    }
    CPoint a1, a2, a3, b1, b2, b3;
    a.GetPoints(a1, a2, a3);
    b.GetPoints(b1, b2, b3);
    EXPECT_EQ(a1, b1) << what;
    EXPECT_EQ(a2, b2) << what;
    EXPECT_EQ(a3, b3) << what;
    const auto* ga = dynamic_cast<const WinDETransGradient*>(&a);
    const auto* gb = dynamic_cast<const WinDETransGradient*>(&b);
    // The negations turn the pointers into booleans: either both objects are gradients or neither
    // is. After this line a non-null ga means gb can be used too.
    ASSERT_EQ(!ga, !gb) << what;
    // Bitmaps are gradients by class but stop here, because their stops are not kept by the
    // archive; the test below checks that separately.
    if (!ga || !levels || dynamic_cast<const WinDETransBitmap*>(&a))
        return;
    EXPECT_EQ(ga->GetMode(), gb->GetMode()) << what;
    // Has to be an ASSERT, since the loop indexes both objects by the count of the first.
    ASSERT_EQ(ga->GetStopCount(), gb->GetStopCount()) << what;
    for (int i = 0; i < ga->GetStopCount(); ++i) {
        EXPECT_EQ(ga->GetLevelAt(i), gb->GetLevelAt(i)) << what << " stop " << i;
        EXPECT_EQ(ga->GetPosition(i), gb->GetPosition(i)) << what << " stop " << i;
    }
    for (int i = 0; i < ga->GetPointCount(); ++i)
        EXPECT_EQ(ga->GetPoint(i), gb->GetPoint(i)) << what << " point " << i;
}

TEST(TransArchive, EveryKindSavesAndLoadsAlike)
{
    for (auto& [name, make] : Kinds()) {
        std::unique_ptr<WinDETrans> trans(make());
        const auto loaded = LoadTrans(StoreTrans(trans.get()));
        ASSERT_TRUE(loaded) << name;
        ExpectSame(*trans, *loaded, name);
        // A plasma copy takes everything but the levels.
        std::unique_ptr<WinDETrans> clone(trans->Clone());
        ExpectSame(*trans, *clone, name, trans->GetKind() != TransKind_Fractal);
    }
    // The bitmap kind keeps its picture and flag, and its levels are the defaults.
    std::unique_ptr<WinDETrans> bitmap(Kinds()[10].second());
    auto* held = dynamic_cast<WinDETransBitmap*>(bitmap.get());
    // One stop of level 5 replaces the defaults before saving. The loaded object has two stops,
    // 255 and 0, which shows that the stops come from the constructor and not from the stream.
    held->RemoveAllStops();
    held->AddStop(5, 0);
    const auto loaded = LoadTrans(StoreTrans(bitmap.get()));
    const auto* back = dynamic_cast<const WinDETransBitmap*>(loaded.get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->UsesBitmap(CRefBitmap(_T("/pictures/stone.png"))));
    EXPECT_TRUE(back->GetInvertedTiling());
    ASSERT_EQ(back->GetStopCount(), 2);
    EXPECT_EQ(back->GetLevelAt(0), 255);
    EXPECT_EQ(back->GetLevelAt(1), 0);

    std::unique_ptr<WinDETrans> blend(Kinds().back().second());
    const auto parts = LoadTrans(StoreTrans(blend.get()));
    const auto* mixed = dynamic_cast<const WinDETransBlend*>(parts.get());
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->GetAmount(), 65);
    EXPECT_EQ(mixed->GetFirst()->GetKind(), TransKind_Radial);
    EXPECT_EQ(mixed->GetSecond()->GetLevel(), 99);
}

TEST(TransArchive, OlderStreamsLoadAsStated)
{
    // Version 11: start 200, end 50 and one skipped value give two stops.
    Bytes linear;
    // After the version come start, end and the skipped value, then two points as x and y pairs:
    // (1, 2) and (3, 4). The start becomes a stop at position 0 and the end one at 100.
    linear.NewClass(10, "WinDETransLinear").Dword(11).Dword(200).Dword(50).Dword(12345);
    linear.Dword(1).Dword(2).Dword(3).Dword(4);
    auto loaded = LoadTrans(linear);
    const auto* graded = dynamic_cast<const WinDETransLinear*>(loaded.get());
    ASSERT_TRUE(graded);
    // The object reports the version it was read from, not the one new objects are written with.
    EXPECT_EQ(graded->GetVersion(), 11);
    ASSERT_EQ(graded->GetStopCount(), 2);
    EXPECT_EQ(graded->GetLevelAt(0), 200);
    EXPECT_EQ(graded->GetPosition(0), 0);
    EXPECT_EQ(graded->GetLevelAt(1), 50);
    EXPECT_EQ(graded->GetPosition(1), 100);
    EXPECT_EQ(graded->GetPoint(1), CPoint(3, 4));

    // Version 15 carries one more byte after the version.
    Bytes solid;
    // If the extra byte were not skipped, the next four bytes would read as 0x4DEE instead of 77,
    // because values are stored low byte first.
    solid.NewClass(10, "WinDETransSolid").Dword(15).Byte(0xEE).Dword(77);
    loaded = LoadTrans(solid);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetLevel(), 77);
    EXPECT_EQ(loaded->GetVersion(), 15);

    // Version 12 four corners: current stops, then four level bytes win.
    Bytes four;
    // The stops are two counted lists, levels and then positions: here one level, 9, and one
    // position, 0. The four bytes at the end replace that single stop with four.
    four.NewClass(10, "WinDETransFourColour").Dword(12).Dword(1).Word(1).Word(9).Word(1).Word(0);
    for (int i = 0; i < 8; ++i)
        four.Dword(i * 10);
    four.Byte(250).Byte(180).Byte(60).Byte(5);
    loaded = LoadTrans(four);
    const auto* corners = dynamic_cast<const WinDETransFourColour*>(loaded.get());
    ASSERT_TRUE(corners);
    ASSERT_EQ(corners->GetStopCount(), 4);
    // The positions are not in the stream. Loading spreads the four corners over 0 to 100 in
    // thirds, rounded to 33 and 67.
    const int levels[4] = { 250, 180, 60, 5 }, positions[4] = { 0, 33, 67, 100 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners->GetLevelAt(i), levels[i]);
        EXPECT_EQ(corners->GetPosition(i), positions[i]);
    }
    EXPECT_EQ(corners->GetPoint(3), CPoint(60, 70));

    // A stored seed of 0 reads as 1, and is never written.
    Bytes plasma;
    plasma.NewClass(10, "WinDETransFractal").Dword(16).Dword(1).Word(2).Word(255).Word(0).Word(2).Word(0).Word(100);
    for (int i = 0; i < 6; ++i)
        plasma.Dword(i);
    // These are the tiling flag, the seed, the roughness and the resolution, in that order.
    plasma.Dword(1).Dword(0).Dword(55).Dword(256);
    loaded = LoadTrans(plasma);
    const auto* fractal = dynamic_cast<const WinDETransFractal*>(loaded.get());
    ASSERT_TRUE(fractal);
    EXPECT_EQ(fractal->GetSeed(), 1);
    EXPECT_EQ(fractal->GetRoughness(), 55);
    EXPECT_EQ(fractal->GetResolution(), 256);
    EXPECT_TRUE(fractal->GetInvertedTiling());
    WinDETransFractal zero;
    zero.SetSeed(0);
    const Bytes saved = StoreTrans(&zero);
    EXPECT_EQ(zero.GetSeed(), 1);
    // The seed is the third value from the end.
    DWORD seed = 0;
    // Seed, roughness and resolution are the last three values of four bytes each, so the seed
    // starts 12 bytes before the end. Copying avoids reading a DWORD from an address that may not
    // be aligned.
    std::memcpy(&seed, saved.data() + saved.size() - 12, 4);
    EXPECT_EQ(seed, 1u);
}

TEST(TransArchive, DamagedStreamsAreRefused)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    std::vector<Case> cases;
    {
        Bytes b;
        // The other cases use version 16 and get past this check, so 17 is the first number
        // refused. The class record's 10 is the same as in streams that load.
        b.NewClass(10, "WinDETransSolid").Dword(17).Dword(1);
        cases.push_back({ "newer version", b, CArchiveException::badSchema });
    }
    {
        Bytes b;
        // Two levels, 1 and 2, are followed by just one position, 0. The lists must be equally
        // long, or a stop would have no position.
        b.NewClass(10, "WinDETransLinear").Dword(16).Dword(1).Word(2).Word(1).Word(2).Word(1).Word(0);
        cases.push_back({ "levels without positions", b, CArchiveException::badIndex });
    }
    {
        Bytes b;
        // A count word of 0xFFFF is the archive's escape for a long count, so the real count is
        // the DWORD after it, 0x7FFFFFFF.
        b.NewClass(10, "WinDETransLinear").Dword(16).Dword(1).Word(0xFFFF).Dword(0x7FFFFFFF);
        // More stops than bytes left: refused before anything is allocated.
        cases.push_back({ "huge stop count", b, CArchiveException::endOfFile });
    }
    {
        Bytes b;
        b.NewClass(10, "WinDETransBlend").Dword(16).NewClass(0, "CRefBitmap").WideString(u"");
        cases.push_back({ "blend part not a transparency", b, CArchiveException::badClass });
    }
    {
        // Starts from a valid linear stream, so the missing tail is the only damage.
        Bytes b = StoreTrans(std::unique_ptr<WinDETrans>(Kinds()[2].second()).get());
        b.resize(b.size() - 5);
        cases.push_back({ "cut short", b, CArchiveException::endOfFile });
    }
    for (const Case& c : cases) {
        // The delete frees the object in case a damaged stream loads after all; the comparison of
        // causes then reports the failure.
        const int cause = TestSupport::LoadCause(c.bytes, [](CArchive& ar) { delete ReadTransObject(ar); });
        EXPECT_EQ(cause, c.cause) << c.what;
    }
    // A blend naming itself as its parts holds empty ones instead.
    Bytes self;
    // Archive entries are numbered from 1: the class is 1 and the blend itself is 2, so both parts
    // refer back to the object still being read.
    self.NewClass(10, "WinDETransBlend").Dword(16).Word(2).Word(2).Dword(50);
    const auto loaded = LoadTrans(self);
    const auto* blend = dynamic_cast<const WinDETransBlend*>(loaded.get());
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->GetFirst()->GetKind(), TransKind_None);
    EXPECT_EQ(blend->GetSecond()->GetKind(), TransKind_None);
}

TEST(TransLevels, SetLevelTouchesOnlyTheFirstStopAndCopyingKeepsOwnLevels)
{
    WinDETransLinear linear;
    // 0x1C8 is 456, which does not fit a level; its low byte, 0xC8, is 200.
    linear.SetLevel(0x1C8);  // the low byte
    EXPECT_EQ(linear.GetLevelAt(0), 0xC8);
    EXPECT_EQ(linear.GetLevelAt(1), 0);
    EXPECT_EQ(linear.GetLevel(), 0xC8);

    WinDETransFractal source, copy;
    source.SetSeed(9);
    source.SetPoints(CPoint(1, 1), CPoint(99, 1), CPoint(1, 99));
    source.SetLevel(12);
    // Seed and points are taken over, while the source's level 12 is not: the copy still has its
    // initial 255.
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetSeed(), 9);
    EXPECT_EQ(copy.GetPoint(1), CPoint(99, 1));
    EXPECT_EQ(copy.GetLevel(), 255);

    // A graded kind takes the levels of any graded one, the points only
    // from its own class.
    WinDETransRadial radial;
    radial.CopyFrom(linear);
    EXPECT_EQ(radial.GetLevel(), 0xC8);
    EXPECT_EQ(radial.GetPoint(1), CPoint(1000, 0));
}

TEST(TransLevels, TileKindsRefuseCollapsingTransforms)
{
    struct Case {
        const char* what;
        CLtGeneral map;
        bool changes;
    };
    // Point 1 starts at (1000, 0). The move takes it to (1030, -20). The squeeze would put it at
    // (40, 0), a side shorter than 50, so the points must stay as they were.
    const Case cases[] = {
        { "moved", CLtGeneral(1, 0, 30, 0, 1, -20), true },
        { "squeezed below 50", CLtGeneral(0.04f, 0, 0, 0, 1, 0), false },
        { "nearly parallel", CLtGeneral(1, 0.98f, 0, 0, 0.01f, 0), false },
    };
    for (const Case& c : cases) {
        WinDETransBitmap bitmap;
        WinDETransFractal fractal;
        // The casts give both pointers one type, which a braced list in a range loop needs. Fresh
        // objects are made for each case, so no transform carries over.
        for (WinDETransGradient* trans : { static_cast<WinDETransGradient*>(&bitmap), static_cast<WinDETransGradient*>(&fractal) }) {
            trans->SetPoints(CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000));
            trans->Transform(c.map);
            EXPECT_EQ(trans->GetPoint(1) != CPoint(1000, 0), c.changes) << c.what;
        }
    }
}

TEST(TransPreview, LevelsPaintAsGreysOpaqueDark)
{
    auto bitmap = MakeBitmap(40, 20, 0xFF112233);
    WinDETransNone().Render(bitmap.get(), false, false, false);
    EXPECT_EQ(Pixel(*bitmap, 5, 5), RGB(0, 0, 0));
    // The grey is 255 minus the level, so level 200 gives 55.
    WinDETransSolid(200).Render(bitmap.get(), false, false, false);
    EXPECT_EQ(Pixel(*bitmap, 5, 5), RGB(55, 55, 55));
    // Linear from opaque to clear: dark on the left, light on the right.
    WinDETransLinear linear;
    linear.Render(bitmap.get(), false, false, false);
    EXPECT_EQ(Pixel(*bitmap, 0, 10), RGB(0, 0, 0));
    EXPECT_GT(GetRValue(Pixel(*bitmap, 39, 10)), 240);
    // The strip runs black to white between the first two positions.
    linear.RemoveAllStops();
    // The strip does not follow the levels: the first stop has level 0, which the preview would
    // paint white, yet pixel 0 is black. Pixel 30 of 40 lies beyond position 50, where the strip
    // has already reached white.
    linear.AddStop(0, 0);
    linear.AddStop(255, 50);
    linear.Render(bitmap.get(), true, false, false);
    EXPECT_EQ(Pixel(*bitmap, 0, 3), RGB(0, 0, 0));
    EXPECT_GE(GetRValue(Pixel(*bitmap, 30, 3)), 254);
    // A blend paints nothing of its own.
    auto untouched = MakeBitmap(8, 8, 0x00ABCDEF);
    // The raw comparison covers all 32 bits, so the zero top byte has to survive as well as the
    // colour.
    WinDETransBlend(WinDETransSolid(1), WinDETransSolid(2), 50).Render(untouched.get(), false, false, false);
    EXPECT_EQ(RasterTest::Raw(*untouched, 4, 4), 0x00ABCDEFu);
}

TEST(TransPreview, PlasmaPreviewIsSteadyAndKeptApartFromTheFills)
{
    WinDETransFractal fractal;
    fractal.SetSeed(77);
    auto a = MakeBitmap(64, 48), b = MakeBitmap(64, 48);
    // Must come before the call that reuses the pattern, which paints into a different bitmap and
    // so depends on what this call left behind.
    fractal.Render(a.get(), false, false, false);
    fractal.SetSeed(78);
    // Reused: the pattern of the previous call, whatever the new seed.
    fractal.Render(b.get(), false, false, true);
    for (int y = 0; y < 48; y += 5)
        for (int x = 0; x < 64; x += 3)
            ASSERT_EQ(Pixel(*a, x, y), Pixel(*b, x, y));
    // Without the reuse flag the pattern is built again from seed 78. One differing pixel is
    // enough, so the loops end at the first.
    fractal.Render(b.get(), false, false, false);
    bool differs = false;
    for (int y = 0; y < 48 && !differs; ++y)
        for (int x = 0; x < 64 && !differs; ++x)
            differs = Pixel(*a, x, y) != Pixel(*b, x, y);
    EXPECT_TRUE(differs);
}

} // namespace
