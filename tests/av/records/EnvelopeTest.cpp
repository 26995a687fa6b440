// Keyed envelopes over numbers: evaluation between keys with each shape,
// constancy, re-timing, extraction, comparison, archive forms, and queries of one
// envelope from several threads at once.
#include "RecordsTestUtil.h"

#include "records/ConstEnvelope.h"
#include "records/NodeEnvelope.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>

using namespace QuarnAV;
using namespace RecordsTest;

namespace {

using CNumbers = CNodeEnvelope<double>;
using Key = CNumbers::Key;

// The first key's kind shapes the one segment; the second key takes the default kind. With values
// 0 and 1 the result of Evaluate is the shaped fraction itself.
CNumbers TwoKeys(KeyInterpolation firstKind, double a = 0.0, double b = 1.0)
{
    CNumbers e;
    e.AddKey(CTPos(0), a, firstKind);
    e.AddKey(CTPos(100), b);
    return e;
}

// Keys in time order, as (time, kind) pairs.
std::vector<std::pair<LONGLONG, LONG>> TimesAndKinds(const CNumbers& e)
{
    std::vector<std::pair<LONGLONG, LONG>> keys;
    for (INT_PTR i = 0; i < e.GetKeyCount(); ++i)
        keys.emplace_back(e.GetKey(i).GetTime().Ticks(), LONG(e.GetKey(i).GetKind()));
    // Sorted here so that a test does not depend on the order in which the envelope stores its
    // keys, which re-timing may change.
    std::sort(keys.begin(), keys.end());
    return keys;
}

Bytes StoreEnvelope(const CEnvelope<double>& e)
{
    // Serialize both loads and stores and so is not const; with a storing archive the cast serves
    // just to call it.
    return TestSupport::StoreArchive([&](CArchive& ar) { const_cast<CEnvelope<double>&>(e).Serialize(ar); });
}

// A key in its archive form: version 2, the value part, kind, parameter, flag.
std::string KeyBytes(long long time, double value, long kind, double param = 0.0, bool flag = false)
{
    // The parts add up to 4 + 4 + 12 + 8 + 4 + 8 + 1 = 41 bytes, the size per key that the archive
    // tests count on.
    return I32(2) + I32(1) + Ticks(time) + F64(value) + I32(kind) + F64(param) + (flag ? "01" : "00");
}

} // namespace

TEST(Envelope, WithoutKeysEverythingIsTheDefault)
{
    CNumbers e(0.75);
    double a = 9.0, b = 9.0;
    // With no segment to find, the answer is -1 and both outputs keep what the caller had in them,
    // so callers must test the fraction before using them.
    EXPECT_EQ(e.FindSegment(CTPos(5), a, b), -1.0);
    EXPECT_EQ(a, 9.0);
    EXPECT_EQ(b, 9.0);
    for (LONGLONG t : { LONGLONG(-1000), LONGLONG(0), LONGLONG(1) << 40 })
        EXPECT_EQ(e.Evaluate(CTPos(t)), 0.75);
    double value = 0.0;
    EXPECT_TRUE(e.IsConstant(CTRange(CTPos(0), CTPos(100)), value));
    EXPECT_EQ(value, 0.75);
    // A keyless copy carries the default and nothing else.
    std::unique_ptr<CNumbers> empty(TwoKeys(KeyInterpolation_Linear).CreateEmpty());
    EXPECT_EQ(empty->GetKeyCount(), 0);
    std::unique_ptr<CNumbers> blank(e.CreateEmpty());
    EXPECT_EQ(blank->Evaluate(CTPos(42)), 0.75);
}

TEST(Envelope, OneKeyHoldsEverywhereWhateverItsKind)
{
    // Kind 7 has no shape in the table of the next test and is tried as well: a single key bounds
    // no segment, so no kind can matter.
    for (LONG kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        CNumbers e;
        e.AddKey(CTPos(50), 0.3, KeyInterpolation(kind));
        for (LONGLONG t : { -10, 50, 1000 })
            EXPECT_EQ(e.Evaluate(CTPos(t)), 0.3);
        double value = 0.0;
        EXPECT_TRUE(e.IsConstant(CTRange(CTPos(-100), CTPos(100)), value));
        EXPECT_EQ(value, 0.3);
    }
}

