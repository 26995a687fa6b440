/*
 * Checks the effect parameter sets that work through 256-entry colour tables, by reading the table
 * each set hands to a CColourTableOp; no frame is processed. Made builds a set with chosen
 * settings and TableOf fetches its table, and most tests compare such tables with stated numbers
 * or with each other. Merging, mixing and tweening are checked through the settings of the result,
 * and for merges also against the general table-on-table merge of the base class. The last test
 * stores each set in an archive, loads it back and feeds it newer and shortened data.
 */
#include "effects/adjustments/BrightnessContrastParams.h"
#include "effects/adjustments/BrightnessParams.h"
#include "effects/adjustments/ContrastParams.h"
#include "effects/adjustments/InvertParams.h"
#include "effects/adjustments/LevelsParams.h"
#include "effects/adjustments/SolarizeParams.h"
#include "effects/colourmaps/ColourTableExplicitParams.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using namespace TestSupport;

namespace {

using Table = std::array<BYTE, 256>;

// The table the set hands its operation for a channel.
Table TableOf(const CEffectParams& set, int channel = 0)
{
    Kernel::CPtr<CColourTableOp> op(new CColourTableOp);
    EXPECT_TRUE(set.SetIntoTarget(op));
    Table table;
    // The table is copied out because the pointer from GetTable leads into the operation, which is
    // released when this function returns.
    std::copy(op->GetTable(channel), op->GetTable(channel) + 256, table.begin());
    return table;
}

// Lets a set be created and configured inside one initialiser, since the case tables below have no
// room for separate setter calls.
template <class T>
std::unique_ptr<T> Made(const std::function<void(T&)>& setUp)
{
    auto set = std::make_unique<T>();
    setUp(*set);
    return set;
}

} // namespace

