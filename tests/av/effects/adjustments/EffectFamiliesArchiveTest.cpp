// The archive forms of the curves, luminance-table, blur and channel effects.
#include "effects/adjustments/ColourizeParams.h"
#include "effects/adjustments/CurvesParams.h"
#include "effects/adjustments/GradientMapParams.h"
#include "effects/adjustments/ThresholdParams.h"
#include "effects/blur/GaussianBlurParams.h"
#include "effects/blur/UnsharpMaskParams.h"
#include "effects/channels/ChannelMixerParams.h"
#include "effects/channels/GreyscaleParams.h"
#include "effects/channels/HSLParams.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using namespace TestSupport;

namespace {

// setUp receives the concrete T, so a case can call that class's own setters, while the result is
// returned as the base class so that sets of different classes fit in one array.
template <class T>
std::unique_ptr<CEffectParams> FamilySet(const std::function<void(T&)>& setUp)
{
    auto set = std::make_unique<T>();
    setUp(*set);
    return set;
}

// Goes through the pointer operator rather than Serialize, so the class is recorded along with the
// fields and FamilyLoadRef can make the right object from the bytes alone. The session is opened
// before the pointer is written and lasts until the lambda ends.
Bytes FamilyStoreRef(const CEffectParams* set)
{
    return StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << set;
    });
}

// Mirrors FamilyStoreRef, with a session of its own around the read. The caller does not name the
// class; the bytes decide it.
Kernel::CPtr<CEffectParams> FamilyLoadRef(const Bytes& bytes)
{
    Kernel::CPtr<CEffectParams> set;
    LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> set;
    });
    return set;
}

// Own schema, then the effect part at schema 11 with its video part.
Bytes FamilyHead(LONG schema, double progress)
{
    // The order is part of the format. Compared with FamilyOldHead, the 11 brings in one more
    // part, marked by the 12, and the progress value at the end. A class's own fields follow
    // directly after this.
    return Bytes().Dword(DWORD(schema)).Dword(11).Dword(12).Dword(10).Dword(1).Double(progress);
}

// The older effect part: schema 10 and only the set part.
Bytes FamilyOldHead(LONG schema)
{
    return Bytes().Dword(DWORD(schema)).Dword(10).Dword(10).Dword(1);
}

// The ends are at 0.1 and 0.9, so a loader that left the default identity curve in place would
// fail the comparison.
Kernel::CSpline FamilyLifted()
{
    const double xs[] = { 0.0, 0.4, 1.0 };
    const double ys[] = { 0.1, 0.7, 0.9 };
    Kernel::CSpline s;
    s.Set(xs, ys, 3);
    return s;
}

} // namespace

