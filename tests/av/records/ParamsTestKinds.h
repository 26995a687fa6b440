// Small parameter-set kinds of the tests' own, as effects, sources and transitions
// define theirs: a value that tweens linearly and archives after the base parts.
#pragma once

#include "effects/CompositorOp.h"
#include "effects/CompositorParams.h"
#include "effects/EffectOp.h"
#include "effects/EffectParams.h"
#include "engine/archive/PersistRef.h"
#include "effects/SourceOp.h"
#include "effects/SourceParams.h"

namespace ParamsTest {

// Supplies clone, linear tween, equality and archiving for parameter sets that hold one double.
// Self is the concrete kind, so copies and tweens come out as that type, and casts to it turn
// other kinds away. The derived kinds add little beyond their base. Their type names are declared
// at global scope first, then their factories are registered during static initialisation, before
// a test loads an archive.
template <class Base, class Self>
class TValueKind : public Base
{
public:
    TValueKind() = default;
    explicit TValueKind(double value) : m_value(value) {}

    Base* Clone() const override { return new Self(static_cast<const Self&>(*this)); }
    // At t 0 the result has this value, at t 1 the other's: from 0 to 4, t 0.25 gives 1. A null or
    // different kind fails the cast and gives null.
    QuarnAV::CParams* TweenParams(double t, const QuarnAV::CParams* other) const override
    {
        const Self* to = dynamic_cast<const Self*>(other);
        if (!to)
            return nullptr;
        return new Self(m_value + t * (to->m_value - m_value));
    }
    QuarnAV::CParamsTarget* CreateTarget() const override { return nullptr; }
    bool operator==(const QuarnAV::CParams& other) const override
    {
        const Self* s = dynamic_cast<const Self*>(&other);
        return s && s->m_value == m_value;
    }
    void Serialize(CArchive& ar) override
    {
        // The order is the byte format: own schema, the base parts, then the value. The timeline
        // test spells these bytes out by hand, so a change here must be made there too.
        QuarnAV::SerializeSchema(ar, 10);
        Base::Serialize(ar);
        QuarnAV::SerializeDouble(ar, m_value);
    }

    double m_value { 0.0 };
};

// An effect that takes only uniform scales, as most do.
class CBlurParams final : public TValueKind<QuarnAV::CEffectParams, CBlurParams>
{
public:
    using TValueKind::TValueKind;
    bool Scale(double, double) override { return false; }
    bool Scale(double s) override
    {
        // Only the uniform overload changes the value: 4 scaled by 0.5 becomes 2.
        m_value *= s;
        return true;
    }
};

class CGlowParams final : public TValueKind<QuarnAV::CEffectParams, CGlowParams>
{
public:
    using TValueKind::TValueKind;
};

class CColourParams final : public TValueKind<QuarnAV::CSourceParams, CColourParams>
{
public:
    using TValueKind::TValueKind;
};

class CWipeParams final : public TValueKind<QuarnAV::CCompositorParams, CWipeParams>
{
public:
    using TValueKind::TValueKind;
    bool IsBlender(QuarnAV::BlendMode& mode) const override
    {
        mode = QuarnAV::BlendMode_Blend;
        return true;
    }
};

} // namespace ParamsTest

DECLARE_PERSIST_TYPENAME(ParamsTest::CBlurParams, "class ParamsTest::CBlurParams")
DECLARE_PERSIST_TYPENAME(ParamsTest::CGlowParams, "class ParamsTest::CGlowParams")
DECLARE_PERSIST_TYPENAME(ParamsTest::CColourParams, "class ParamsTest::CColourParams")
DECLARE_PERSIST_TYPENAME(ParamsTest::CWipeParams, "class ParamsTest::CWipeParams")

namespace ParamsTest {

// Registered once, by whichever test file includes this first.
inline const bool g_kindsRegistered = [] {
    QuarnAV::RegisterFactoryByTypeName<CBlurParams>();
    QuarnAV::RegisterFactoryByTypeName<CGlowParams>();
    QuarnAV::RegisterFactoryByTypeName<CColourParams>();
    QuarnAV::RegisterFactoryByTypeName<CWipeParams>();
    // The result only gives the variable an initialiser; the registrations are what matters.
    return true;
}();

} // namespace ParamsTest
