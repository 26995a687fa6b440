/*
 * Turns a gradient into a table of colours by luminance, leaving the sampling to the raster
 * library's class of the same name. The gradient is held through a shared pointer that may be
 * null, so tweening and equality each deal with null themselves. Changing a gradient means putting
 * a new object in the pointer, never editing the held one, because copies may share it.
 */
#include "effects/adjustments/GradientMapParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <Raster/GradientMapParams.h>

#include <afx.h>

#include <utility>

namespace QuarnAV::Effects {

namespace {

constexpr DWORD s_black = 0xff000000u;
constexpr DWORD s_white = 0xffffffffu;

} // namespace

CGradientMapParams::CGradientMapParams() : m_gradient(new Kernel::CGradientSolid(s_black, s_white)) {}

void CGradientMapParams::SetGradient(const Kernel::CGradient* gradient)
{
    // Only this object's pointer moves to the clone; copies made earlier keep the gradient they
    // had.
    m_gradient = gradient ? gradient->Clone() : nullptr;
}

void CGradientMapParams::MakeLumTable(DWORD* table) const
{
    // The table of the pictures' gradient-map adjustment, which is the one
    // mapping from a gradient to colours by luminance.
    ::CGradientMapParams map;
    map.SetGradientFrom(m_gradient.Get());
    map.MakeTable(table);
}

CEffectParams* CGradientMapParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CGradientMapParams*>(other);
    if (!to)
        return CLumTableParams::TweenParams(t, other);
    // Takes just the colours at positions 0 and 1, so stops in between play no part in a tween. A
    // null gradient counts as black to white.
    const auto ends = [](const Kernel::CGradient* g) {
        return g ? std::pair(g->GetQuadValueDword(0.0), g->GetQuadValueDword(1.0)) : std::pair(s_black, s_white);
    };
    const auto [fromStart, fromEnd] = ends(m_gradient.Get());
    const auto [toStart, toEnd] = ends(to->m_gradient.Get());
    auto* result = new CGradientMapParams;
    const Kernel::CGradientSolid tweened(TweenColour(fromStart, toStart, t), TweenColour(fromEnd, toEnd, t));
    // The tweened gradient is a local, which is fine because SetGradient keeps a clone of it.
    result->SetGradient(&tweened);
    return result;
}

bool CGradientMapParams::operator==(const CGradientMapParams& other) const
{
    // The same shared object, or null on both sides, is equal without looking at colours. Past
    // this test at most one side is null, and that makes the two unequal.
    if (m_gradient.Get() == other.m_gradient.Get())
        return true;
    if (!m_gradient || !other.m_gradient)
        return false;
    return *m_gradient == *other.m_gradient;
}

bool CGradientMapParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CGradientMapParams*>(&other);
    return same && *this == *same;
}

void CGradientMapParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_gradient.Get());
        return;
    }
    // The storing branch writes one whole object rather than fields, so loading must read an
    // object back before it replaces the gradient held so far.
    Kernel::CGradient* loaded = nullptr;
    Kernel::operator>>(ar, loaded);
    m_gradient = loaded;
}

} // namespace QuarnAV::Effects
