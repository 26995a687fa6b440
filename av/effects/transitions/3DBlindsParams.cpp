/*
 * Turns the current progress into pairs of cards, one pair for each slat, and stores, blends and
 * compares the settings behind them. GetFragments finds a slat's angle from its place in the
 * starting order, then appends a front and a back card that turn together. The lighting belongs to
 * the base class, so TweenParams and operator== use its helpers for that part and handle their own
 * fields here.
 */
#include "effects/transitions/3DBlindsParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <climits>
#include <cmath>
#include <numbers>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::C3DBlindsParams, "class QuarnAV::Compositors::C3DBlindsParams")

namespace QuarnAV::Compositors {

void C3DBlindsParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    C3DRectParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_blindCount << m_spins;
    else
        ar >> m_blindCount >> m_spins;
    // The stagger sits between the spins and the direction in both branches. This order is the
    // stored layout, so changing it would misread sets already saved.
    SerializeDouble(ar, m_stagger);
    if (ar.IsStoring())
        ar << m_direction;
    else
        ar >> m_direction;
}

CParams* C3DBlindsParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const C3DBlindsParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new C3DBlindsParams;
    TweenLighting(*result, *to, t);
    // A direction has no in-between value, so it switches at half way; t = 0.5 already takes the
    // other set's.
    result->m_direction = t < 0.5 ? m_direction : to->m_direction;
    // The limits only keep the result within an int. A count that gives no usable slats is turned
    // away later, in GetFragments.
    result->m_blindCount = Effects::TweenClampedInt(m_blindCount, to->m_blindCount, t, INT_MIN, INT_MAX);
    result->m_spins = Effects::TweenClampedInt(m_spins, to->m_spins, t, INT_MIN, INT_MAX);
    result->m_stagger = Effects::TweenReal(m_stagger, to->m_stagger, t, -1e100, 1e100);
    return result;
}

bool C3DBlindsParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const C3DBlindsParams*>(&other);
    return same && SameLighting(*same) && m_blindCount == same->m_blindCount && m_direction == same->m_direction &&
           m_spins == same->m_spins && Effects::NearlyEqual(m_stagger, same->m_stagger);
}

void C3DBlindsParams::GetFragments(C3DRectFragmentList& fragments, double& distance, Quarn3D::Vector& light) const
{
    constexpr double pi = std::numbers::pi;
    const bool vertical = m_direction == 2 || m_direction == 3;
    distance = 4.0;
    light = vertical ? Quarn3D::Vector(2.0f, 0.5f, 0.5f) : Quarn3D::Vector(0.5f, 2.0f, 0.5f);
    const LONG n = m_blindCount;
    if (n <= 0 || n > s_maxBlinds)
        return;

    const double t = GetProgress();
    const CRect frame = GetScaledProjectRect();
    const double w = frame.Width(), h = frame.Height(), a = w / h;
    // An odd number of half turns always ends with the back showing: 0 spins give pi, 1 spin gives
    // 3 pi.
    double turn = (2.0 * m_spins + 1) * pi;
    if (m_direction == 0 || m_direction == 2)
        turn = -turn;
    // The whole run measured in slat turning times; dividing by it fits the last slat's finish to
    // t = 1. With 5 slats and a stagger of 0.5 the span is 3, so slat q = 2 turns from t = 1/3 to
    // t = 2/3 and is half done at t = 0.5.
    const double span = (n - 1) * m_stagger + 1;
    // The angle of the slat that starts q-th.
    const auto angle = [&](LONG q) {
        const double start = q * m_stagger / span, end = (q * m_stagger + 1) / span;
        const double local = t < start ? 0 : t > end ? 1 : (t - start) * span;
        return std::fmod(local * turn, 2 * pi);
    };
    // Slat edges fall on whole pixels.
    const auto edge = [&](LONG i, double pixels) { return Effects::RoundHalfUp(i * pixels / n) * 2 / h; };

    // Each slat starts at the edge where the one before ended, so rounding leaves no gap or
    // overlap. With 3 horizontal slats in a frame 100 pixels high, the first edge is pixel 33,
    // which is 33 * 2 / 100 - 1 = -0.34.
    double previous = vertical ? -a : -1;
    for (LONG i = 0; i < n; ++i) {
        C3DRectFragment front;
        front.fromA = true;
        if (vertical) {
            const double next = edge(i + 1, w) - a;
            front.left = previous, front.right = next, front.bottom = -1, front.top = 1;
            // The slat's index becomes its starting order. With 4 slats and direction 3 the
            // rightmost, i = 3, gets order 0 and starts first.
            const double c = (previous + next) / 2, phi = angle(m_direction == 3 ? n - i - 1 : i);
            C3DRectFragment back = front;
            back.fromA = false;
            front.matrix.MakeTranslation(c, 0, 0);
            front.matrix.RotateY(phi);
            front.matrix.Translate(-c, 0, 0);
            back.matrix.MakeTranslation(c, 0, 0);
            // The back card is half a turn ahead of the front, so when phi reaches pi it has made
            // a full turn and shows its picture unmirrored.
            back.matrix.RotateY(pi + phi);
            back.matrix.Translate(-c, 0, 0);
            fragments.push_back(front);
            fragments.push_back(back);
            previous = next;
        } else {
            const double next = edge(i + 1, h) - 1;
            front.left = -a, front.right = a, front.bottom = previous, front.top = next;
            // Slats are built from the bottom up, so direction 1 uses the index as it is and
            // direction 0 reverses it to start at the top.
            const double c = (previous + next) / 2, phi = angle(m_direction == 1 ? i : n - i - 1);
            C3DRectFragment back = front;
            back.fromA = false;
            front.matrix.MakeTranslation(0, c, 0);
            front.matrix.RotateX(phi);
            front.matrix.Translate(0, -c, 0);
            back.matrix.MakeTranslation(0, c, 0);
            back.matrix.RotateX(pi + phi);
            back.matrix.Translate(0, -c, 0);
            fragments.push_back(front);
            fragments.push_back(back);
            previous = next;
        }
    }
}

namespace {

// Registers the factory under both the type name and the short name while static objects are being
// constructed.
struct C3DBlindsRegistration
{
    C3DBlindsRegistration()
    {
        RegisterFactoryByTypeName<C3DBlindsParams>();
        RegisterFactory<C3DBlindsParams>("C3DBlindsParams");
    }
};

const C3DBlindsRegistration registration3DBlinds;

} // namespace

} // namespace QuarnAV::Compositors
