// The archive forms of the glow, emboss, key, mask, mosaic, frame and
// layer-effect sets.
#include "effects/areas/FrameParams.h"
#include "effects/areas/LayerEffectsParams.h"
#include "effects/areas/MosaicParams.h"
#include "effects/keys/ChromaKeyParams.h"
#include "effects/keys/MaskParams.h"
#include "effects/stylize/DiffuseGlowParams.h"
#include "effects/stylize/EmbossParams.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>
#include <Raster/DropShadowEffect.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using namespace TestSupport;

namespace {

// Lets a case use the setters of its concrete class and still hand over ownership through the base
// class, so that the array below can mix classes.
template <class T>
std::unique_ptr<CEffectParams> SetOf(const std::function<void(T&)>& setUp)
{
    auto set = std::make_unique<T>();
    setUp(*set);
    return set;
}

// Writes through the pointer operator inside a session, so the bytes name the class before its
// fields. Loaded, by contrast, reads bytes that begin at the class's own schema.
Bytes StoreRef(const CEffectParams* set)
{
    return StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << set;
    });
}

// The pointer starts empty and the class named in the bytes decides what is made, so callers must
// check both for null and for the type.
Kernel::CPtr<CEffectParams> LoadRef(const Bytes& bytes)
{
    Kernel::CPtr<CEffectParams> set;
    LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> set;
    });
    return set;
}

// Own schema, then the effect part at schema 11 with its video part.
Bytes Head(LONG schema, double progress)
{
    // Fields must be appended to this in the order in which the class reads them. The last value
    // of the head is the progress, so the next byte already belongs to the class.
    return Bytes().Dword(DWORD(schema)).Dword(11).Dword(12).Dword(10).Dword(1).Double(progress);
}

// Starts from a default-made T, so a field that the bytes do not carry keeps its default in the
// result. T is returned by value and must allow that.
template <class T>
T Loaded(const Bytes& bytes)
{
    T set;
    LoadArchive(bytes, [&](CArchive& ar) { set.Serialize(ar); });
    return set;
}

} // namespace

TEST(EffectSetsArchive, EveryClassRoundTripsByReferenceAndIsMadeByBothNames)
{
    // keepsProgress is false for the frame set, whose record has no effect part to carry the
    // value. schema is the newest form the class reads: 13 for the chroma key and 10 for the
    // others.
    struct Case { std::unique_ptr<CEffectParams> set; const char* shortName; LONG schema; bool keepsProgress; };
    Raster::CDropShadowEffect shadow;
    shadow.SetEnabled(true);
    shadow.SetOffset(4, 3);
    Raster::CLayerEffects effects;
    // The effects are complete before the case table is built, because the lambda of the last case
    // reads them by reference as soon as its row is made.
    effects.SetEffect(shadow);
    Case cases[] = {
        { SetOf<CDiffuseGlowParams>([](auto& s) { s.SetBlur(3); s.SetThreshold(40); s.SetColour(0x00112233); }), "CDiffuseGlowParams", 10, true },
        { SetOf<CEmbossParams>([](auto& s) { s.SetAngle(120); s.SetBlendSource(30); }), "CEmbossParams", 10, true },
        { SetOf<CChromaKeyParams>([](auto& s) { s.SetHigh(0.4); s.SetFeather(1.5); s.SetMask(true); s.SetDrainSeed(false); }), "CChromaKeyParams", 13, true },
        { SetOf<CMaskParams>([](auto& s) { s.SetLowIn(0.2); s.SetHighOut(0.7); s.SetInvert(true); s.SetChannel(Channel_Alpha); }), "CMaskParams", 10, true },
        { SetOf<CMosaicParams>([](auto& s) { s.SetXSize(4.5); s.SetYSize(7); }), "CMosaicParams", 10, true },
        { SetOf<CFrameParams>([](auto& s) { s.SetFrameRect(Q2DDblRect(0.1, 0.8, 0.2, 0.9)); s.SetARGB(0x80FF0000); }), "CFrameParams", 10, false },
        { SetOf<CLayerEffectsParams>([&](auto& s) { s.SetLayerEffects(effects); }), "CLayerEffectsParams", 10, true },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.shortName);
        // Set on the frame too, although its stored form drops it; the check after loading relies
        // on that difference.
        c.set->SetProgress(0.375);
        const Bytes stored = StoreRef(c.set.get());
        Kernel::CPtr<CEffectParams> loaded = LoadRef(stored);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(typeid(*loaded), typeid(*c.set));
        EXPECT_TRUE(*loaded == *c.set);
        // A loaded frame reports -1.0 instead of the 0.375 set before storing, so the equality
        // just checked has to hold for it without regard to progress.
        EXPECT_EQ(loaded->GetProgress(), c.keepsProgress ? 0.375 : -1.0);
        // Equal bytes on a second store cover fields that the comparison of the two sets could
        // pass over.
        EXPECT_EQ(Hex(StoreRef(loaded)), Hex(stored));
        // Objects can be asked for by the full name with its "class " prefix or by the bare class
        // name, and both must lead to the same class.
        for (std::string name : { std::string("class QuarnAV::Effects::") + c.shortName, std::string(c.shortName) }) {
            std::unique_ptr<CEffectParams> made(CreateObject<CEffectParams>(name.c_str()));
            EXPECT_TRUE(made && typeid(*made) == typeid(*c.set)) << name;
        }
        std::unique_ptr<CEffectParams> fresh(c.set->Clone());
        // For the chroma key this feeds in 14, for the rest 11. The bytes stop right there, so
        // cause 7 has to come from the number and not from missing fields.
        EXPECT_EQ(LoadCause(Bytes().Dword(DWORD(c.schema + 1)), [&](CArchive& ar) { fresh->Serialize(ar); }), 7);
        // The full length is left out because it loads; each shorter one must fail with some
        // cause, wherever the cut falls.
        for (size_t size = 0; size < stored.size(); ++size)
            ASSERT_GT(LoadCause(Bytes(stored.begin(), stored.begin() + long(size)),
                                [](CArchive& ar) {
                                    Persist::CPtrMapsSession session(ar);
                                    Kernel::CPtr<CEffectParams> set;
                                    ar >> set;
                                }),
                      0)
                << size;
    }
}

