// Parameter sets and their envelopes: the shaping function, the video base, crop
// and motion sets, and keyed sets that are copied, tweened, compared and archived.
#include "ParamsTestKinds.h"
#include "RecordsTestUtil.h"

#include "records/CropParams.h"
#include "engine/formats/DIBFormat.h"
#include "records/EvaluateFunction.h"
#include "records/MotionParams.h"
#include "records/ParamsEnvelope.h"

#include <Q2DDblPoint.h>
#include <Q2DLtScale.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace QuarnAV;
using namespace RecordsTest;
using ParamsTest::CBlurParams;
using ParamsTest::CGlowParams;

namespace {

using CEffectEnvelope = CParamsEnvelope<CEffectParams, CEffectOp>;
using CClipEnvelope = CParamsEnvelope<CParams, CParamsTarget>;

// Takes a reference on a fresh result, so it is released when the holder goes. Used inside an
// expression, it keeps the object alive until that whole expression is done.
template <class P>
Kernel::CPtr<P> Held(P* p)
{
    return Kernel::CPtr<P>(p);
}

// Consumes its argument: the holder drops a fresh result's only reference on return, so the caller
// must not use the pointer again. Null and sets of other kinds give -1.0, which is why no test
// uses -1.0 as a blur value.
double BlurOf(CEffectParams* p)
{
    Kernel::CPtr<CEffectParams> held(p);
    auto* blur = dynamic_cast<CBlurParams*>(p);
    return blur ? blur->m_value : -1.0;
}

template <class T>
Bytes StoreObject(const T& object)
{
    // Serialize serves both storing and loading and so is not const; the cast lets const objects
    // be stored.
    return TestSupport::StoreArchive([&](CArchive& ar) { const_cast<T&>(object).Serialize(ar); });
}

} // namespace

TEST(Params, ShapingFunctionAtItsStatedPoints)
{
    struct Case {
        LONG kind;
        double x, y;
    };
    // The values can be checked by hand: kind 5 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, kind 6
    // gives 1 - 0.75 * 0.75 = 0.4375. Kind 3 at 2.0 gives 4.0, so the input is not cut to the
    // range 0 to 1. Kinds 9 and -1 return x as it came.
    const Case cases[] = { { 5, 0.25, 0.15625 }, { 6, 0.25, 0.4375 }, { 4, 0.5, 0.75 }, { 0, 0.0, 1.0 },
                           { 1, 1.0, 0.0 },      { 9, 0.3, 0.3 },      { 3, 2.0, 4.0 },  { -1, 0.7, 0.7 } };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EvaluateFunction(KeyInterpolation(c.kind), c.x), c.y) << c.kind << " at " << c.x;
}

TEST(Params, VideoSetsTakeTheirPictureSizeAndScale)
{
    Kernel::CPtr<CBlurParams> blur(new CBlurParams(4.0));
    CDIBFormat pal(CSize(720, 576));
    pal.SetPixelAspectRatio(1.0926);
    blur->SetDIBFormat(pal);
    // The width takes in the pixel aspect ratio: 720 * 1.0926 = 786.672, rounded to 787. The
    // height stays as stored.
    EXPECT_EQ(blur->GetProjectWidth(), 787);
    EXPECT_EQ(blur->GetProjectHeight(), 576);

    // Only a uniform scale is taken: the factor nearer 1 wins the tie-break.
    double sx = 2.0, sy = 0.5;
    // Both arguments are read and written: they go in as 2.0 and 0.5 and come back as the one
    // factor that was applied, here 0.5, which takes the blur value from 4.0 to 2.0.
    EXPECT_TRUE(blur->DoScale(sx, sy));
    EXPECT_EQ(sx, 0.5);
    EXPECT_EQ(sy, 0.5);
    EXPECT_EQ(blur->m_value, 2.0);

    // A transform's axis scale is taken over and accepted.
    Q2DLtPlanar taken;
    EXPECT_TRUE(blur->DoTransform(Q2DLtPlanar(Q2DLtScale(3.0, 3.0)), taken));
    EXPECT_DOUBLE_EQ(taken.GetM11(), 3.0);
    // The earlier factor of 0.5 does not show here; the rectangle is the project size times the
    // scale just taken, 2361 by 1728.
    EXPECT_EQ(blur->GetScaledProjectRect(), CRect(0, 0, 787 * 3, 576 * 3));

    // Transitions keep their size.
    Kernel::CPtr<ParamsTest::CWipeParams> wipe(new ParamsTest::CWipeParams(1.0));
    double wx = 2.0, wy = 2.0;
    EXPECT_FALSE(wipe->DoScale(wx, wy));
    EXPECT_TRUE(wipe->IsUsingProgress());
    EXPECT_TRUE(static_cast<const CCompositorParams&>(*wipe).IsBlender());
    EXPECT_FALSE(wipe->UsesVerticalCoherence());
}

