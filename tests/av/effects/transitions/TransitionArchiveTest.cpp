// The transitions' archive forms: the compositor part and its older schema, each
// class through the pointer operators and both factory names, and damaged bytes.
#include "effects/transitions/3DBlindsParams.h"
#include "effects/transitions/3DSwapParams.h"
#include "effects/transitions/BandsParams.h"
#include "effects/transitions/BlindsParams.h"
#include "effects/transitions/BlurFadeParams.h"
#include "effects/transitions/ClockWipeParams.h"
#include "effects/transitions/IrisParams.h"
#include "effects/transitions/LinearWipeParams.h"
#include "effects/transitions/CrossZoomParams.h"
#include "effects/transitions/PushParams.h"
#include "effects/transitions/SlideParams.h"
#include "effects/transitions/SpinParams.h"
#include "effects/transitions/SpiralParams.h"
#include "effects/transitions/SqueezeParams.h"
#include "effects/transitions/CheckerBoardParams.h"
#include "effects/transitions/ColourFadeParams.h"
#include "effects/transitions/FlipParams.h"
#include "effects/transitions/FlyInOutParams.h"
#include "effects/transitions/RandomBlocksParams.h"
#include "effects/transitions/SpiralBlocksParams.h"
#include "effects/transitions/XFadeParams.h"
#include "effects/transitions/ZigZagBlocksParams.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Compositors;
using namespace TestSupport;