TEST(EffectFamiliesArchive, EveryClassRoundTripsByReferenceAndIsMadeByBothNames)
{
    // schema is the class's own current number, from which the test derives the first one to be
    // refused. It must be raised here when the class's stored form moves on.
    struct Case { std::unique_ptr<CEffectParams> set; const char* shortName; LONG schema; };
    const Kernel::CGradientSolid gradient(0xff102030u, 0x00405060u);
    // The gradient map appears twice so that a null gradient is stored and read back as well as a
    // real one.
    Case cases[] = {
        { FamilySet<CCurvesParams>([](auto& s) { s.SetSpline(FamilyLifted(), CCurvesParams::Channel_2); }), "CCurvesParams", 10 },
        { FamilySet<CColourizeParams>([](auto& s) { s.SetHue(0.3); s.SetLuminanceOffset(-0.2); }), "CColourizeParams", 11 },
        { FamilySet<CGradientMapParams>([&](auto& s) { s.SetGradient(&gradient); }), "CGradientMapParams", 10 },
        { FamilySet<CGradientMapParams>([](auto& s) { s.SetGradient(nullptr); }), "CGradientMapParams", 10 },
        { FamilySet<CThresholdParams>([](auto& s) { s.SetThreshold(0.7); }), "CThresholdParams", 10 },
        { FamilySet<CGaussianBlurParams>([](auto& s) { s.SetBlur(2.5); }), "CGaussianBlurParams", 10 },
        { FamilySet<CUnsharpMaskParams>([](auto& s) { s.SetBlur(1.5); s.SetAmount(0.8); s.SetThreshold(0.1); }),
          "CUnsharpMaskParams", 10 },
        { FamilySet<CChannelMixerParams>([](auto& s) { s.SetPercentage(2, 3, -40); }), "CChannelMixerParams", 10 },
        { FamilySet<CGreyscaleParams>([](auto& s) { s.SetBlend(0.6); }), "CGreyscaleParams", 10 },
        { FamilySet<CHSLParams>([](auto& s) { s.SetHue(-0.2); s.SetLightness(0.1); }), "CHSLParams", 10 },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.shortName);
        // Progress sits in the shared effect part, not among a class's own fields, so it is set
        // here for each case and checked separately after loading.
        c.set->SetProgress(0.375);
        const Bytes stored = FamilyStoreRef(c.set.get());
        Kernel::CPtr<CEffectParams> loaded = FamilyLoadRef(stored);
        ASSERT_TRUE(loaded);
        // typeid on the dereferenced pointers compares the dynamic classes, which the base-class
        // pointers alone would not reveal.
        EXPECT_EQ(typeid(*loaded), typeid(*c.set));
        EXPECT_TRUE(*loaded == *c.set);
        EXPECT_EQ(loaded->GetProgress(), 0.375);
        // Storing the loaded set again also shows up a difference in a field that operator== might
        // not compare.
        EXPECT_EQ(Hex(FamilyStoreRef(loaded)), Hex(stored));
        for (std::string name : { std::string("class QuarnAV::Effects::") + c.shortName, std::string(c.shortName) }) {
            std::unique_ptr<CEffectParams> made(CreateObject<CEffectParams>(name.c_str()));
            EXPECT_TRUE(made && typeid(*made) == typeid(*c.set)) << name;
        }
        // One schema above the class's own is refused; so is every truncation.
        std::unique_ptr<CEffectParams> fresh(c.set->Clone());
        // Nothing follows the schema number, so the refusal has to come from the number itself. A
        // reader that accepted it would run out of bytes and report another cause than 7.
        EXPECT_EQ(LoadCause(Bytes().Dword(DWORD(c.schema + 1)), [&](CArchive& ar) { fresh->Serialize(ar); }), 7);
        // Cuts the stored form at each length from 0 to one byte short of the whole. Any cause
        // above 0 will do, since what fails depends on where the cut falls.
        for (size_t size = 0; size < stored.size(); ++size)
            ASSERT_GT(LoadCause(Bytes(stored.begin(), stored.begin() + long(size)),
                                [](CArchive& ar) {
                                    // Each attempt gets its own session and its own empty pointer,
                                    // so a failed load leaves nothing behind for the next length.
                                    Persist::CPtrMapsSession session(ar);
                                    Kernel::CPtr<CEffectParams> set;
                                    ar >> set;
                                }),
                      0)
                << size;
    }
}