TEST(Params, VideoSetSchemasReadTheirOwnFields)
{
    // A source set writes its own schema, then the video part.
    Kernel::CPtr<ParamsTest::CColourParams> colour(new ParamsTest::CColourParams(1.5));
    // Differs from the -1.0 that a set holds when its progress was never given, so a lost field
    // would be noticed.
    colour->SetProgress(0.25);
    const std::string setPart = I32(10) + I32(1);
    const std::string source = I32(10) + I32(12);
    // The integer after the source part is the one the cases below vary. With 12, the progress
    // stands between the set part and the set's own value.
    const std::string today = source + I32(12) + setPart + F64(0.25) + F64(1.5);
    EXPECT_EQ(Hex(StoreObject(*colour)), today);

    struct Case {
        const char* what;
        std::string hex;
        int cause;
        double progress;
    };
    // A complete old base format. If the load skipped too little or too much of it, the 1.5 that
    // follows would be read from the wrong place.
    const std::string format320 = I32(10) + "01" + I32(320) + I32(240) + F64(1.0) + "01";
    const Case cases[] = {
        { "schema 12 keeps its progress", today, -1, 0.25 },
        { "schema 10 skips an old base format", source + I32(10) + setPart + format320 + F64(1.5), -1, -1.0 },
        { "schema 11 holds nothing more", source + I32(11) + setPart + F64(1.5), -1, -1.0 },
        { "schema 13 is newer", source + I32(13) + setPart + F64(0.25) + F64(1.5), CArchiveException::badSchema, -1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set for each case, so that an expected progress of -1.0 cannot be hidden by a
        // value left from the case before.
        Kernel::CPtr<ParamsTest::CColourParams> back(new ParamsTest::CColourParams);
        EXPECT_EQ(TestSupport::LoadCause(FromHex(c.hex), [&](CArchive& ar) { back->Serialize(ar); }), c.cause);
        // A cause of -1 means that the load went through. After a refused load the fields are not
        // compared.
        if (c.cause < 0) {
            EXPECT_EQ(back->GetProgress(), c.progress);
            EXPECT_EQ(back->m_value, 1.5);
        }
    }
}

TEST(Params, CropSetsFitAndTween)
{
    Kernel::CPtr<CCropParams> a(new CCropParams), b(new CCropParams);
    // The rectangle takes left, right, top, bottom, unlike CRect with its left, top, right,
    // bottom. This one spans 0.1 to 0.9 across and 0.2 to 0.8 down.
    a->SetSrcRect(Q2DDblRect(0.1, 0.9, 0.2, 0.8));
    a->SetSizeMode(SizeMode(1));
    b->SetSizeMode(CCropParams::kExplicitRects);
    b->SetSrcRect(Q2DDblRect(0.3, 0.7, 0.0, 1.0));
    b->SetExpand(false);
    // Mode 2 uses the whole frame whatever is stored.
    a->SetSizeMode(SizeMode_Fit);
    EXPECT_EQ(a->GetEffectiveSrcRect(), Q2DDblRect(0, 1, 0, 1));
    EXPECT_EQ(b->GetEffectiveSrcRect(), Q2DDblRect(0.3, 0.7, 0.0, 1.0));
    // Back to mode 1 before tweening, so that the size modes of the two sets differ and the switch
    // between them can be seen.
    a->SetSizeMode(SizeMode(1));

    // Rectangles are blended, and the left edge goes from 0.1 and 0.3 to 0.2. The size mode and
    // the expand flag cannot be blended: from 0.5 on they come from the second set, and at 0.4999
    // still from the first.
    auto mixed = Held(ParamsOfKind<CCropParams>(a->TweenParams(0.5, b)));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->GetSizeMode(), CCropParams::kExplicitRects);
    EXPECT_FALSE(mixed->IsExpand());
    EXPECT_DOUBLE_EQ(mixed->GetSrcRect().left, 0.2);
    auto early = Held(ParamsOfKind<CCropParams>(a->TweenParams(0.4999, b)));
    EXPECT_EQ(early->GetSizeMode(), SizeMode(1));
    EXPECT_TRUE(early->IsExpand());

    // Values that are not numbers, or beyond reach, are kept in bounds.
    b->SetDstRect(Q2DDblRect(NAN, 1e300, 0, 1));
    auto wild = Held(ParamsOfKind<CCropParams>(a->TweenParams(0.5, b)));
    // Halfway from 1 to 1e300 is 5e299, still past the bound of 1e100. An edge that is not a
    // number ends at the same bound.
    EXPECT_EQ(wild->GetDstRect().left, 1e100);
    EXPECT_EQ(wild->GetDstRect().right, 1e100);

    // The temporary holder lives until the call has returned, so the raw pointer is valid
    // throughout. Sets of different kinds give null.
    EXPECT_EQ(a->TweenParams(0.5, Held(new CMotionParams).Get()), nullptr);
    EXPECT_FALSE(*a == *b);
    EXPECT_TRUE(*a == *Held(a->Clone()));
}

