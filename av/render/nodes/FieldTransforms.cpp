/*
 * Converts vertical positions between a frame and one of its fields, and splits transforms so that
 * part of them can run ahead of a field kill, effects or params. Fields are indexed 0 and 1, with
 * 2 for the whole frame, and small helpers map these to field codes and interlacing types.
 * Transforms are rewritten in place, and += appends a step that runs after those already held,
 * which the residuals rely on.
 */
#include "render/nodes/FieldTransforms.h"

#include "render/effects/EffectNode.h"
#include "records/VideoParams.h"
#include "engine/geometry/VerticalSplit.h"
#include "engine/time/Rounding.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtPlanar.h>
#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <cmath>

namespace QuarnAV {

namespace {

// Scale-or-translate without vertical scale and with a whole-line vertical shift.
bool IsFieldConvertible(const Q2DLtPlanar& t, LONG& n)
{
    if (!t.IsScaleOrTranslate())
        return false;
    const Q2DMatrix3x3& m = t.Matrix();
    if (std::fabs(m(1, 1) - 1.0) > 1e-4)
        return false;
    // n is written even when the test below fails, so it counts only with a true result: a shift
    // of 3.00005 passes with n = 3, while 3.5 fails.
    n = RoundTiesUp32(m(1, 2));
    return std::fabs(m(1, 2) - n) <= 1e-4;
}

} // namespace

LONG OtherField(LONG field)
{
    return field == 0 ? 1 : field == 1 ? 0 : 2;
}

LONG FieldIndexOfCode(LONG code)
{
    return code == 3 ? 0 : code == 4 ? 1 : 2;
}

// Index 2 has no single-field code and gives -1, so the round trip with FieldIndexOfCode holds
// just for codes 3 and 4.
LONG CodeOfFieldIndex(LONG index)
{
    return index == 0 ? 3 : index == 1 ? 4 : -1;
}

LONG CodeOfInterlaceType(LONG type)
{
    switch (type) {
    case 0: return 2;
    case 1: return 0;
    case 2: return 1;
    default: return -1;
    }
}

bool InterlaceTypeOfCode(LONG code, LONG& type)
{
    switch (code) {
    case 0: type = 1; return true;
    case 1: type = 2; return true;
    case 2: type = 0; return true;
    default: return false;
    }
}

bool GetFieldTransform(LONG from, LONG to, Q2DLtPlanar& out)
{
    Q2DLtPlanar t;
    if (from == 3 && to == 2) {
        // The scale must come before the shift: y = 3 goes to 6 and then 5.5, while the other
        // order would give 5.
        t += Q2DLtScale(1, 2);
        t += Q2DLtTranslate(0, -0.5);
    } else if (from == 4 && to == 2) {
        t += Q2DLtScale(1, 2);
        t += Q2DLtTranslate(0, 0.5);
    } else if (from == 3 && to == 4) {
        t += Q2DLtTranslate(0, 0.5);
    } else if (from == 4 && to == 3) {
        t += Q2DLtTranslate(0, -0.5);
    } else {
        return false;
    }
    out = t;
    return true;
}

bool FieldToFrameTransform(Q2DLtPlanar& t)
{
    LONG n = 0;
    if (!IsFieldConvertible(t, n))
        return false;
    Q2DMatrix3x3 m = t.Matrix();
    // One field line is two frame lines apart from the next, so a shift of 3 field lines becomes 6
    // frame lines.
    m(1, 2) = 2 * m(1, 2);
    t.SetMatrix(m);
    return true;
}

bool FrameToFieldTransform(Q2DLtPlanar& t, LONG& field)
{
    if (field == 2)
        return true;
    LONG n = 0;
    if (!IsFieldConvertible(t, n))
        return false;
    // An odd shift moves lines into the opposite field. For field 0 and a shift of 3, the field
    // becomes 1 and the shift 1; a shift of -1 also swaps and stays -1, as n >> 1 rounds down.
    if (n & 1)
        field = OtherField(field);
    Q2DMatrix3x3 m = t.Matrix();
    m(1, 2) = double(n >> 1);
    t.SetMatrix(m);
    return true;
}

bool SnapToFieldParity(Q2DLtPlanar& t, LONG field)
{
    if (field == 2)
        return true;
    LONG n = 0;
    if (!IsFieldConvertible(t, n))
        return false;
    Q2DMatrix3x3 m = t.Matrix();
    // Clearing the low bit rounds down to an even shift, which keeps each line in its own field: 3
    // becomes 2, -1 becomes -2.
    m(1, 2) = double(n & ~1L);
    t.SetMatrix(m);
    return true;
}

void GetScaleFactors(const Q2DLtPlanar& t, double& sx, double& sy)
{
    const Q2DMatrix3x3& m = t.Matrix();
    Q2DLtGeneral general;
    general.SetM11(m(0, 0));
    general.SetM12(m(0, 1));
    general.SetM13(m(0, 2));
    general.SetM21(m(1, 0));
    general.SetM22(m(1, 1));
    general.SetM23(m(1, 2));
    Q2DLtGeneral remainder;
    Q2DLtScale scale;
    Q2DLtRotate rotation;
    Q2DLtTranslate translation;
    // Taking the scale from the decomposition keeps rotation out of the factors, which reading the
    // matrix diagonal would not.
    general.PolarDecompose(remainder, scale, rotation, translation);
    sx = scale.GetScaleX();
    sy = scale.GetScaleY();
}

void SplitFieldTransform(Q2DLtPlanar& t, LONG& field, Q2DLtPlanar& before)
{
    if (field == 2) {
        before = Q2DLtPlanar();
        return;
    }
    Q2DLtPlanar vertical;
    Q2DLtGeneral general;
    if (SplitVerticalTransform(t, vertical, general) && !general.IsIdentity()) {
        Q2DLtPlanar rest(general);
        before = vertical;
        Q2DMatrix3x3 m = rest.Matrix();
        // Unlike FrameToFieldTransform, this rounds any fractional shift to a whole line instead
        // of failing.
        const LONG n = LONG(std::lround(m(1, 2)));
        if (n & 1)
            field = OtherField(field);
        m(1, 2) = double(n >> 1);
        rest.SetMatrix(m);
        t = rest;
        return;
    }
    // Without a usable split the whole transform runs first, and t is left as identity.
    before = t;
    t = Q2DLtPlanar();
}

bool SplitTransformThroughEffects(Q2DLtPlanar& t, CEffectNode* effects, Q2DLtPlanar& residual)
{
    if (!effects || t.IsIdentity()) {
        residual = Q2DLtPlanar();
        return true;
    }
    Q2DLtPlanar passed;
    effects->SplitTransform(t, passed);
    if (passed.IsIdentity() || !passed.HasInverse())
        return false;
    // Inverse first, then t: running passed and then residual gives the original t again.
    residual = passed.GetInverse();
    residual += t;
    t = passed;
    return true;
}

bool SplitTransformThroughParams(Q2DLtPlanar& t, CVideoParams* params, Q2DLtPlanar& residual)
{
    if (!params || t.IsIdentity()) {
        residual = Q2DLtPlanar();
        return true;
    }
    Q2DLtPlanar taken;
    if (!params->DoTransform(t, taken) || taken.IsIdentity() || !taken.HasInverse())
        return false;
    residual = taken.GetInverse();
    residual += t;
    t = taken;
    return true;
}

bool EffectsAllowFields(CEffectNode* effects)
{
    if (!effects)
        return true;
    if (!effects->CanRunOnFields())
        return false;
    // Probes with a halved height. The residual is dropped, so it is enough that the effects let
    // some invertible, non-identity part through.
    Q2DLtPlanar half(Q2DLtScale(1, 0.5)), residual;
    return SplitTransformThroughEffects(half, effects, residual);
}

} // namespace QuarnAV