namespace ArchiveTest {

// The compositor part: its schema, then the video part (schema 12, the set part
// and its reference-count part, the progress) or, at schema 10, the set part alone.
Bytes CompositorPart(LONG schema, double progress)
{
    Bytes bytes;
    bytes.Dword(DWORD(schema));
    // Schema 11 wraps the set part: the video part's schema goes in front of it here and the
    // progress behind it below, so both tests must change together. Schema 11 gives the dwords 11,
    // 12, 10, 1 and an eight-byte double, 24 bytes in all; schema 10 gives 10, 10, 1, which is 12
    // bytes, and the progress argument is dropped. Schema 12 takes the newer form as well, but is
    // only passed where the load must be refused at its first dword.
    if (schema >= 11)
        bytes.Dword(12);
    bytes.Dword(10).Dword(1);
    if (schema >= 11)
        bytes.Double(progress);
    return bytes;
}

// The expected bytes of a whole checker board set: three nested schemas of 10, the class's own
// first, then the compositor part and the four fields in stored order. With compositor schema 11
// that is 12 + 24 + 20 = 56 bytes. The arguments follow the stored order of the fields, so rows
// come before columns.
Bytes CheckerBoard(LONG compositorSchema, double progress, double feather, LONG rows, LONG columns, LONG direction)
{
    return Concat({ Bytes().Dword(10).Dword(10).Dword(10), CompositorPart(compositorSchema, progress),
                    Bytes().Double(feather).Dword(DWORD(rows)).Dword(DWORD(columns)).Dword(DWORD(direction)) });
}

// One row of the round-trip table: the two names the factory must know the class by, and a maker
// for a set of it.
struct Named
{
    // Spelled as Microsoft's compiler spells typeid names, with "class " in front and the full
    // namespace; the factory is asked for exactly this text.
    const char* typeName;
    const char* shortName;
    // Each call makes a new set, returned as the common base, so the test has to look at the
    // dynamic type to tell the classes apart.
    std::function<CCompositorParams*()> make;
};

// A new transition class needs a row here to be covered by the round trip. Set only what the
// archive keeps: the 3-D sets compare their lighting but do not store it, so a row that changed
// the ambient light would load back unequal.
const Named kClasses[] = {
    { "class QuarnAV::Compositors::CClockWipeParams", "CClockWipeParams",
      [] {
          auto* set = new CClockWipeParams;
          set->SetClockwise(true);
          set->SetFeather(2);
          return set;
      } },
    { "class QuarnAV::Compositors::CLinearWipeParams", "CLinearWipeParams",
      [] {
          auto* set = new CLinearWipeParams;
          set->SetAngle(1.25);
          return set;
      } },
    { "class QuarnAV::Compositors::CIrisParams", "CIrisParams",
      [] {
          auto* set = new CIrisParams;
          set->SetShape(1);
          set->SetRepeatX(3);
          set->SetCentreY(0.25);
          set->SetConstrain(true);
          return set;
      } },
    { "class QuarnAV::Compositors::CCrossZoomParams", "CCrossZoomParams",
      [] {
          auto* set = new CCrossZoomParams;
          set->SetAlignmentSrc(2);
          set->SetInitialScale(7);
          return set;
      } },
    { "class QuarnAV::Compositors::CPushParams", "CPushParams",
      [] {
          auto* set = new CPushParams;
          set->SetDirection(1);
          return set;
      } },
    { "class QuarnAV::Compositors::CSlideParams", "CSlideParams",
      [] {
          auto* set = new CSlideParams;
          set->SetAngle(0.75);
          return set;
      } },
    { "class QuarnAV::Compositors::CSpinParams", "CSpinParams",
      [] {
          auto* set = new CSpinParams;
          set->SetRevolutions(1.5);
          set->SetDirection(0);
          return set;
      } },
    { "class QuarnAV::Compositors::CSpiralParams", "CSpiralParams",
      [] {
          auto* set = new CSpiralParams;
          set->SetInitialScale(0.25);
          return set;
      } },
    { "class QuarnAV::Compositors::CSqueezeParams", "CSqueezeParams",
      [] {
          auto* set = new CSqueezeParams;
          set->SetSqueezeA(false);
          return set;
      } },
    { "class QuarnAV::Compositors::CBandsParams", "CBandsParams",
      [] {
          auto* set = new CBandsParams;
          set->SetAngle(0.5);
          set->SetFeather(2);
          set->SetBandCount(3.5);
          return set;
      } },
    { "class QuarnAV::Compositors::CBlindsParams", "CBlindsParams",
      [] {
          auto* set = new CBlindsParams;
          set->SetBlindCount(7);
          return set;
      } },
    { "class QuarnAV::Compositors::CBlurFadeParams", "CBlurFadeParams",
      [] {
          auto* set = new CBlurFadeParams;
          set->SetSigma(3.25);
          return set;
      } },
    { "class QuarnAV::Compositors::CColourFadeParams", "CColourFadeParams",
      [] {
          auto* set = new CColourFadeParams;
          set->SetColour(0x80112233);
          return set;
      } },
    { "class QuarnAV::Compositors::CXFadeParams", "CXFadeParams", [] { return new CXFadeParams; } },
    { "class QuarnAV::Compositors::CCheckerBoardParams", "CCheckerBoardParams",
      [] {
          auto* set = new CCheckerBoardParams;
          set->SetDirection(3);
          set->SetFeather(2.5);
          return set;
      } },
    { "class QuarnAV::Compositors::CRandomBlocksParams", "CRandomBlocksParams",
      [] {
          auto* set = new CRandomBlocksParams;
          set->SetColumns(5);
          set->SetRows(2);
          return set;
      } },
    { "class QuarnAV::Compositors::CSpiralBlocksParams", "CSpiralBlocksParams",
      [] {
          auto* set = new CSpiralBlocksParams;
          set->SetDirection(0);
          return set;
      } },
    { "class QuarnAV::Compositors::C3DBlindsParams", "C3DBlindsParams",
      [] {
          auto* set = new C3DBlindsParams;
          set->SetBlindCount(6);
          set->SetSpins(2);
          set->SetStagger(0.75);
          set->SetDirection(1);
          return set;
      } },
    { "class QuarnAV::Compositors::C3DSwapParams", "C3DSwapParams", [] { return new C3DSwapParams; } },
    { "class QuarnAV::Compositors::CFlipParams", "CFlipParams", [] { return new CFlipParams; } },
    { "class QuarnAV::Compositors::CFlyInOutParams", "CFlyInOutParams",
      [] {
          auto* set = new CFlyInOutParams;
          set->SetPositionX(-0.5);
          set->SetPositionY(0.25);
          set->SetPositionZ(0.3);
          set->SetRotationsX(1);
          // Zero is a real change here: the default is -2, as the stored bytes in the last test
          // show, so a reader that skipped this field would be noticed.
          set->SetRotationsY(0);
          set->SetRotationsZ(3);
          set->SetDirection(1);
          return set;
      } },
    { "class QuarnAV::Compositors::CZigZagBlocksParams", "CZigZagBlocksParams",
      [] {
          auto* set = new CZigZagBlocksParams;
          set->SetRows(7);
          return set;
      } },
};

} // namespace ArchiveTest