TEST(Params, CropSetArchivesDestinationFirst)
{
    Kernel::CPtr<CCropParams> crop(new CCropParams);
    crop->SetSrcRect(Q2DDblRect(0.25, 0.75, 0.0, 0.5));
    crop->SetSizeMode(SizeMode_Crop);
    // The destination and the expand flag were never set, so their defaults, the full frame and
    // true, appear in the bytes.
    const std::string hex = I32(10) + I32(10) + I32(1)              // crop schema, set part
                            + F64(0) + F64(1) + F64(0) + F64(1)       // destination: left, right, top, bottom
                            + F64(0.25) + F64(0.75) + F64(0) + F64(0.5) // source
                            + "01"                                    // expand
                            + I32(3);                                 // size mode
    EXPECT_EQ(Hex(StoreObject(*crop)), hex);
    Kernel::CPtr<CCropParams> back(new CCropParams);
    TestSupport::LoadArchive(FromHex(hex), [&](CArchive& ar) { back->Serialize(ar); });
    EXPECT_TRUE(*back == *crop);
}

TEST(Params, MotionAccessorsTouchOneFieldEach)
{
    Kernel::CPtr<CMotionParams> m(new CMotionParams);
    m->SetPosX(12.5);
    EXPECT_EQ(m->GetPosX(), 12.5);
    EXPECT_EQ(m->GetPosY(), 0.0);
    // The centre starts at 0.5, a fraction of the picture, while positions start at 0. Setting one
    // coordinate must leave the other three alone.
    EXPECT_EQ(m->GetCentreX(), 0.5);
    EXPECT_EQ(m->GetCentreY(), 0.5);
    m->SetRotation(0.75);
    EXPECT_EQ(m->GetRotation(), 0.75);

    // The two small terms in the bottom row are perspective; they must survive being stored, which
    // an affine-only copy would not manage.
    Q2DMatrix3x3 perspective(1, 0, 0, 0, 1, 0, 0.001, 0.002, 1);
    m->SetP(Q2DLtPlanar(perspective));
    EXPECT_EQ(m->GetP().Matrix()(2, 0), 0.001);
    EXPECT_EQ(m->GetP().Matrix()(2, 1), 0.002);
    m->SetS(Q2DLtGeneral(2, 0.5, 0, 0, 3, 0));
    EXPECT_EQ(m->GetS().GetM12(), 0.5);
    EXPECT_EQ(m->CreateTarget(), nullptr);

    Kernel::CPtr<CMotionParams> close(m->Clone());
    // Equality allows small differences: 1e-7 in the rotation still counts as equal, while 1e-5 in
    // a position does not. Tests that need exact agreement compare archived bytes instead.
    close->SetRotation(0.75 + 1e-7);
    EXPECT_TRUE(*m == *close);
    EXPECT_FALSE(*m != *close);
    close->SetPosY(1e-5);
    EXPECT_TRUE(*m != *close);
    // Compared through the base class, sets of different kinds are simply unequal.
    EXPECT_FALSE(static_cast<const CParams&>(*m) == static_cast<const CParams&>(*Held(new CCropParams)));
}