TEST(Envelope, KindOfTheEarlierKeyShapesTheSegment)
{
    struct Case {
        LONG kind;
        double atHalf;
    };
    // Halfway, kind 3 squares the fraction, 0.5 * 0.5 = 0.25, and kind 4 does so from the other
    // end, 1 - 0.25 = 0.75. The numbers 9 and -3 name no shape and still give the midpoint.
    const Case cases[] = { { 0, 1.0 }, { 1, 0.0 }, { 2, 0.5 }, { 3, 0.25 }, { 4, 0.75 },
                           { 5, 0.5 }, { 6, 0.5 }, { 9, 0.5 }, { -3, 0.5 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CNumbers e = TwoKeys(KeyInterpolation(c.kind));
        EXPECT_DOUBLE_EQ(e.Evaluate(CTPos(50)), c.atHalf);
        // Outside the keys the nearest end value holds for each kind, even for kind 0, which shows
        // the second value as soon as its own time is reached.
        EXPECT_EQ(e.Evaluate(CTPos(-5)), 0.0);
        EXPECT_EQ(e.Evaluate(CTPos(100)), 1.0);
        EXPECT_EQ(e.Evaluate(CTPos(1000)), 1.0);
    }
    // A kind-0 key shows its successor's value from its own time on.
    EXPECT_EQ(TwoKeys(KeyInterpolation_Jump).Evaluate(CTPos(0)), 1.0);
    EXPECT_EQ(TwoKeys(KeyInterpolation_Linear).Evaluate(CTPos(25)), 0.25);
    // A quarter of the way the eased fraction is 0.25 * 0.25 = 0.0625, and 2 + 2 * 0.0625 = 2.125.
    EXPECT_DOUBLE_EQ(TwoKeys(KeyInterpolation_EaseIn, 2.0, 4.0).Evaluate(CTPos(25)), 2.125);
}

TEST(Envelope, FirstKeyAtATimeWinsAndAllAreKept)
{
    CNumbers e;
    e.AddKey(CTPos(10), 1.0);
    e.AddKey(CTPos(10), 5.0);
    e.AddKey(CTPos(20), 3.0);
    EXPECT_EQ(e.Evaluate(CTPos(10)), 1.0);
    // Halfway between 1.0 at 10 and 3.0 at 20. If the second key at 10 took part, the answer would
    // be 4.0.
    EXPECT_EQ(e.Evaluate(CTPos(15)), 2.0);
    // Evaluation passes over the second key, but it is still stored: 20 bytes plus three keys of
    // 41.
    EXPECT_EQ(StoreEnvelope(e).size(), 20u + 3 * 41u);
}

TEST(Envelope, FractionsWithinAMillionthOfAKeyCopyItsValue)
{
    CNumbers e;
    e.AddKey(CTPos(0), 0.1);
    e.AddKey(CTPos(10000000), 0.7);
    // One tick in ten million is a fraction of 0.0000001, below the millionth, so the value is the
    // key's own without rounding error. The same holds one tick before the end.
    EXPECT_EQ(e.Evaluate(CTPos(1)), 0.1);
    EXPECT_EQ(e.Evaluate(CTPos(9999999)), 0.7);
    // 100 ticks are a fraction of 0.00001, large enough to be blended.
    EXPECT_NE(e.Evaluate(CTPos(100)), 0.1);
}

TEST(Envelope, FractionOfTimesFarApartIsExact)
{
    // The distance between these two times is close to 2 to the 64th, more than a signed 64-bit
    // number holds, so a plain subtraction of tick counts would overflow.
    const LONGLONG lo = std::numeric_limits<LONGLONG>::min() + 2;
    const LONGLONG hi = std::numeric_limits<LONGLONG>::max() - 2;
    EXPECT_DOUBLE_EQ(CNumbers::Fraction(CTPos(0), CTPos(lo), CTPos(hi)), 0.5);
    CNumbers e;
    e.AddKey(CTPos(lo), 0.0);
    e.AddKey(CTPos(hi), 1.0);
    // 2 to the 62nd lies three quarters of the way from lo to hi.
    EXPECT_NEAR(e.Evaluate(CTPos(LONGLONG(1) << 62)), 0.75, 1e-12);
}

TEST(Envelope, ExtrapolationContinuesTheEndSegments)
{
    // The default is far from all key values, so a result of -7.0 can come from nowhere else.
    CNumbers e(-7.0);
    e.SetExtrapolate(true);
    // The hold makes the fraction 0 in this segment, also before its start, where an unshaped
    // fraction at -50 would be -0.5.
    e.AddKey(CTPos(0), 0.0, KeyInterpolation_Hold);
    e.AddKey(CTPos(100), 1.0, KeyInterpolation_Linear);
    e.AddKey(CTPos(200), 3.0);
    double a = 0.0, b = 0.0;
    // Before the first key: the first segment, shaped by its kind.
    EXPECT_EQ(e.FindSegment(CTPos(-50), a, b), 0.0);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 1.0);
    // After the last: the last segment continued, outside 0..1: the default.
    EXPECT_DOUBLE_EQ(e.FindSegment(CTPos(250), a, b), 1.5);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 3.0);
    // The two results differ because the hold keeps the fraction at 0, inside 0..1, so the first
    // key's value is used, while 1.5 falls back to the default.
    EXPECT_EQ(e.Evaluate(CTPos(250)), -7.0);
    EXPECT_EQ(e.Evaluate(CTPos(-50)), 0.0);
}

