/*
 * Checks the archived form of an effect parameter set through a small probe class derived from
 * CEffectParams. The byte tests build a stream by hand, with EffectPart supplying the base class's
 * share, and either compare it with what Serialize stores or feed it to Serialize to load. The
 * pointer test goes through the archive operators instead; it relies on the probe's factories
 * being registered beforehand and on a pointer-map session being open around the operators.
 */
#include "effects/EffectParams.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <memory>

using namespace QuarnAV;
using namespace TestSupport;

namespace {

// The smallest effect set: one real after the effect part, as the effects write theirs.
class CProbeEffectParams final : public CEffectParams
{
public:
    CProbeEffectParams() = default;
    explicit CProbeEffectParams(double value) : m_value(value) {}

    CProbeEffectParams* Clone() const override { return new CProbeEffectParams(*this); }
    CParamsTarget* CreateTarget() const override { return nullptr; }
    void Serialize(CArchive& ar) override
    {
        // The order of these calls is the stored format: the probe's own schema, the base part,
        // then the value. Loading runs through the same calls, so reordering them changes both
        // directions and breaks the hand-built bytes below.
        SerializeSchema(ar, 10);
        CEffectParams::Serialize(ar);
        SerializeDouble(ar, m_value);
    }

    double m_value { 0.0 };
};

// Builds the bytes that CEffectParams contributes. Schema 11 gives the Dwords 11, 12, 10, 1 and
// then the progress as a double; schema 10 gives 10, 10, 1 and ignores the progress argument.
Bytes EffectPart(LONG schema, double progress)
{
    Bytes bytes;
    bytes.Dword(DWORD(schema));
    if (schema >= 11)
        bytes.Dword(12);
    bytes.Dword(10).Dword(1); // the set part and its reference-count part
    if (schema >= 11)
        bytes.Double(progress);
    return bytes;
}

// The lambda runs during static initialisation, so both names are registered before a test body
// starts.
const bool registered = [] {
    RegisterFactoryByTypeName<CProbeEffectParams>();
    RegisterFactory<CProbeEffectParams>("CProbeEffectParams");
    return true;
}();

} // namespace

DECLARE_PERSIST_TYPENAME(CProbeEffectParams, "class `anonymous namespace'::CProbeEffectParams")

TEST(EffectParamsArchive, StoresSchemaElevenThenTheVideoPart)
{
    CProbeEffectParams set(2.5);
    set.SetProgress(0.25);
    const Bytes stored = StoreArchive([&](CArchive& ar) { set.Serialize(ar); });
    EXPECT_EQ(Hex(stored), Hex(Concat({ Bytes().Dword(10), EffectPart(11, 0.25), Bytes().Double(2.5) })));
}

TEST(EffectParamsArchive, LoadsOlderPartsAndRefusesNewerOnes)
{
    // A cause of -1 means the load succeeded; 7 is CArchiveException::badSchema and 3 is
    // endOfFile. The progress is compared only after a successful load, so the failing cases just
    // leave it at 0.
    struct Case { const char* name; Bytes bytes; int cause; double progress; };
    const Case cases[] = {
        { "current", Concat({ Bytes().Dword(10), EffectPart(11, 0.75), Bytes().Double(4.0) }), -1, 0.75 },
        // The older part holds only the set part: the progress stays as made.
        { "schema 10", Concat({ Bytes().Dword(10), EffectPart(10, 0), Bytes().Double(4.0) }), -1, -1.0 },
        { "effect part newer", Concat({ Bytes().Dword(10), EffectPart(12, 0), Bytes().Double(4.0) }), 7, 0 },
        { "truncated", Concat({ Bytes().Dword(10), Bytes().Dword(11), Bytes().Dword(12) }), 3, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeEffectParams set;
        const int cause = LoadCause(c.bytes, [&](CArchive& ar) { set.Serialize(ar); });
        EXPECT_EQ(cause, c.cause);
        if (cause == -1) {
            EXPECT_EQ(set.GetProgress(), c.progress);
            EXPECT_EQ(set.m_value, 4.0);
        }
    }
}

TEST(EffectParamsArchive, PointerOperatorsRoundTripAndShareOneSet)
{
    ASSERT_TRUE(registered);
    Kernel::CPtr<CEffectParams> set(new CProbeEffectParams(3.0));
    set->SetProgress(0.5);
    // Captures set by reference, so the same lambda stores the loaded object once set is
    // reassigned further down.
    const auto write = [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << static_cast<const CEffectParams*>(set.Get()) << static_cast<const CEffectParams*>(set.Get())
           << static_cast<const CEffectParams*>(nullptr);
    };
    const Bytes stored = StoreArchive(write);

    // The third pointer starts out holding an object, so the null check below shows that loading a
    // null pointer replaces what was there.
    Kernel::CPtr<CEffectParams> first, second, third(new CProbeEffectParams);
    LoadArchive(stored, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> first >> second >> third;
    });
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_FALSE(third);
    auto* probe = dynamic_cast<CProbeEffectParams*>(first.Get());
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->m_value, 3.0);
    EXPECT_EQ(probe->GetProgress(), 0.5);

    // Stored again, the loaded set gives the same bytes.
    set = first;
    EXPECT_EQ(Hex(StoreArchive(write)), Hex(stored));

    // Both names make the class.
    for (const char* name : { "class `anonymous namespace'::CProbeEffectParams", "CProbeEffectParams" }) {
        std::unique_ptr<CEffectParams> made(CreateObject<CEffectParams>(name));
        EXPECT_TRUE(dynamic_cast<CProbeEffectParams*>(made.get())) << name;
    }
}