TEST(Params, MotionComposesAboutTheCentre)
{
    Kernel::CPtr<CMotionParams> m(new CMotionParams);
    m->SetS(Q2DLtGeneral(2, 0, 0, 0, 2, 0));
    Q2DLtPlanar composed;
    m->GetComposed(composed, CDIBFormat(CSize(720, 576)));
    // The centre fractions become pixels: 0.5 * 720 = 360 and 0.5 * 576 = 288. Zooming by 2 about
    // that point leaves it in place and sends the corner to 360 + 2 * (0 - 360) = -360 and 288 + 2
    // * (0 - 288) = -288.
    Q2DDblPoint centre(360, 288), corner(0, 0);
    composed.ApplyTo(centre);
    composed.ApplyTo(corner);
    EXPECT_DOUBLE_EQ(centre.x, 360);
    EXPECT_DOUBLE_EQ(centre.y, 288);
    EXPECT_DOUBLE_EQ(corner.x, -360);
    EXPECT_DOUBLE_EQ(corner.y, -288);
}

TEST(Params, MotionSetComposedUndoesGetComposed)
{
    const CDIBFormat format(CSize(720, 576));
    Kernel::CPtr<CMotionParams> m(new CMotionParams);
    m->SetS(Q2DLtGeneral(2, 0, 0, 0, 2, 0));
    Q2DLtPlanar composed;
    m->GetComposed(composed, format);
    Kernel::CPtr<CMotionParams> back(new CMotionParams);
    // A wrong angle put in beforehand, to show that SetComposed replaces the rotation and does not
    // add to it.
    back->SetRotation(1.0);
    // The point is the centre in pixels and is turned back into fractions of the format. The last
    // argument is the reference angle.
    back->SetComposed(composed, Q2DDblPoint(360, 288), format, 1e10);
    EXPECT_NEAR(back->GetCentreX(), 0.5, 1e-9);
    EXPECT_NEAR(back->GetCentreY(), 0.5, 1e-9);
    EXPECT_NEAR(back->GetPosX(), 0.0, 1e-9);
    EXPECT_NEAR(back->GetPosY(), 0.0, 1e-9);
    EXPECT_NEAR(back->GetRotation(), 0.0, 1e-9);
    EXPECT_TRUE(*back == *m);

    // A turned, moved and unevenly zoomed clip about an off-centre point comes
    // back as the same motion.
    Kernel::CPtr<CMotionParams> moved(new CMotionParams);
    moved->SetS(Q2DLtGeneral(1.5, 0, 0, 0, 0.75, 0));
    moved->SetRotation(0.5);
    moved->SetPosX(0.125);
    moved->SetPosY(-0.25);
    moved->SetCentreX(0.25);
    moved->SetCentreY(0.75);
    moved->GetComposed(composed, format);
    // The centre is passed as 180 by 432 pixels. A matrix alone does not tell which point the
    // motion turns about, so the same centre must be given to get the same position back.
    back->SetComposed(composed, Q2DDblPoint(0.25 * 720, 0.75 * 576), format, 0.0);
    EXPECT_TRUE(*back == *moved);
    // Composing once more checks the matrix itself, term by term, beside the field comparison
    // above.
    Q2DLtPlanar again;
    back->GetComposed(again, format);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(again.Matrix()(r, c), composed.Matrix()(r, c), 1e-9);
}