using namespace ArchiveTest;

// Compares with bytes built by hand rather than by loading them back, since a round trip would
// still pass if storing and loading both changed their order in the same way.
TEST(TransitionArchive, CheckerBoardStoresItsPartsInOrder)
{
    // Rows and columns are left alone, so the 6 and 8 expected below also pin the defaults of a
    // new set.
    CCheckerBoardParams set;
    set.SetProgress(0.25);
    set.SetFeather(1.5);
    set.SetDirection(2);
    const Bytes stored = StoreArchive([&](CArchive& ar) { set.Serialize(ar); });
    EXPECT_EQ(Hex(stored), Hex(CheckerBoard(11, 0.25, 1.5, 6, 8, 2)));
}

// Loads variants of one set that differ in a schema or are cut off. The expected cause is -1 where
// the load runs through, 7 where a schema is newer than the reader knows, and 3 where the bytes
// run out.
TEST(TransitionArchive, CompositorPartSchemasAndDamage)
{
    struct Case { const char* name; Bytes bytes; int cause; double progress; };
    // The "class schema newer" case puts an 11 before a complete set, so the reader meets it as
    // the class's own schema and must stop before the shifted rest matters. The truncated case
    // ends right after compositor schema 11, where the video part's schema should follow. The
    // refused cases carry a progress of 0 that is not compared.
    const Case cases[] = {
        { "schema 11", CheckerBoard(11, 0.75, 4.0, 2, 3, 1), -1, 0.75 },
        // The older part holds only the set part: the progress stays as made.
        { "schema 10", CheckerBoard(10, 0, 4.0, 2, 3, 1), -1, -1.0 },
        { "compositor part newer", CheckerBoard(12, 0, 4.0, 2, 3, 1), 7, 0 },
        { "class schema newer", Concat({ Bytes().Dword(11), CheckerBoard(11, 0, 4.0, 2, 3, 1) }), 7, 0 },
        { "truncated", Bytes().Dword(10).Dword(10).Dword(10).Dword(11), 3, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set for each case, so its progress is -1 before the load; the schema 10 case
        // depends on that, and no values carry over from the case before.
        CCheckerBoardParams set;
        const int cause = LoadCause(c.bytes, [&](CArchive& ar) { set.Serialize(ar); });
        EXPECT_EQ(cause, c.cause);
        // Fields are compared only after a complete load; what a refused load leaves in the set is
        // not laid down here.
        if (cause == -1) {
            EXPECT_EQ(set.GetProgress(), c.progress);
            EXPECT_EQ(set.GetFeather(), 4.0);
            EXPECT_EQ(set.GetRows(), 2);
            EXPECT_EQ(set.GetColumns(), 3);
            EXPECT_EQ(set.GetDirection(), 1);
        }
    }
}

TEST(TransitionArchive, RandomOrderCountIsCheckedBeforeAnythingIsMade)
{
    // All the bytes up to the stored order, for a grid of two by two, whose cells are therefore 0
    // to 3. Each case adds the count of the order and then its entries.
    const Bytes head = Concat({ Bytes().Dword(10).Dword(10).Dword(10), CompositorPart(11, 0.5),
                                Bytes().Double(0).Dword(2).Dword(2) });
    struct Case { const char* name; Bytes bytes; bool loads; };
    const Case cases[] = {
        { "four cells", Concat({ head, Bytes().Dword(4).Dword(3).Dword(2).Dword(1).Dword(0) }), true },
        // A count far beyond the bytes left, a negative one, and one cut short.
        { "huge count", Concat({ head, Bytes().Dword(0x7FFFFFFF).Dword(1) }), false },
        { "negative count", Concat({ head, Bytes().Dword(0xFFFFFFFF) }), false },
        { "short", Concat({ head, Bytes().Dword(3).Dword(1) }), false },
    };
    for (const Case& c : cases) {
        CRandomBlocksParams set;
        const int cause = LoadCause(c.bytes, [&](CArchive& ar) { set.Serialize(ar); });
        // Only success or failure is laid down; the cause is printed to help with a mismatch, so a
        // damaged count may be refused with one cause or another.
        EXPECT_EQ(cause == -1, c.loads) << c.name << " cause " << cause;
    }

    // A stored order is used as stored, even with a cell the grid lacks.
    CRandomBlocksParams set;
    // The dword -1 is stored as 0xFFFFFFFF and must come back as the LONG -1. As an entry it is
    // accepted, while the same bits in the place of the count are refused above.
    ASSERT_EQ(LoadCause(Concat({ head, Bytes().Dword(4).Dword(3).Dword(99).Dword(-1).Dword(0) }),
                        [&](CArchive& ar) { set.Serialize(ar); }),
              -1);
    std::vector<LONG> order;
    set.GetOrder(order);
    EXPECT_EQ(order, (std::vector<LONG> { 3, 99, -1, 0 }));
    // At the end of the transition each stored cell is due, so the number of rectangles depends
    // only on which entries lie within 0 to 3.
    set.SetProgress(1.0);
    std::vector<CRect> rects;
    set.GetRects(rects);
    EXPECT_EQ(rects.size(), 2u); // cells 3 and 0; the others show nothing
}

TEST(TransitionArchive, EveryClassRoundTripsByPointerAndIsMadeByBothNames)
{
    for (const Named& named : kClasses) {
        SCOPED_TRACE(named.shortName);
        Kernel::CPtr<CCompositorParams> set(named.make());
        set->SetProgress(0.5);
        // Captures the pointer by reference, so the second call, after the loaded set has taken
        // its place, stores that one. The session is opened on the archive before the pointer
        // operator is used, in storing and loading alike.
        const auto write = [&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            ar << static_cast<const CCompositorParams*>(set.Get());
        };
        const Bytes stored = StoreArchive(write);
        Kernel::CPtr<CCompositorParams> loaded;
        LoadArchive(stored, [&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            ar >> loaded;
        });
        // The lines below dereference the pointer, so a null must stop here. A failed ASSERT
        // leaves the whole test, and the classes further down the table are then not tried.
        ASSERT_TRUE(loaded);
        // Dereferencing gives the dynamic type, which shows that the archive made the derived
        // class and not merely something that fits the base pointer.
        EXPECT_EQ(typeid(*loaded), typeid(*set));
        EXPECT_TRUE(*loaded == *set);
        // Checked on its own because equality does not cover it: two flips that differ in progress
        // compare equal.
        EXPECT_EQ(loaded->GetProgress(), 0.5);
        set = loaded;
        // Storing the loaded set again must give the same bytes, which catches a stored field that
        // operator== leaves out.
        EXPECT_EQ(Hex(StoreArchive(write)), Hex(stored));

        for (const char* name : { named.typeName, named.shortName }) {
            std::unique_ptr<CCompositorParams> made(CreateObject<CCompositorParams>(name));
            ASSERT_TRUE(made) << name;
            EXPECT_EQ(typeid(*made), typeid(*set)) << name;
        }
    }
}

TEST(TransitionArchive, ThreeDSetsStoreNoLightingAndRefuseNewerSchemas)
{
    // 3-D blinds: its schema, the 3-D part (its schema and the compositor part),
    // the count, the spins, the stagger and the direction; no lighting.
    const auto blinds = [](LONG schema, LONG rectSchema, LONG count) {
        // The offsets are 0 and 4 for the two schemas, 8 for the compositor part, 32 for the
        // count, 36 for the spins, 40 for the stagger and 48 for the direction, 52 bytes in all.
        // Spins, stagger and direction are fixed and must agree with the values set below.
        return Concat({ Bytes().Dword(DWORD(schema)).Dword(DWORD(rectSchema)), CompositorPart(11, 0.25),
                        Bytes().Dword(DWORD(count)).Dword(2).Double(0.5).Dword(3) });
    };
    C3DBlindsParams set;
    set.SetProgress(0.25);
    set.SetBlindCount(7);
    set.SetSpins(2);
    set.SetStagger(0.5);
    set.SetDirection(3);
    // The lighting is moved off its defaults, yet the expected bytes have no place for it, so
    // storing any of it would break the comparison.
    set.SetAmbient(0.6);
    set.SetSpecular(0);
    set.SetSpecularExponent(12);
    EXPECT_EQ(Hex(StoreArchive([&](CArchive& ar) { set.Serialize(ar); })), Hex(blinds(10, 10, 7)));

    C3DBlindsParams loaded;
    ASSERT_EQ(LoadCause(blinds(10, 10, 7), [&](CArchive& ar) { loaded.Serialize(ar); }), -1);
    EXPECT_EQ(loaded.GetBlindCount(), 7);
    EXPECT_EQ(loaded.GetSpins(), 2);
    EXPECT_EQ(loaded.GetStagger(), 0.5);
    EXPECT_EQ(loaded.GetDirection(), 3);
    EXPECT_EQ(loaded.GetProgress(), 0.25);
    // The defaults of a new set, not the 0.6, 0 and 12 of the stored one: loading leaves the
    // lighting as made.
    EXPECT_EQ(loaded.GetAmbient(), 0.1);
    EXPECT_EQ(loaded.GetSpecular(), 1.0);
    EXPECT_EQ(loaded.GetSpecularExponent(), 5.0);
    // The stored fields were found equal above, so it is the lighting alone that makes the two
    // differ.
    EXPECT_FALSE(loaded == set);

    Bytes cut = blinds(10, 10, 7);
    // Keeps the 40 bytes up to the spins and the first four of the stagger's eight, so the data
    // ends inside a double. A change to the layout before the stagger moves this point.
    cut.resize(44);
    struct Case { const char* name; Bytes bytes; int cause; };
    const Case cases[] = {
        { "blinds schema newer", blinds(11, 10, 7), 7 },
        { "3-D part newer", blinds(10, 11, 7), 7 },
        { "cut in the stagger", cut, 3 },
        // A damaged count loads as stored; the set then makes no cards.
        { "huge count", blinds(10, 10, 0x7FFFFFFF), -1 },
    };
    for (const Case& c : cases) {
        C3DBlindsParams damaged;
        EXPECT_EQ(LoadCause(c.bytes, [&](CArchive& ar) { damaged.Serialize(ar); }), c.cause) << c.name;
    }

    // Fly-in/out: the 3-D part, then its six reals and its direction.
    CFlyInOutParams fly;
    // Only two fields are changed; the progress of -1 and the turns of 2, -2 and 0 expected below
    // are the defaults of a new set, so changing a default breaks this test too.
    fly.SetPositionZ(0.5);
    fly.SetDirection(1);
    const Bytes flown = Concat({ Bytes().Dword(10).Dword(10), CompositorPart(11, -1),
                                 Bytes().Double(0).Double(0).Double(0.5).Double(2).Double(-2).Double(0).Dword(1) });
    EXPECT_EQ(Hex(StoreArchive([&](CArchive& ar) { fly.Serialize(ar); })), Hex(flown));
    CFlipParams flip;
    // The leading 11 is the flip's own schema, one newer than it knows; the 3-D part and
    // compositor part behind it are valid, so the refusal can only come from that first dword.
    EXPECT_EQ(LoadCause(Concat({ Bytes().Dword(11).Dword(10), CompositorPart(11, 0) }),
                        [&](CArchive& ar) { flip.Serialize(ar); }),
              7);
}