TEST(EffectFamiliesArchive, HandWrittenFormsLoadToTheirValues)
{
    CThresholdParams threshold;
    LoadArchive(FamilyHead(10, 0.5).Double(0.25), [&](CArchive& ar) { threshold.Serialize(ar); });
    EXPECT_EQ(threshold.GetThreshold(), 0.25);
    EXPECT_EQ(threshold.GetProgress(), 0.5);

    // Colourize at 11 has the offset; at 10 it keeps the offset it had.
    CColourizeParams colourize;
    LoadArchive(FamilyHead(11, 0).Double(0.1).Double(0.2).Double(0.3), [&](CArchive& ar) { colourize.Serialize(ar); });
    EXPECT_EQ(colourize.GetLuminanceOffset(), 0.3);
    // The second load goes into the same object on purpose: the 0.3 from the first load is still
    // there to be seen, where a fresh object would show its default.
    LoadArchive(FamilyHead(10, 0).Double(0.4).Double(0.5), [&](CArchive& ar) { colourize.Serialize(ar); });
    EXPECT_EQ(colourize.GetHue(), 0.4);
    EXPECT_EQ(colourize.GetSaturation(), 0.5);
    EXPECT_EQ(colourize.GetLuminanceOffset(), 0.3);

    // The older effect part (schema 10) loads for every family.
    CGreyscaleParams grey;
    LoadArchive(FamilyOldHead(10).Double(0.75), [&](CArchive& ar) { grey.Serialize(ar); });
    EXPECT_EQ(grey.GetBlend(), 0.75);

    CHSLParams hsl;
    LoadArchive(FamilyHead(10, 0).Double(0.1).Double(-0.2).Double(0.3), [&](CArchive& ar) { hsl.Serialize(ar); });
    EXPECT_EQ(hsl.GetHue(), 0.1);
    EXPECT_EQ(hsl.GetSaturation(), -0.2);
    EXPECT_EQ(hsl.GetLightness(), 0.3);

    // The twelve values run row by row, four to a row, so entry (r, c) is number r * 4 + c. Entry
    // (1, 2) is number 6, giving 6 * 10 - 50 = 10, and (2, 3) is the last, giving 60. The negative
    // ones pass through DWORD and must come back signed.
    Bytes mixer = FamilyHead(10, 0);
    for (int i = 0; i < 12; ++i)
        mixer.Dword(DWORD(i * 10 - 50));
    CChannelMixerParams mix;
    LoadArchive(mixer, [&](CArchive& ar) { mix.Serialize(ar); });
    EXPECT_EQ(mix.GetPercentage(0, 0), -50);
    EXPECT_EQ(mix.GetPercentage(1, 2), 10);
    EXPECT_EQ(mix.GetPercentage(2, 3), 60);

    // The unsharp mask holds the whole blur set, its own schema first.
    CUnsharpMaskParams unsharp;
    // The first 10 belongs to the unsharp mask and the 10 inside the head to the blur set, whose
    // record ends with the 3.0. Amount and threshold come after it.
    LoadArchive(Bytes().Dword(10).Append(FamilyHead(10, 0)).Double(3.0).Double(0.9).Double(0.05),
                [&](CArchive& ar) { unsharp.Serialize(ar); });
    EXPECT_EQ(unsharp.GetBlur(), 3.0);
    EXPECT_EQ(unsharp.GetAmount(), 0.9);
    EXPECT_EQ(unsharp.GetThreshold(), 0.05);

    // A curve: its schema, count, then the points.
    Bytes curves = FamilyHead(10, 0);
    // Four curves in channel order with the master last. Just the last one falls from 1 to 0, so
    // reading 1.0 as the master's first y proves that it was taken from the fourth place.
    for (int c = 0; c < 4; ++c) {
        curves.Dword(1).Dword(2).Double(0).Double(c == 3 ? 1 : 0).Double(1).Double(c == 3 ? 0 : 1);
    }
    CCurvesParams curve;
    LoadArchive(curves, [&](CArchive& ar) { curve.Serialize(ar); });
    EXPECT_EQ(curve.GetSpline(CCurvesParams::Channel_Master).GetY(0), 1.0);
    EXPECT_EQ(curve.GetSpline(CCurvesParams::Channel_0).GetY(1), 1.0);
}

TEST(EffectFamiliesArchive, DamagedCountsAreRefusedWithoutAllocating)
{
    // A curve claiming two thousand million points.
    Bytes curves = FamilyHead(10, 0).Dword(1).Dword(0x7fffffff);
    CCurvesParams curve;
    // The count asks for 2147483647 points of two doubles, over 34 thousand million bytes, while
    // no point follows it. The exact cause is checked here, unlike in the case below.
    EXPECT_EQ(LoadCause(curves, [&](CArchive& ar) { curve.Serialize(ar); }), 1);
    // A gradient map whose object is of a class that is not a gradient.
    CGradientMapParams map;
    // This is how an archive introduces a new class: the 0xFFFF mark, the class schema 1, the name
    // length 4 and then the name. The test accepts any cause, as the load may fail on the name or
    // on the type.
    EXPECT_GT(LoadCause(FamilyHead(10, 0).Word(0xFFFF).Word(1).Word(4).Append(Bytes().Byte('C').Byte('X').Byte('Y').Byte('Z')),
                        [&](CArchive& ar) { map.Serialize(ar); }),
              0);
}