TEST(EffectSetsArchive, HandWrittenFormsLoadToTheirValues)
{
    const auto glow = Loaded<CDiffuseGlowParams>(Head(10, 0.5).Double(4).Double(1.5).Double(0.25).Byte(99).Dword(0x00ABCDEF));
    EXPECT_EQ(glow.GetBlur(), 4);
    EXPECT_EQ(glow.GetIntensity(), 1.5);
    EXPECT_EQ(glow.GetOpacity(), 0.25);
    // The threshold takes a single byte in the stored form, between the opacity and the colour. A
    // wrong width here would also spoil the colour checked next.
    EXPECT_EQ(glow.GetThreshold(), 99);
    EXPECT_EQ(glow.GetColour(), 0x00ABCDEFu);
    EXPECT_EQ(glow.GetProgress(), 0.5);

    const auto emboss = Loaded<CEmbossParams>(Head(10, 0).Double(10).Double(2).Double(80).Double(5));
    EXPECT_EQ(emboss.GetAngle(), 10);
    EXPECT_EQ(emboss.GetDepth(), 2);
    EXPECT_EQ(emboss.GetContrast(), 80);
    EXPECT_EQ(emboss.GetBlendSource(), 5);

    // The key at each schema: 13 with the drain flag; 12 without (it stays on);
    // 11 and 10 with older fields after the mask, read and dropped.
    const Bytes key = Bytes().Double(0.1).Double(0.6).Double(2).Dword(0x00102030).Byte(1);
    // tail is what follows the five common fields at that schema, and drain is the flag expected
    // afterwards.
    struct KeyCase { LONG schema; Bytes tail; bool drain; };
    for (const KeyCase& c : { KeyCase { 13, Bytes().Byte(0), false }, KeyCase { 12, Bytes(), true },
                              KeyCase { 11, Bytes().Double(9).Byte(1), true }, KeyCase { 10, Bytes().Dword(77), true } }) {
        SCOPED_TRACE(c.schema);
        Bytes bytes = Head(c.schema, 0).Append(key).Append(c.tail).Dword(0xDEADBEEF);
        // A new set for each schema, so the drain flag expected at 12, 11 and 10 is the default
        // and not a leftover from an earlier case.
        CChromaKeyParams set;
        LoadArchive(bytes, [&](CArchive& ar) {
            set.Serialize(ar);
            // The marker stands right behind the tail. At schema 11 the old fields take 9 bytes
            // and at 10 they take 4, so a reader that skipped the wrong amount would pick up a
            // different value here.
            DWORD marker = 0;
            ar >> marker;
            EXPECT_EQ(marker, 0xDEADBEEFu); // nothing more or less was read
        });
        EXPECT_EQ(set.GetLow(), 0.1);
        EXPECT_EQ(set.GetHigh(), 0.6);
        EXPECT_EQ(set.GetFeather(), 2);
        EXPECT_EQ(set.GetSeed(), 0x00102030u);
        EXPECT_TRUE(set.IsMask());
        EXPECT_EQ(set.IsDrainSeed(), c.drain);
    }

    // Mask fields: low in, high in, low out, high out, invert, channel.
    const auto mask = Loaded<CMaskParams>(Head(10, 0).Double(0.1).Double(0.9).Double(0.2).Double(0.8).Byte(7).Dword(2));
    EXPECT_EQ(mask.GetLowIn(), 0.1);
    EXPECT_EQ(mask.GetHighIn(), 0.9);
    EXPECT_EQ(mask.GetLowOut(), 0.2);
    EXPECT_EQ(mask.GetHighOut(), 0.8);
    // The stored byte is 7, so any value other than zero has to count as true, not just 1.
    EXPECT_TRUE(mask.GetInvert());
    EXPECT_EQ(mask.GetChannel(), Channel_Green);

    const auto mosaic = Loaded<CMosaicParams>(Head(10, 0).Double(3).Double(12));
    EXPECT_EQ(mosaic.GetXSize(), 3);
    EXPECT_EQ(mosaic.GetYSize(), 12);

    // The frame has no effect part: schema, colour, then the rectangle's own
    // record (its schema, then left, right, top, bottom).
    const auto frame = Loaded<CFrameParams>(Bytes().Dword(10).Dword(0x40C08000).Dword(1).Double(0.1).Double(0.9).Double(0.2).Double(0.7));
    EXPECT_EQ(frame.GetARGB(), 0x40C08000u);
    // The rectangle is built in the same order as it is stored, left and right before top and
    // bottom. Taking it as left, top, right, bottom would swap 0.9 and 0.2.
    EXPECT_EQ(frame.GetFrameRect(), Q2DDblRect(0.1, 0.9, 0.2, 0.7));

    // The older effect part (schema 10, the set part only) loads.
    const auto old = Loaded<CMosaicParams>(Bytes().Dword(10).Dword(10).Dword(10).Dword(1).Double(6).Double(8));
    // This head has no progress, so the two sizes follow at once. The height is the last value in
    // the bytes and would come out wrong if the head were read as too long or too short.
    EXPECT_EQ(old.GetYSize(), 8);

    // Layer effects: the effect part, then the raster library's record.
    const auto layers = Loaded<CLayerEffectsParams>(Head(10, 0).Dword(10).Double(1.5).Byte(1).Byte(1).Dword(0x00010203)
                                                        .Dword(200).Double(2).Double(5).Double(-4)
                                                        .Append(Bytes().Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0)));
    // The scale comes first in the raster record, ahead of the values of the single effect.
    EXPECT_EQ(layers.GetLayerEffects().GetScale(), 1.5);
    // The effect is handed back as its base class. The cast gives null for a missing effect or
    // another kind, so it is asserted before use.
    const auto* shadow = dynamic_cast<const Raster::CDropShadowEffect*>(layers.GetLayerEffects().GetEffect(0));
    ASSERT_TRUE(shadow);
    EXPECT_TRUE(shadow->IsEnabled());
    EXPECT_EQ(shadow->GetOpacity(), 200);
    // The vertical offset is the last of the effect's three doubles, 2, 5 and -4, and the seven
    // zero bytes after it close the record.
    EXPECT_EQ(shadow->GetOffsetY(), -4);
}