TEST(Params, MotionSetComposedKeepsTheAngleNearTheReference)
{
    const CDIBFormat format(CSize(720, 576));
    Kernel::CPtr<CMotionParams> m(new CMotionParams);
    m->SetRotation(-3.0);
    Q2DLtPlanar composed;
    m->GetComposed(composed, format);
    struct Case {
        double reference;
        double angle;
    } cases[] = { { 3.0, -3.0 + 2 * M_PI }, { 1e10, -3.0 }, { -3.5, -3.0 }, { 9.0, -3.0 + 4 * M_PI } };
    for (const Case& c : cases) {
        Kernel::CPtr<CMotionParams> back(new CMotionParams);
        back->SetComposed(composed, Q2DDblPoint(360, 288), format, c.reference);
        EXPECT_NEAR(back->GetRotation(), c.angle, 1e-9) << c.reference;
    }
}

TEST(Params, MotionTweensZoomThroughReciprocals)
{
    auto zoom = [](double a, double b) {
        Kernel::CPtr<CMotionParams> from(new CMotionParams), to(new CMotionParams);
        from->SetS(Q2DLtGeneral(a, 0, 0, 0, a, 0));
        to->SetS(Q2DLtGeneral(b, 0, 0, 0, b, 0));
        to->SetPosX(1.0);
        auto mid = Held(ParamsOfKind<CMotionParams>(from->TweenParams(0.5, to)));
        EXPECT_EQ(mid->GetPosX(), 0.5);
        return mid->GetS().GetM11();
    };
    // A plain average would give 1.25. The expected 1.0 fits a scale on which a zoom z below 1
    // counts as 2 - 1 / z: 0.5 becomes 0, 2.0 stays 2, and the middle is 1. From 2.0 to 4.0 the
    // plain average 3.0 holds, as it does from 0.0, which has no reciprocal.
    EXPECT_DOUBLE_EQ(zoom(0.5, 2.0), 1.0);
    EXPECT_DOUBLE_EQ(zoom(2.0, 4.0), 3.0);
    EXPECT_DOUBLE_EQ(zoom(0.0, 1.0), 0.5);
}

TEST(Params, MotionArchivesAndReadsOlderSchemas)
{
    Kernel::CPtr<CMotionParams> m(new CMotionParams);
    m->SetPosX(0.25);
    m->SetCentreY(0.125);
    m->SetRotation(1.0);
    const Bytes bytes = StoreObject(*m);
    Kernel::CPtr<CMotionParams> back(new CMotionParams);
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { back->Serialize(ar); });
    EXPECT_TRUE(*back == *m);
    // Equality would let tiny differences through, so the stored bytes are compared as well.
    EXPECT_EQ(Hex(StoreObject(*back)), Hex(bytes));

    // Schema 10: no centre, an old scale after the position, old rotation and
    // scale after the rotation, then two doubles.
    const std::string translate = I32(1) + F64(0.25) + F64(0.0);
    const std::string rotate = I32(1) + F64(1.0);
    const std::string scale = I32(1) + F64(1.0) + F64(1.0);
    const std::string schema10 = I32(10) + I32(10) + I32(1) + translate + scale + rotate + rotate + scale + F64(0) + F64(0);
    Kernel::CPtr<CMotionParams> old(new CMotionParams);
    // Schema 10 carries no centre, so the value already in the set must still be there after the
    // load.
    old->SetCentreX(0.9);
    TestSupport::LoadArchive(FromHex(schema10), [&](CArchive& ar) { old->Serialize(ar); });
    EXPECT_EQ(old->GetPosX(), 0.25);
    EXPECT_EQ(old->GetCentreX(), 0.9);
    EXPECT_EQ(old->GetRotation(), 1.0);
    // Nothing follows the schema number, so the bad schema cause also shows that the number is
    // checked before more is read.
    EXPECT_EQ(TestSupport::LoadCause(FromHex(I32(14)), [&](CArchive& ar) { old->Serialize(ar); }),
              CArchiveException::badSchema);
}