TEST(ColourTableAdjustments, TablesAtStatedSettings)
{
    struct Case { const char* name; std::unique_ptr<CEffectParams> set; std::vector<std::pair<int, int>> entries; };
    // Each pair is an input and the expected output. Contrast scales the distance from the centre,
    // 64 by default, by 1 + contrast: with contrast 1, input 100 gives 64 + 2 * 36 = 136, while 0
    // and 200 run past the ends and are clipped to 0 and 255. Solarize inverts from the threshold
    // up, so 128 becomes 127; at half opacity 200 is averaged with 55, and 127.5 rounds to 128.
    // Levels gamma 2 takes the square root: 64 / 255 is about 0.251, its root about 0.501, and the
    // entry 128.
    Case cases[] = {
        { "brightness 300", Made<CBrightnessParams>([](auto& s) { s.SetBrightness(300); }), { { 0, 255 }, { 200, 255 } } },
        { "brightness -300", Made<CBrightnessParams>([](auto& s) { s.SetBrightness(-300); }), { { 0, 0 }, { 255, 0 } } },
        { "brightness 10", Made<CBrightnessParams>([](auto& s) { s.SetBrightness(10); }), { { 0, 10 }, { 250, 255 } } },
        { "contrast -1", Made<CContrastParams>([](auto& s) { s.SetContrast(-1); }), { { 0, 64 }, { 255, 64 } } },
        { "contrast 1", Made<CContrastParams>([](auto& s) { s.SetContrast(1); }), { { 0, 0 }, { 100, 136 }, { 200, 255 } } },
        { "brightness and contrast -1", Made<CBrightnessContrastParams>([](auto& s) { s.SetContrast(-1); }),
          { { 0, 64 }, { 255, 64 } } },
        { "invert", std::make_unique<CInvertParams>(), { { 0, 255 }, { 100, 155 }, { 255, 0 } } },
        { "invert 0", Made<CInvertParams>([](auto& s) { s.SetOpacity(0); }), { { 0, 0 }, { 100, 100 } } },
        { "solarize", std::make_unique<CSolarizeParams>(), { { 127, 127 }, { 128, 127 }, { 255, 0 } } },
        { "solarize half", Made<CSolarizeParams>([](auto& s) { s.SetOpacity(0.5); }),
          { { 0, 0 }, { 127, 127 }, { 128, 128 }, { 200, 128 }, { 255, 128 } } },
        { "solarize above 1", Made<CSolarizeParams>([](auto& s) { s.SetThreshold(1.5); }), { { 255, 255 } } },
        { "solarize below 0", Made<CSolarizeParams>([](auto& s) { s.SetThreshold(-1); }), { { 0, 255 } } },
        { "levels gamma 2", Made<CLevelsParams>([](auto& s) { s.SetGamma(2, CLevelsParams::Channel_0); }),
          { { 64, 128 }, { 0, 0 }, { 255, 255 } } },
        { "levels gamma 0",
          Made<CLevelsParams>([](auto& s) {
              // With gamma 0 every input below the maximum drops to the output minimum, 0.2 * 255
              // = 51, and only 255 itself still reaches the top.
              s.SetGamma(0, CLevelsParams::Channel_0);
              s.SetOutputMin(0.2, CLevelsParams::Channel_0);
          }),
          { { 0, 51 }, { 1, 51 }, { 254, 51 }, { 255, 255 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Table table = TableOf(*c.set);
        for (const auto& [in, out] : c.entries)
            EXPECT_EQ(table[size_t(in)], out) << "entry " << in;
    }
    // Defaults change nothing, and are taken for identity.
    const CBrightnessParams brightness;
    const CContrastParams contrast;
    const CBrightnessContrastParams both;
    const CLevelsParams levels;
    // The casts give the braced list a single element type; four different pointer types would not
    // let the loop deduce one.
    for (const CEffectParams* set : { static_cast<const CEffectParams*>(&brightness),
                                      static_cast<const CEffectParams*>(&contrast),
                                      static_cast<const CEffectParams*>(&both),
                                      static_cast<const CEffectParams*>(&levels) })
        EXPECT_TRUE(set->IsIdentity()) << typeid(*set).name();
}

TEST(ColourTableAdjustments, LevelsRangesStayOrderedAndChannelsDiffer)
{
    CLevelsParams levels;
    levels.SetInputMax(0.5, CLevelsParams::Channel_2);
    // A minimum set above the maximum pulls the maximum up with it, so the value set last stands
    // and the range shrinks to a point.
    levels.SetInputMin(0.8, CLevelsParams::Channel_2);
    EXPECT_EQ(levels.GetInputMin(CLevelsParams::Channel_2), 0.8);
    EXPECT_EQ(levels.GetInputMax(CLevelsParams::Channel_2), 0.8);
    levels.SetOutputMax(0.1, CLevelsParams::Channel_Master);
    EXPECT_EQ(levels.GetOutputMin(CLevelsParams::Channel_Master), 0.0);
    // The same rule on the output side: 0.3 passes the maximum of 0.1, so both ends of the master
    // output are now 0.3.
    levels.SetOutputMin(0.3, CLevelsParams::Channel_Master);
    EXPECT_EQ(levels.GetOutputMax(CLevelsParams::Channel_Master), 0.3);
    // The master record limits every channel; channel 2 is a step at 0.8.
    EXPECT_EQ(TableOf(levels, 0)[255], 77);
    // Entries 200 and 210 lie on either side of the step at 0.8 * 255 = 204. Both give 77 because
    // the master output is the single value 0.3 * 255 = 76.5, rounded up.
    EXPECT_EQ(TableOf(levels, 2)[200], 77);
    EXPECT_EQ(TableOf(levels, 2)[210], 77);
    // Linear here depends on gamma and not on the ranges: the step in channel 2 still counts as
    // linear, and one gamma other than 1 ends it.
    EXPECT_TRUE(levels.IsLinear());
    levels.SetGamma(1.5, CLevelsParams::Channel_1);
    EXPECT_FALSE(levels.IsLinear());
}

TEST(ColourTableAdjustments, ClosedFormMergesMixesAndTweens)
{
    CBrightnessParams plus300;
    plus300.SetBrightness(300);
    Kernel::CPtr<CEffectParams> same(plus300.TweenParams(0.3, &plus300));
    // Tweening a set with itself gives brightness 255, not 300. The table does not suffer, since
    // 255 already lifts entry 0 to the top.
    EXPECT_EQ(dynamic_cast<CBrightnessParams&>(*same).GetBrightness(), 255);
    EXPECT_EQ(TableOf(*same)[0], 255);

    CInvertParams invert;
    Kernel::CPtr<CEffectParams> twice(invert.Merge(&invert));
    // Opacities p and q merge to p + q - 2pq, so two full inversions give 1 + 1 - 2 = 0, which is
    // identity.
    EXPECT_EQ(dynamic_cast<CInvertParams&>(*twice).GetOpacity(), 0.0);
    EXPECT_TRUE(twice->IsIdentity());
    Kernel::CPtr<CEffectParams> half(invert.Mix(0.5));
    EXPECT_EQ(dynamic_cast<CInvertParams&>(*half).GetOpacity(), 0.5);

    CContrastParams a, b;
    b.SetCentre(100);
    Kernel::CPtr<CEffectParams> acrossCentres(a.Merge(&b));
    // Contrasts about different centres have no common centre to carry over, so the merge falls
    // back to an explicit table. That holds even here, where both contrasts are still at their
    // default.
    EXPECT_TRUE(dynamic_cast<CColourTableExplicitParams*>(acrossCentres.Get()));

    CBrightnessContrastParams flat, any;
    flat.SetContrast(-1);
    any.SetBrightness(0.3);
    any.SetContrast(0.5);
    any.SetCentre(0.6);
    Kernel::CPtr<CEffectParams> merged(flat.Merge(&any));
    auto& m = dynamic_cast<CBrightnessContrastParams&>(*merged);
    EXPECT_EQ(m.GetContrast(), -1.0);
    EXPECT_EQ(m.GetBrightness(), 0.0);
    EXPECT_EQ(m.GetCentre(), 0.25);
}

// The closed forms agree with the tables one after the other, within one step
// where the tables round twice, wherever the first table does not clip.
TEST(ColourTableAdjustments, ClosedFormMergesMatchTheTablesInTurn)
{
    // The fixed seed repeats the same settings on each run, so a failing round can be reproduced.
    std::mt19937 random(114);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 50; ++round) {
        CInvertParams i1, i2;
        i1.SetOpacity(unit(random));
        i2.SetOpacity(unit(random));
        CBrightnessContrastParams b1, b2;
        // Brightness stays within 0.1 and contrast within 0.2 of zero, so clipping touches only
        // the ends of a table and most entries remain to be compared.
        b1.SetBrightness(unit(random) * 0.2 - 0.1);
        b1.SetContrast(unit(random) * 0.4 - 0.2);
        b1.SetCentre(unit(random));
        b2.SetBrightness(unit(random) * 0.2 - 0.1);
        b2.SetContrast(unit(random) * 0.4 - 0.2);
        b2.SetCentre(unit(random));
        CBrightnessParams r1, r2;
        // Values run from -50 to 49, so a sum stays well inside the limit of 255 and can be
        // compared exactly below.
        r1.SetBrightness(SHORT(int(random() % 100) - 50));
        r2.SetBrightness(SHORT(int(random() % 100) - 50));
        const std::pair<const CEffectParams*, const CEffectParams*> pairs[] = { { &i1, &i2 }, { &b1, &b2 } };
        for (const auto& [first, next] : pairs) {
            Kernel::CPtr<CEffectParams> merged(first->Merge(next));
            // The qualified name bypasses the class's own Merge and runs the base version, which
            // works from the two tables. The cast is needed to reach that base from the pair's
            // more general pointer type.
            Kernel::CPtr<CEffectParams> tables(static_cast<const CColourTableParams*>(first)->CColourTableParams::Merge(next));
            // The first set's own table shows which entries it clipped. With brightness 0.1
            // followed by -0.1, input 250 is cut to 255 and comes back as about 230 through the
            // tables, while the closed form returns 250.
            const Table m = TableOf(*merged), t = TableOf(*tables), f = TableOf(*first);
            for (int i = 0; i < 256; ++i)
                // Where the first table clips, the closed form rightly does not.
                if (f[size_t(i)] != 0 && f[size_t(i)] != 255) {
                    EXPECT_NEAR(m[size_t(i)], t[size_t(i)], 1) << typeid(*first).name() << " entry " << i;
                }
        }
        Kernel::CPtr<CEffectParams> sum(r1.Merge(&r2));
        EXPECT_EQ(dynamic_cast<CBrightnessParams&>(*sum).GetBrightness(), r1.GetBrightness() + r2.GetBrightness());
    }
}

TEST(ColourTableAdjustments, EveryClassArchivesByReferenceAndRefusesNewerSchemas)
{
    // fieldBytes counts only what a class adds after the 28 bytes common to all of them. For
    // levels, 160 is four records of five doubles.
    struct Case { std::unique_ptr<CEffectParams> set; const char* shortName; size_t fieldBytes; };
    Case cases[] = {
        { Made<CBrightnessParams>([](auto& s) { s.SetBrightness(-77); }), "CBrightnessParams", 2 },
        { Made<CContrastParams>([](auto& s) { s.SetContrast(0.5); s.SetCentre(99); }), "CContrastParams", 9 },
        { Made<CBrightnessContrastParams>([](auto& s) { s.SetBrightness(0.1); s.SetCentre(0.7); }),
          "CBrightnessContrastParams", 24 },
        { Made<CInvertParams>([](auto& s) { s.SetOpacity(0.3); }), "CInvertParams", 8 },
        { Made<CSolarizeParams>([](auto& s) { s.SetThreshold(0.2); }), "CSolarizeParams", 16 },
        { Made<CLevelsParams>([](auto& s) { s.SetGamma(3, CLevelsParams::Channel_Master); }), "CLevelsParams", 160 },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.shortName);
        c.set->SetProgress(0.125);
        // Calls Serialize directly, so these bytes hold no class information; the write helper
        // below stores through a pointer instead.
        const Bytes fields = StoreArchive([&](CArchive& ar) { c.set->Serialize(ar); });
        // Own schema, the effect part (4 + 4 + 4 + 4 + 8 bytes), then the fields.
        EXPECT_EQ(fields.size(), 28 + c.fieldBytes);
        EXPECT_EQ(Hex(Bytes(fields.begin(), fields.begin() + 28)),
                  Hex(Bytes().Dword(10).Dword(11).Dword(12).Dword(10).Dword(1).Double(0.125)));

        const auto write = [&](const CEffectParams* set) {
            return StoreArchive([&](CArchive& ar) {
                // The pointer map session has to be open on the archive before a pointer is stored
                // or loaded, so the loading side below opens one too.
                Persist::CPtrMapsSession session(ar);
                ar << set;
            });
        };
        const Bytes stored = write(c.set.get());
        Kernel::CPtr<CEffectParams> loaded;
        LoadArchive(stored, [&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            ar >> loaded;
        });
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(*loaded == *c.set);
        EXPECT_EQ(Hex(write(loaded)), Hex(stored));
        // Both the qualified and the short class name have to create the same type.
        for (std::string name : { std::string("class QuarnAV::Effects::") + c.shortName, std::string(c.shortName) }) {
            // The null test comes first because typeid on a null pointer's target throws.
            std::unique_ptr<CEffectParams> made(CreateObject<CEffectParams>(name.c_str()));
            EXPECT_TRUE(made && typeid(*made) == typeid(*c.set)) << name;
        }
        std::unique_ptr<CEffectParams> fresh(c.set->Clone());
        // The stored schema is 10, as the header check above shows, so 11 stands for data from a
        // newer version and is refused with cause 7.
        EXPECT_EQ(LoadCause(Bytes().Dword(11), [&](CArchive& ar) { fresh->Serialize(ar); }), 7);
        // Tries every length from 0 to one byte short of complete, and each has to raise an error.
        // The same object can take all these failed loads because only the cause is looked at, and
        // being a clone it leaves the case's own set alone.
        for (size_t size = 0; size < fields.size(); ++size)
            EXPECT_GT(LoadCause(Bytes(fields.begin(), fields.begin() + long(size)),
                                [&](CArchive& ar) { fresh->Serialize(ar); }),
                      0)
                << size;
    }
}