TEST(Envelope, ConstancyCoversTheKeysThatCanShowOverTheRange)
{
    struct Case {
        const char* what;
        std::vector<Key> keys;
        CTRange range;
        bool constant;
        double value;
    };
    // Some traces: the jump at 0 shows 2.0 from its own time on, so from 10 its 1.0 no longer
    // counts. A range ending at 150 lies in the segment from 100 to 200, which is moving towards
    // 3.0 and so is not constant. With a hold at 100 the same end never shows the 4.0 at 200. Of
    // values within a millionth the first is reported, here 1.0.
    const Case cases[] = {
        { "wholly after the last key", { Key(CTPos(0), 0.0), Key(CTPos(100), 1.0, KeyInterpolation_EaseIn) }, CTRange(CTPos(150), CTPos(400)), true,
          1.0 },
        { "wholly before the first key", { Key(CTPos(100), 2.0), Key(CTPos(200), 1.0) }, CTRange(CTPos(0), CTPos(50)), true, 2.0 },
        { "inside a held segment", { Key(CTPos(0), 0.5, KeyInterpolation_Hold), Key(CTPos(100), 1.0) }, CTRange(CTPos(10), CTPos(90)), true, 0.5 },
        { "inside a changing segment", { Key(CTPos(0), 0.5), Key(CTPos(100), 1.0) }, CTRange(CTPos(10), CTPos(90)), false, 0.0 },
        { "a jump before the start is passed over",
          { Key(CTPos(0), 1.0, KeyInterpolation_Jump), Key(CTPos(100), 2.0), Key(CTPos(200), 2.0) }, CTRange(CTPos(10), CTPos(150)), true, 2.0 },
        { "the segment holding the end reaches its next key",
          { Key(CTPos(0), 1.0), Key(CTPos(100), 1.0), Key(CTPos(200), 3.0) }, CTRange(CTPos(10), CTPos(150)), false, 0.0 },
        { "values within a millionth are one",
          { Key(CTPos(0), 1.0), Key(CTPos(100), 1.0000005), Key(CTPos(200), 1.0) }, CTRange(CTPos(0), CTPos(300)), true, 1.0 },
        { "a held key closes the walk", { Key(CTPos(0), 1.0), Key(CTPos(100), 1.0, KeyInterpolation_Hold), Key(CTPos(200), 4.0) },
          CTRange(CTPos(0), CTPos(150)), true, 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNumbers e;
        for (const Key& k : c.keys)
            e.AddKey(k);
        double value = -1.0;
        EXPECT_EQ(e.IsConstant(c.range, value), c.constant);
        // The value is checked only for constant ranges; for the others this test promises nothing
        // about what is left in it.
        if (c.constant) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(Envelope, NegativeScaleReversesTheKeysAndKeepsEachSegmentsShape)
{
    CNumbers e;
    e.AddKey(CTPos(0), 0.0, KeyInterpolation_EaseIn);
    e.AddKey(CTPos(10), 1.0, KeyInterpolation_EaseOut);
    e.AddKey(CTPos(20), 2.0, KeyInterpolation_Linear);
    // Three tenths into the first segment, eased in: 0.3 * 0.3 = 0.09.
    EXPECT_DOUBLE_EQ(e.Evaluate(CTPos(3)), 0.09);
    e.TransformTimes(CTimeXForm(-1.0, CDouble128()));
    // A kind belongs to the key that opens a segment, and reversal makes the other key the opener,
    // so the kinds move over by one key. The ease-in of 0 to 10 now stands on the key at -10, and
    // the ease-out of 10 to 20 on the one at -20.
    const std::vector<std::pair<LONGLONG, LONG>> expected { { -20, 4 }, { -10, 3 }, { 0, 2 } };
    EXPECT_EQ(TimesAndKinds(e), expected);
    // The segment that started slowly still starts slowly, now from the key that
    // closed it: not a mirror image.
    EXPECT_DOUBLE_EQ(e.Evaluate(CTPos(-7)), 1.0 - 0.09);
}

TEST(Envelope, RetimingRoundsAHalfTickDown)
{
    CNumbers e;
    e.AddKey(CTPos(5), 0.0);
    e.AddKey(CTPos(7), 1.0);
    e.TransformTimes(CTimeXForm(0.5, CDouble128()));
    // 5 and 7 halve to 2.5 and 3.5, and both go down. Rounding to the nearest even number would
    // have turned 3.5 into 4.
    const std::vector<std::pair<LONGLONG, LONG>> expected { { 2, 2 }, { 3, 2 } };
    EXPECT_EQ(TimesAndKinds(e), expected);
}

TEST(Envelope, RetimingDropsKeysTheIndexRefused)
{
    CNumbers e;
    e.AddKey(CTPos(10), 1.0);
    e.AddKey(CTPos(10), 5.0);
    e.TransformTimes(CTimeXForm(1.0, CDouble128(100)));
    // Re-timing rebuilds the keys from those that evaluation can reach, so the second key at 10 is
    // gone for good, although merely adding it had kept it.
    ASSERT_EQ(e.GetKeyCount(), 1);
    EXPECT_EQ(e.GetKey(0).GetTime().Ticks(), 110);
    EXPECT_EQ(e.GetKey(0).GetValue(), 1.0);
}

TEST(Envelope, ExtractKeepsTheKeysThatInfluenceTheRange)
{
    CNumbers e(0.25);
    // The values equal the times, and parameter and flag are set to other than their defaults, so
    // that the copy shows what it carries over.
    for (LONGLONG t : { 0, 100, 200, 300 })
        e.AddKey(Key(CTPos(t), double(t), KeyInterpolation_EaseOut, 0.5, true));
    // No key lies within 120 to 180, so the ones around it, at 100 and 200, are taken and then
    // moved by 1000. The range is given in the old times and the result is in the new.
    std::unique_ptr<CEnvelope<double>> part(e.Extract(CTimeXForm(1.0, CDouble128(1000)), CTRange(CTPos(120), CTPos(180))));
    auto* keys = dynamic_cast<CNumbers*>(part.get());
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetKeyCount(), 2);
    EXPECT_EQ(keys->GetKey(0).GetTime().Ticks(), 1100);
    EXPECT_EQ(keys->GetKey(1).GetTime().Ticks(), 1200);
    for (INT_PTR i = 0; i < 2; ++i) {
        EXPECT_EQ(keys->GetKey(i).GetKind(), KeyInterpolation_EaseOut);
        // The kind survives extraction; the parameter and the flag come back as 0 and false.
        EXPECT_EQ(keys->GetKey(i).GetKeyParam(), 0.0);
        EXPECT_FALSE(keys->GetKey(i).GetKeyFlag());
    }
    EXPECT_EQ(keys->GetDefaultValue(), 0.25);
    // Both sides are halfway through the eased-out segment from 100 to 200: 100 + 100 * 0.75 =
    // 175.
    EXPECT_DOUBLE_EQ(keys->Evaluate(CTPos(1150)), e.Evaluate(CTPos(150)));
    // A range over the keys' ends takes in the neighbours there are.
    std::unique_ptr<CEnvelope<double>> all(e.Extract(CTimeXForm(), CTRange(CTPos(-50), CTPos(50))));
    // There is nothing before the key at 0, so that key and the one at 100, which closes the
    // segment holding the end, are all.
    EXPECT_EQ(dynamic_cast<CNumbers*>(all.get())->GetKeyCount(), 2);
}

TEST(Envelope, EqualityComparesKeysAndTheExtrapolateFlag)
{
    CNumbers a = TwoKeys(KeyInterpolation_Linear);
    std::unique_ptr<CNumbers> b(a.Clone());
    EXPECT_TRUE(a.IsEqual(*b));
    b->SetExtrapolate(true);
    EXPECT_FALSE(a.IsEqual(*b));

    CNumbers c, d;
    c.AddKey(Key(CTPos(0), 1.0, KeyInterpolation_Linear, 0.5));
    // The parameters differ by half a millionth and count as equal, while the values further down
    // differ by less than that, a tenth of a millionth, and do not. The two comparisons have
    // different tolerances.
    d.AddKey(Key(CTPos(0), 1.0, KeyInterpolation_Linear, 0.5000005));
    EXPECT_TRUE(c.IsEqual(d));
    d.RemoveAllKeys();
    d.AddKey(Key(CTPos(0), 1.0000001, KeyInterpolation_Linear, 0.5));
    EXPECT_FALSE(c.IsEqual(d));

    // Assign takes the keys, not the default value.
    CNumbers e(3.0);
    e.Assign(a);
    EXPECT_TRUE(e.IsEqual(a));
    EXPECT_EQ(e.GetDefaultValue(), 3.0);
    EXPECT_EQ(e.Evaluate(CTPos(50)), 0.5);
}

TEST(Envelope, NodeEnvelopeArchivesTwentyBytesAndFortyOneAKey)
{
    CNumbers empty(1.0);
    const std::string emptyHex = I32(10)      // node schema
                                 + I32(10)    // tween schema
                                 + I32(0)     // key count
                                 + F64(1.0);  // default value
    EXPECT_EQ(Hex(StoreEnvelope(empty)), emptyHex);
    CNumbers back(0.0);
    TestSupport::LoadArchive(FromHex(emptyHex), [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetDefaultValue(), 1.0);

    CNumbers e(0.5);
    e.AddKey(Key(CTPos(0), 0.0, KeyInterpolation_EaseIn, 0.0, false));
    // This tick count is above 2 to the 32nd, so a time cut to 32 bits would not survive the round
    // trip.
    e.AddKey(Key(CTPos(8820000000LL), 1.0, KeyInterpolation_Linear, 0.25, true));
    // The default value comes after the keys, so a loader that reads one key too long or too short
    // also gets a wrong default.
    const std::string hex = I32(10) + I32(10) + I32(2) + KeyBytes(0, 0.0, 3) + KeyBytes(8820000000LL, 1.0, 2, 0.25, true)
        + F64(0.5);
    const Bytes bytes = StoreEnvelope(e);
    EXPECT_EQ(Hex(bytes), hex);
    EXPECT_EQ(bytes.size(), 20u + 2 * 41u);
    CNumbers loaded;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_TRUE(loaded.IsEqual(e));
    // Halfway between the two keys, so the eased kind of the first key counts as well as the
    // values.
    EXPECT_EQ(loaded.Evaluate(CTPos(4410000000LL)), e.Evaluate(CTPos(4410000000LL)));
}

TEST(Envelope, OlderKeysLoadWithoutParameterAndFlag)
{
    // This key ends after its kind and is 28 bytes long. The loader must go by the version:
    // reading a parameter and a flag here would run into the default value.
    const std::string hex = I32(10) + I32(10) + I32(1)
        + I32(1) + I32(1) + Ticks(40) + F64(0.5) + I32(4) // version 1: no parameter, no flag
        + F64(2.0);
    CNumbers e;
    TestSupport::LoadArchive(FromHex(hex), [&](CArchive& ar) { e.Serialize(ar); });
    ASSERT_EQ(e.GetKeyCount(), 1);
    EXPECT_EQ(e.GetKey(0).GetTime().Ticks(), 40);
    EXPECT_EQ(e.GetKey(0).GetKind(), KeyInterpolation_EaseOut);
    EXPECT_EQ(e.GetKey(0).GetKeyParam(), 0.0);
    EXPECT_FALSE(e.GetKey(0).GetKeyFlag());
    EXPECT_EQ(e.GetDefaultValue(), 2.0);
}

TEST(Envelope, LoadingReadsOverTheKeysItHad)
{
    CNumbers e;
    for (LONGLONG t : { 1, 2, 3 })
        e.AddKey(CTPos(t), double(t));
    const std::string hex = I32(10) + I32(10) + I32(1) + KeyBytes(9, 4.0, 2) + F64(0.0);
    TestSupport::LoadArchive(FromHex(hex), [&](CArchive& ar) { e.Serialize(ar); });
    ASSERT_EQ(e.GetKeyCount(), 1);
    // The single loaded key holds everywhere. An index left from the old keys would answer with
    // one of their values instead.
    EXPECT_EQ(e.Evaluate(CTPos(0)), 4.0);
}

TEST(Envelope, DamagedNodeEnvelopesFailTheLoad)
{
    struct Case {
        const char* what;
        std::string hex;
        int cause;
    };
    // Each of the two schema numbers is checked on its own, and 11 is refused where 10 loads. In
    // the last case the count promises far more keys than the one that follows, and the load ends
    // with the archive's end-of-file exception.
    const Case cases[] = {
        { "node schema 11", I32(11) + I32(10) + I32(0) + F64(0.0), CArchiveException::badSchema },
        { "tween schema 11", I32(10) + I32(11) + I32(0) + F64(0.0), CArchiveException::badSchema },
        { "more keys than data", I32(10) + I32(10) + "ffffffff" + KeyBytes(0, 1.0, 2), CArchiveException::endOfFile },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNumbers e;
        EXPECT_EQ(TestSupport::LoadCause(FromHex(c.hex), [&](CArchive& ar) { e.Serialize(ar); }), c.cause);
    }
}

TEST(Envelope, ConstantEnvelopeIsOneNumberEverywhere)
{
    CConstEnvelope<double> pan(-0.5);
    EXPECT_EQ(pan.Evaluate(CTPos(123)), -0.5);
    // The extracted part ignores both the time change and the range, since a constant has no keys
    // to move or choose from.
    std::unique_ptr<CEnvelope<double>> copy(pan.Clone()), part(pan.Extract(CTimeXForm(-2.0, CDouble128(7)), CTRange(CTPos(0), CTPos(9))));
    EXPECT_EQ(copy->Evaluate(CTPos(0)), -0.5);
    EXPECT_EQ(part->Evaluate(CTPos(0)), -0.5);
    double value = 0.0;
    EXPECT_TRUE(pan.IsConstant(CTRange(CTPos(0), CTPos(1)), value));
    EXPECT_EQ(value, -0.5);
}

TEST(Envelope, OneEnvelopeAnswersSeveralThreadsAtOnce)
{
    // Loaded, so that its index is built by whichever query comes first.
    CNumbers source;
    for (int i = 0; i < 2000; ++i)
        source.AddKey(CTPos(LONGLONG(i) * 1000), double(i % 7), KeyInterpolation(i % 7));
    const Bytes bytes = StoreEnvelope(source);
    for (int round = 0; round < 20; ++round) {
        // A new envelope in each round, because the race to build the index can happen just once
        // per loaded envelope.
        CNumbers shared;
        TestSupport::LoadArchive(bytes, [&](CArchive& ar) { shared.Serialize(ar); });
        std::vector<std::thread> threads;
        // One counter per thread, so the threads write without a lock, and the counts are read
        // after the joins.
        std::vector<int> mismatches(8, 0);
        for (int n = 0; n < 8; ++n) {
            threads.emplace_back([&, n] {
                for (int i = 0; i < 500; ++i) {
                    // The factors scatter the times over the two million ticks the keys span and
                    // start each thread elsewhere. The largest sum is about 4.7 million, so int is
                    // wide enough.
                    const LONGLONG t = LONGLONG((i * 7919 + n * 104729) % 2000000);
                    double value = 0.0;
                    // The result is not used: this call is here so that a second sort of query
                    // runs against the index beside Evaluate.
                    shared.IsConstant(CTRange(CTPos(t), CTPos(t + 10)), value);
                    if (shared.Evaluate(CTPos(t)) != source.Evaluate(CTPos(t)))
                        ++mismatches[n];
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(mismatches[n], 0);
    }
}