TEST(ParamsEnvelope, EvaluationCopiesAndTweensTheKeysSets)
{
    Kernel::CPtr<CEffectParams> a(new CBlurParams(2.0)), b(new CBlurParams(4.0));
    CEffectEnvelope e;
    e.AddKey(CTPos(0), a, KeyInterpolation_Linear);
    e.AddKey(CTPos(100), b);
    Kernel::CPtr<CEffectParams> at0(e.Evaluate(CTPos(0)));
    // Even exactly on a key the result is a copy with a single reference, owned by the caller;
    // changing it cannot reach the key.
    EXPECT_NE(at0.Get(), a.Get());
    EXPECT_TRUE(*at0 == *a);
    EXPECT_EQ(at0->GetRefCount(), 1);
    // Halfway between 2.0 and 4.0. Past the last key and before the first, the nearest key's set
    // is given.
    EXPECT_EQ(BlurOf(e.Evaluate(CTPos(50))), 3.0);
    EXPECT_EQ(BlurOf(e.Evaluate(CTPos(200))), 4.0);
    EXPECT_EQ(BlurOf(e.Evaluate(CTPos(-10))), 2.0);
    // The keys are untouched by what the results go through.
    EXPECT_EQ(a->GetRefCount(), 2);
}

TEST(ParamsEnvelope, BaseSetStandsWhereNoKeyReaches)
{
    CBlurParams base(7.0);
    CEffectEnvelope e(&base);
    // The envelope keeps its own copy of the base. It could not hold this one by reference count,
    // as it lives on the stack.
    EXPECT_NE(e.GetBaseParams(), &base);
    EXPECT_EQ(BlurOf(e.Evaluate(CTPos(5))), 7.0);
    EXPECT_EQ(BlurOf(e.GetDefaultValue()), 7.0);
    CEffectParams* value = nullptr;
    // The value handed back is a new copy that the caller must release, which BlurOf does on the
    // next line.
    EXPECT_TRUE(e.IsConstant(CTRange(CTPos(0), CTPos(10)), value));
    EXPECT_EQ(BlurOf(value), 7.0);
    // No base: nothing.
    CEffectEnvelope bare;
    EXPECT_EQ(bare.Evaluate(CTPos(5)), nullptr);
    // An empty envelope made from this one does not take over the base set.
    std::unique_ptr<CEffectEnvelope> empty(e.CreateEmpty());
    EXPECT_EQ(empty->GetBaseParams(), nullptr);
}

TEST(ParamsEnvelope, SetsOfKindsThatDoNotTweenGiveNothingBetweenKeys)
{
    CEffectEnvelope e;
    e.AddKey(CTPos(0), Held<CEffectParams>(new CBlurParams(1.0)));
    e.AddKey(CTPos(100), Held<CEffectParams>(new CGlowParams(1.0)));
    // Halfway would need a blend of blur and glow, which gives null; on a key itself no blend is
    // needed, so the set comes back.
    EXPECT_EQ(e.Evaluate(CTPos(50)), nullptr);
    EXPECT_EQ(BlurOf(e.Evaluate(CTPos(0))), 1.0);
}

TEST(ParamsEnvelope, ConstancyAndEqualityCompareSetsAsObjects)
{
    Kernel::CPtr<CEffectParams> a(new CBlurParams(1.0)), twin(new CBlurParams(1.0));
    CEffectEnvelope separate, same;
    separate.AddKey(CTPos(0), a);
    separate.AddKey(CTPos(100), twin);
    same.AddKey(CTPos(0), a);
    same.AddKey(CTPos(100), a);
    CEffectParams* value = nullptr;
    // The two sets hold equal values but are separate objects, and constancy goes by the object.
    // With one set under both keys it holds, and the value is again a copy.
    EXPECT_FALSE(separate.IsConstant(CTRange(CTPos(0), CTPos(100)), value));
    EXPECT_TRUE(same.IsConstant(CTRange(CTPos(0), CTPos(100)), value));
    EXPECT_NE(value, a.Get());
    EXPECT_EQ(BlurOf(value), 1.0);

    std::unique_ptr<CEffectEnvelope> clone(same.Clone());
    // Each key of the clone gets its own copy, so even one set shared by two keys becomes two
    // objects. That makes a clone unequal to its source as soon as keys hold sets.
    EXPECT_FALSE(same.IsEqual(*clone));
    EXPECT_NE(clone->GetKey(0).GetValue().Get(), a.Get());
    EXPECT_NE(clone->GetKey(0).GetValue().Get(), clone->GetKey(1).GetValue().Get());
    EXPECT_EQ(BlurOf(clone->Evaluate(CTPos(50))), 1.0);
    CEffectEnvelope none;
    std::unique_ptr<CEffectEnvelope> noneClone(none.Clone());
    EXPECT_TRUE(none.IsEqual(*noneClone));
}

TEST(ParamsEnvelope, ExtractCopiesTheSetsOfTheReachingKeys)
{
    CBlurParams base(9.0);
    CEffectEnvelope e(&base);
    Kernel::CPtr<CEffectParams> a(new CBlurParams(1.0)), b(new CBlurParams(2.0)), c(new CBlurParams(3.0));
    e.AddKey(CTPos(0), a);
    e.AddKey(CTPos(100), b);
    e.AddKey(CTPos(200), c);
    std::unique_ptr<CEnvelope<CEffectParams*>> part(e.Extract(CTimeXForm(), CTRange(CTPos(120), CTPos(150))));
    auto* keys = dynamic_cast<CEffectEnvelope*>(part.get());
    ASSERT_NE(keys, nullptr);
    // The range 120 to 150 lies between the keys at 100 and 200, so both are kept to shape it, and
    // the key at 0 is dropped.
    ASSERT_EQ(keys->GetKeyCount(), 2);
    EXPECT_NE(keys->GetKey(0).GetValue().Get(), b.Get());
    // The extracted key is the sole holder of its copy. The base set is not carried over.
    EXPECT_EQ(keys->GetKey(0).GetValue()->GetRefCount(), 1);
    EXPECT_EQ(keys->GetBaseParams(), nullptr);
}

TEST(ParamsEnvelope, SharedSetsArchiveOnceAndLoadShared)
{
    CBlurParams baseSet(5.0);
    CEffectEnvelope e(&baseSet);
    Kernel::CPtr<CEffectParams> a(new CBlurParams(1.0));
    e.AddKey(CTPos(0), a);
    e.AddKey(CTPos(100), a, KeyInterpolation_Hold);
    // schemas (own, effect part, video part), set part, progress
    const std::string blurBody = I32(10) + I32(11) + I32(12) + I32(10) + I32(1) + F64(-1.0);
    // Two set bodies are written in all, the base with 5.0 and the shared one with 1.0; the second
    // key refers back to the shared one. The reference numbers depend on the order of writing, so
    // the base set must come first.
    const std::string hex = I32(10)                                                     // envelope schema
        + NewRef("class ParamsTest::CBlurParams", 1) + blurBody + F64(5.0)              // base set
        + I32(10) + I32(2)                                                              // tween schema, key count
        + I32(2) + I32(1) + Ticks(0) + NewRef("class ParamsTest::CBlurParams", 2) + blurBody + F64(1.0) + I32(2)
        + F64(0) + "00"
        + I32(2) + I32(1) + Ticks(100) + "0080" + I32(2) + I32(1) + F64(0) + "00";     // the same set by number
    const Bytes bytes = StoreObject(e);
    EXPECT_EQ(Hex(bytes), hex);

    CEffectEnvelope back;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetKeyCount(), 2);
    // Sharing survives the trip: one object under both keys, with one reference for each.
    EXPECT_EQ(back.GetKey(0).GetValue().Get(), back.GetKey(1).GetValue().Get());
    EXPECT_EQ(back.GetKey(0).GetValue()->GetRefCount(), 2);
    EXPECT_EQ(BlurOf(back.Evaluate(CTPos(1000))), 1.0);
    EXPECT_EQ(BlurOf(back.GetDefaultValue()), 5.0);
    EXPECT_EQ(Hex(StoreObject(back)), hex);
}

TEST(ParamsEnvelope, MissingSetsInAFileGiveNothingRatherThanACrash)
{
    // Keys whose sets are null references, and no base set.
    const std::string key0 = I32(2) + I32(1) + Ticks(0) + NullRef() + I32(2) + F64(0) + "00";
    const std::string key1 = I32(2) + I32(1) + Ticks(100) + NullRef() + I32(2) + F64(0) + "00";
    CEffectEnvelope e;
    TestSupport::LoadArchive(FromHex(I32(10) + NullRef() + I32(10) + I32(2) + key0 + key1), [&](CArchive& ar) { e.Serialize(ar); });
    EXPECT_EQ(e.Evaluate(CTPos(0)), nullptr);
    EXPECT_EQ(e.Evaluate(CTPos(50)), nullptr);
    CEffectParams* value = nullptr;
    // Two null sets count as the same object, so the envelope is constant and its value is null.
    // Callers must therefore check the value even when the answer is true.
    EXPECT_TRUE(e.IsConstant(CTRange(CTPos(0), CTPos(100)), value));
    EXPECT_EQ(value, nullptr);
    std::unique_ptr<CEffectEnvelope> clone(e.Clone());
    EXPECT_EQ(clone->Evaluate(CTPos(0)), nullptr);
}

TEST(ParamsEnvelope, DamagedEnvelopesFailTheLoad)
{
    // Each case pairs the bytes with the cause that must be reported, so a load that fails for
    // some other reason is noticed. The colour set is a known class with a full body, and it is
    // refused because it is no effect set.
    struct Case {
        const char* what;
        std::string hex;
        int cause;
    };
    const Case cases[] = {
        { "envelope schema 11", I32(11) + NullRef() + I32(10) + I32(0), CArchiveException::badSchema },
        { "a set of another family",
          I32(10) + NewRef("class ParamsTest::CColourParams", 1) + I32(10) + I32(12) + I32(10) + I32(1) + F64(0)
              + F64(0) + I32(10) + I32(0),
          CArchiveException::badClass },
        { "a set of no known class", I32(10) + NewRef("class ParamsTest::CNothing", 1), CArchiveException::genericException },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEffectEnvelope e;
        EXPECT_EQ(TestSupport::LoadCause(FromHex(c.hex), [&](CArchive& ar) { e.Serialize(ar); }), c.cause);
    }
}

TEST(ParamsEnvelope, ClipSetsKeyedTogether)
{
    // The crop and motion envelopes hold their sets as plain parameter sets.
    CClipEnvelope motion;
    Kernel::CPtr<CMotionParams> from(new CMotionParams), to(new CMotionParams);
    to->SetPosX(1.0);
    // A second holder on the same object, typed as the base class; the count lives in the object,
    // so both holders can release it independently.
    motion.AddKey(CTPos(0), Kernel::CPtr<CParams>(from.Get()), KeyInterpolation_EaseIn);
    motion.AddKey(CTPos(100), Kernel::CPtr<CParams>(to.Get()));
    Kernel::CPtr<CParams> mid(motion.Evaluate(CTPos(50)));
    auto* m = dynamic_cast<CMotionParams*>(mid.Get());
    ASSERT_NE(m, nullptr);
    // Ease-in at the halfway point gives 0.5 * 0.5 = 0.25, and the position runs from 0 to 1, so
    // it is 0.25 too. Linear keys would give 0.5.
    EXPECT_DOUBLE_EQ(m->GetPosX(), 0.25);
    CClipEnvelope back;
    TestSupport::LoadArchive(StoreObject(motion), [&](CArchive& ar) { back.Serialize(ar); });
    Kernel::CPtr<CParams> again(back.Evaluate(CTPos(50)));
    // The envelope knows its sets only as CParams, so the kind has to come back from the archive;
    // a set of another kind would compare unequal.
    EXPECT_TRUE(*again == *mid);
}
