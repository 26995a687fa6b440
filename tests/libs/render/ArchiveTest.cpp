// Every value object of the library goes through the archive's object form
// and comes back equal; a schema newer than the library's is refused.
#include "RenderCheck.h"
#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

// Builds a 5 by 3 picture whose bytes depend on position alone, so two calls with the same depth
// give equal pictures.
Kernel::CPtr<CLtBitmap> SmallPicture(int bpp)
{
    Kernel::CPtr<CLtBitmap> b(new CLtBitmap(5, 3, bpp));
    // x counts bytes, not pixels: 5, 15 or 20 a row at 8, 24 or 32 bits. Padding after the pixels
    // is not written. Sums wrap at 256, so x = 19, y = 2 gives 703 + 22 = 725, stored as 213.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5 * bpp / 8; ++x) b->GetBits(CPoint(0, y))[x] = BYTE(x * 37 + y * 11);
    return b;
}

// Fills in the object it is given and returns the same pointer, keeping its concrete type, so a
// case can wrap a new object in one expression. Ownership stays with the caller.
template <class G> G *Graded(G *fill)
{
    // Clearing first leaves exactly the three stops added below, whatever the constructor put
    // there.
    fill->Clear();
    CColourIntPair a(CRGBColour(RGB(10, 20, 30), _T("Dusk"), 25), 0);
    // Both handles lie off the diagonal, so this stop carries a real curve rather than a straight
    // blend.
    a.SetBezier(Q2DDblPoint(0.25, 0.75), Q2DDblPoint(0.25, 0.75));
    fill->Add(a);
    fill->Add(CColourIntPair(CMonoColour(77, -10), 4000));
    fill->Add(CColourIntPair(CRegistrationColour(), 10000));
    fill->SetShade(-35);
    // Six different matrix entries, so that two of them swapped on the way through the archive
    // would give a different transform.
    fill->Transform(Q2DLtGeneral(2, 0.5, 100, -0.25, 3, -7));
    return fill;
}

// The factory makes a new object on each call and the caller owns it. It must be given back
// through Free, because some of these types are reference counted.
struct Case {
    const char *name;
    std::function<CObject *()> make;
};

// The shared table behind the loops over value types below. A new type needs an entry here and, if
// none of its bases is already handled, a branch in SameValue. Settings should differ from the
// defaults: a field that was not stored would otherwise come back equal by luck.
std::vector<Case> Cases()
{
    return {
        { "CRGBColour", [] { return new CRGBColour(RGB(1, 2, 3), _T("Brick"), 12.5); } },
        { "CMonoColour", [] { return new CMonoColour(200, -40); } },
        { "CRegistrationColour", [] { return new CRegistrationColour(); } },
        { "CTransparencyAttributes", [] { auto *a = new CTransparencyAttributes; a->SetTransparentCMYK(1, 2, 3, 4); a->SetTransparentIndex(7); return a; } },
        { "CRefColour", [] { return new CRefColour(_T("Linked"), 30); } },
        { "CFillNone", [] { return new CFillNone(15); } },
        { "CFillSolid", [] { auto *f = new CFillSolid(RGB(9, 8, 7), _T("Ink")); f->SetShade(40); return f; } },
        { "CFillLinear", [] { return Graded(new CFillLinear); } },
        { "CFillLinear with a curve through knots",
          [] {
              auto *f = Graded(new CFillLinear);
              // This stop is added after the one at 10000 although its position is 6000, so adding
              // order and position order differ. Its knots rise to 0.6 and then fall to 0.2, a
              // shape that does not simply climb from start to end.
              CColourIntPair eased(CRGBColour(RGB(200, 0, 0)), 6000);
              eased.SetKnots({ { 0, 0 }, { 0.3, 0.6 }, { 0.7, 0.2 }, { 1, 1 } });
              f->Add(eased);
              return f;
          } },
        { "CFillRadial", [] { return Graded(new CFillRadial); } },
        { "CFillEllipse", [] { return Graded(new CFillEllipse); } },
        { "CFillConical", [] { return Graded(new CFillConical); } },
        { "CFillSquare", [] { return Graded(new CFillSquare); } },
        { "CFillThreeColour", [] { auto *f = Graded(new CFillThreeColour); f->SetTiled(true); return f; } },
        { "CFillFourColour", [] { auto *f = Graded(new CFillFourColour); f->SetTiled(true); return f; } },
        { "CFillFractal",
          [] {
              auto *f = Graded(new CFillFractal);
              f->SetSeed(4242);
              f->SetGrain(77);
              f->SetResolution(64);
              f->SetTileInverted(true);
              return f;
          } },
        { "CFillBitmap",
          [] {
              auto *f = Graded(new CFillBitmap);
              f->SetBitmapForFill(SmallPicture(24));
              f->SetGradientRecolour(true);
              f->SetWantInvertedTiling(true);
              return f;
          } },
        { "CFillBitmapMesh",
          [] {
              auto *f = new CFillBitmapMesh;
              f->Create(3, 4);
              // The colour goes to node 5 and the position to node 4, so the two kinds of node
              // data cannot stand in for each other.
              f->SetNodeColour(5, CRGBColour(RGB(255, 0, 0)));
              f->GetNet().SetNodePosition(4, Q2DDblPoint(480.5, 333.25));
              return f;
          } },
        { "CFillDiscreteMesh",
          [] {
              // The mesh is a local that is gone once the factory returns, so the case relies on
              // the fill not referring to it afterwards.
              CFillBitmapMesh mesh;
              mesh.Create(4, 4);
              mesh.SetNodeColour(0, CMonoColour(30));
              auto *f = new CFillDiscreteMesh;
              f->SetMesh(mesh);
              return f;
          } },
        { "CTransparencyNone", [] { return new CTransparencyNone; } },
        { "CTransparencyFlat", [] { return new CTransparencyFlat(191); } },
        { "CTransparencyLinear", [] { return Graded(new CTransparencyLinear); } },
        { "CTransparencyRadial", [] { return Graded(new CTransparencyRadial); } },
        { "CTransparencyEllipse", [] { return Graded(new CTransparencyEllipse); } },
        { "CTransparencyConical", [] { return Graded(new CTransparencyConical); } },
        { "CTransparencySquare", [] { return Graded(new CTransparencySquare); } },
        { "CTransparencyThreePoint", [] { return Graded(new CTransparencyThreePoint); } },
        { "CTransparencyFourPoint", [] { return Graded(new CTransparencyFourPoint); } },
        { "CTransparencyFractal", [] { auto *f = Graded(new CTransparencyFractal); f->SetSeed(-9); return f; } },
        { "CTransparencyBitmap",
          [] {
              auto *f = new CTransparencyBitmap;
              f->SetBitmapForFill(SmallPicture(32));
              return f;
          } },
        { "CFillTween",
          [] {
              // A tween nested in another, with the inner one lacking its second end, so both the
              // recursion and the null pointer go through the archive. The source fills are
              // destroyed on return, so the result must stand without them.
              std::unique_ptr<CFill> radial(Graded(new CFillRadial)), linear(Graded(new CFillLinear));
              const CFillTween inner(radial.get(), nullptr, 0.75);
              auto *f = new CFillTween(linear.get(), &inner, 0.25);
              f->SetShade(12);
              return f;
          } },
        { "CTransparencyTween",
          [] {
              const CTransparencyFlat flat(40);
              std::unique_ptr<CFill> fractal(Graded(new CTransparencyFractal));
              return new CTransparencyTween(&flat, fractal.get(), 0.6);
          } },
        { "CLtBitmap 8", [] { return SmallPicture(8).Detach(); } },
        { "CLtBitmap 32 PNG",
          [] {
              // Detach takes the raw pointer out of the smart pointer, which would otherwise let
              // go of the bitmap at the end of the factory.
              CLtBitmap *b = SmallPicture(32).Detach();
              b->SetSerializeFormat(CLtBitmap::FormatPNG);
              return b;
          } },
        { "CLtBitmap 24 with alpha plane",
          [] {
              CLtBitmap *b = SmallPicture(24).Detach();
              // The alpha plane is a separate 8-bit picture of the same 5 by 3 size, since 24-bit
              // pixels have no byte left for alpha.
              b->SetBitmapAlpha(SmallPicture(8));
              return b;
          } },
        { "CLineStyleNone", [] { return new CLineStyleNone; } },
        { "CLineStyleSolid",
          [] {
              // Each setting here differs from what a plain solid line stores, as the byte list
              // further down shows: no ends, round join and cap, miter limit 4, style id 0.
              auto *s = new CLineStyleSolid(500);
              s->SetStartLineEnd(3);
              s->SetFinishLineEnd(21);
              s->SetIsInternalEnds(true);
              s->SetJoin(CLineStyle::JoinMiter);
              s->SetCap(CLineStyle::CapSquare);
              s->SetMiterLimit(7.5);
              s->SetBehindFill(true);
              s->SetStyleId(3);
              return s;
          } },
        { "CLineStyleDashed",
          [] {
              auto *s = new CLineStyleDashed(200);
              s->SetSegmentSpacing({ 120, 120, 240, 120 });
              return s;
          } },
        { "CLineStyleDashed that keeps its size",
          [] {
              auto *s = new CLineStyleDashed(200);
              s->SetSegmentSpacing({ 120, 240 });
              // Turning scaling off makes the line use the longer stored form with the extra flag,
              // which the previous dashed case does not reach.
              s->SetScaleWithObject(false);
              return s;
          } },
        { "CLineStyleCalligraphic",
          [] {
              auto *s = new CLineStyleCalligraphic(350);
              s->SetNibAngle(3000);
              return s;
          } },
        { "CLineStyleChain",
          [] {
              CChain chain(36000);
              chain.SetDabs(3);
              chain.SetRotation(4500);
              chain.SetSeed(17);
              return new CLineStyleChain(chain);
          } },
        { "CLineStyleStroke",
          [] {
              auto *s = new CLineStyleStroke(CLineStyleSolid(420));
              Kernel::CPtr<CStroke_Brush> brush(new CStroke_Brush);
              brush->SetLabel(_T("Oil"));
              brush->SetTexture(SmallPicture(32));
              s->GetStroke().SetBrush(brush);
              CPressureProfile profile;
              // One cubic from 0.1 to 0.2 with both handles at 0.9, so the stored curve bulges
              // well above its end points.
              profile.StartCurve(Q2DDblPoint(0, 0.1));
              profile.AddCubic(Q2DDblPoint(0.2, 0.9), Q2DDblPoint(0.6, 0.9), Q2DDblPoint(1, 0.2));
              s->GetStroke().GetPressure().SetPressure(&profile);
              return s;
          } },
        { "CStroke_Pressure",
          [] {
              auto *p = new CStroke_Pressure;
              CPressureProfile profile;
              profile.AddPolyline({ { 0, 1 }, { 0.5, 0.1 }, { 1, 1 } });
              p->SetPressure(&profile);
              // The range is passed by address, so these two values need names of their own.
              const double upper = 0.9, lower = 0.3;
              p->SetPressureRange(&upper, &lower);
              p->m_widthScale = 0.75;
              p->m_opacityScale = 0.5;
              return p;
          } },
        { "CStroke_Brush",
          [] {
              auto *b = new CStroke_Brush;
              b->SetLabel(_T("Crayon"));
              // Left 1 and right 4 leave three of the picture's five columns, at full height.
              const CRect clip(1, 0, 4, 3);
              b->SetTexture(SmallPicture(24), &clip);
              b->SetRepeatAreas({ { 0, 0, false }, { 0.3, 4, true }, { 0.8, 0, false } });
              b->SetMaxOpacityBlend(true);
              return b;
          } },
        { "CGradientFill",
          [] {
              auto *g = new CGradientFill;
              // Two stops share position 0.25 and make a hard edge. Their order decides which
              // colour lies on which side, so it has to survive storing.
              g->Add(CGradientColPos(RGB(10, 20, 30), 0.25));
              g->Add(CGradientColPos(RGB(200, 100, 50), 0.25));
              g->Add(CGradientColPos(0xFFFFFF, 1));
              return g;
          } },
        { "CGradientFillWithTransparency",
          [] {
              // The two lists differ in length and in positions, two stops against one, so they
              // cannot be stored as matched pairs.
              ColourIntPairs colours, levels;
              colours.Add(CColourIntPair(CRGBColour(RGB(1, 2, 3)), 0));
              colours.Add(CColourIntPair(CRGBColour(RGB(4, 5, 6)), 7000));
              levels.Add(CColourIntPair(CMonoColour(90), 2500));
              return new CGradientFillWithTransparency(colours, levels);
          } },
        { "CChain",
          [] {
              // Whole, fractional, negative and false values are mixed here, which would expose a
              // lost sign or a fraction cut off.
              auto *c = new CChain(1234.5);
              c->SetDabs(2);
              c->SetOrderType(1);
              c->SetRotation(900);
              c->SetRotationIncrement(-450);
              c->SetIsFollowPath(false);
              c->SetOffset(-50);
              c->SetOffsetType(2);
              c->SetScale(1.5);
              c->SetScaleIncrement(0.9);
              c->SetSeed(99);
              return c;
          } },
    };
}

// Equality of two loaded objects of the same case.
bool SameValue(const CObject *a, const CObject *b)
{
    // Once the runtime classes are known to match, a cast that succeeds on a also holds for b,
    // which is why the lines below use static_cast on b without a check.
    if (!a || !b || a->GetRuntimeClass() != b->GetRuntimeClass()) return false;
    // Transparencies take this branch too, since they derive from CFill.
    if (auto *f = dynamic_cast<const CFill *>(a)) return *f == *static_cast<const CFill *>(b);
    if (auto *c = dynamic_cast<const CColour *>(a)) return *c == *static_cast<const CColour *>(b);
    if (auto *s = dynamic_cast<const CLineStyle *>(a)) return *s == *static_cast<const CLineStyle *>(b);
    if (auto *c = dynamic_cast<const CChain *>(a)) return *c == *static_cast<const CChain *>(b);
    if (auto *t = dynamic_cast<const CTransparencyAttributes *>(a)) return *t == *static_cast<const CTransparencyAttributes *>(b);
    if (auto *m = dynamic_cast<const CLtBitmap *>(a)) return *m == *static_cast<const CLtBitmap *>(b);
    if (auto *g = dynamic_cast<const CGradientFill *>(a)) return *g == *static_cast<const CGradientFill *>(b);
    if (auto *p = dynamic_cast<const CStroke_Pressure *>(a)) return *p == *static_cast<const CStroke_Pressure *>(b);
    if (auto *s = dynamic_cast<const CStroke_Brush *>(a)) {
        // The identity travels with the brush.
        const auto &o = *static_cast<const CStroke_Brush *>(b);
        return *s == o && std::memcmp(&s->GetID(), &o.GetID(), sizeof(GUID)) == 0;
    }
    // A type with no branch above compares unequal, so forgetting to add one makes the round trip
    // fail instead of passing unnoticed.
    return false;
}

// Gives back an object made by a case or by the archive, whichever way its type is owned.
void Free(CObject *o)
{
    if (auto *rc = dynamic_cast<Kernel::CRefCount *>(o)) {
        // A counted object is not deleted directly. Raising a count of zero to one and dropping it
        // again lets Release see the last reference go and destroy the object.
        rc->AddRef();
        rc->Release();
    } else {
        delete o;
    }
}

}  // namespace

TEST(QuarnGDIArchive, EveryValueObjectLoadsBackEqual)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.name);
        CObject *original = c.make();
        // Storing through a CObject pointer writes the class as well as the contents, so loading
        // has to create the right type by itself. Calling Serialize directly would skip that half.
        const auto bytes = StoreArchive([&](CArchive &ar) { ar << original; });
        CObject *loaded = nullptr;
        LoadArchive(bytes, [&](CArchive &ar) { ar >> loaded; });
        EXPECT_TRUE(SameValue(original, loaded));
        // The default object equals itself after a trip too.
        CObject *fresh = original->GetRuntimeClass()->CreateObject();
        // A default object can hold empty lists and null members that the filled-in cases do not
        // reach.
        const auto freshBytes = StoreArchive([&](CArchive &ar) { ar << fresh; });
        CObject *freshLoaded = nullptr;
        LoadArchive(freshBytes, [&](CArchive &ar) { ar >> freshLoaded; });
        EXPECT_TRUE(SameValue(fresh, freshLoaded));
        for (CObject *o : { original, loaded, fresh, freshLoaded }) Free(o);
    }
}

TEST(QuarnGDIArchive, NewerSchemaIsRefused)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.name);
        CObject *original = c.make();
        auto bytes = StoreArchive([&](CArchive &ar) { ar << original; });
        // New-class tag, class schema, name length, name; then the class's own schema.
        const size_t nameLength = bytes[4] | (bytes[5] << 8);
        const size_t at = 6 + nameLength;
        // Guards the patch below: if the layout moved, byte 99 would land in some other field and
        // the load could fail for an unrelated reason.
        ASSERT_EQ(bytes[at], 1) << "own schema first";
        // Newer than any schema a class of this library reads (a vector brush is 2).
        bytes[at] = 99;
        EXPECT_EQ(LoadCause(bytes, [](CArchive &ar) { CObject *o = nullptr; ar >> o; }),
                  CArchiveException::badSchema);
        Free(original);
    }
}

TEST(QuarnGDIArchive, ClassesAreStoredUnderTheirQualifiedNames)
{
    CFillLinear fill;
    // The cast to a CObject pointer picks the operator that writes the class header, which is the
    // part under test.
    const auto bytes = StoreArchive([&](CArchive &ar) { ar << static_cast<const CObject *>(&fill); });
    // Taking the low length byte alone is enough for a name under 256 characters.
    const std::string name(reinterpret_cast<const char *>(bytes.data()) + 6, bytes[4]);
    EXPECT_EQ(name, "QuarnGDI::CFillLinear");
}

TEST(QuarnGDIArchive, TruncatedFillsFailWithoutCrashing)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.name);
        CObject *original = c.make();
        const auto bytes = StoreArchive([&](CArchive &ar) { ar << original; });
        // Cuts at a third and a half stop inside the data at places that vary with the case. The
        // last drops a single byte, so a reader that ignored the tail of its own data would be
        // caught.
        for (size_t cut : { bytes.size() / 3, bytes.size() / 2, bytes.size() - 1 }) {
            std::vector<BYTE> part(bytes.begin(), bytes.begin() + long(cut));
            // Any result but -1 counts as a refused load; the exact cause is left open because it
            // depends on where the cut falls.
            EXPECT_NE(LoadCause(part, [](CArchive &ar) { CObject *o = nullptr; ar >> o; }), -1);
        }
        Free(original);
    }
}

TEST(QuarnGDIArchive, AStraightStopWritesTheSameBytesOnceReadBack)
{
    // Handles set on the diagonal (or unreadable) leave a stop straight, and
    // a straight stop reads back with the straight handles.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A first handle at the origin, an unreadable one, and two ordinary points on the diagonal.
    const std::pair<Q2DDblPoint, Q2DDblPoint> handles[] = {
        { { 0, 0 }, { 0.75, 0.75 } },
        { { nan, nan }, { 0.75, 0.75 } },
        { { 0.1, 0.1 }, { 0.6, 0.6 } },
    };
    for (const auto &[p1, p2] : handles) {
        CColourIntPair stop(CRGBColour(RGB(1, 2, 3)), 5000);
        stop.SetBezier(p1, p2);
        ASSERT_TRUE(stop.IsStraight());
        // Serialize is called directly, so these bytes hold the stop alone, with no class header
        // before it.
        const auto bytes = StoreArchive([&](CArchive &ar) { stop.Serialize(ar); });
        CColourIntPair read;
        LoadArchive(bytes, [&](CArchive &ar) { read.Serialize(ar); });
        EXPECT_TRUE(read.IsStraight());
        // Comparing bytes also covers the NaN pair, which would not equal itself as values. The
        // match requires that the first write does not keep the odd handles, since the stop read
        // back has the straight ones.
        EXPECT_EQ(StoreArchive([&](CArchive &ar) { read.Serialize(ar); }), bytes);
    }
}

TEST(QuarnGDIArchive, OnlyALineThatKeepsItsSizeStoresTheSetting)
{
    // A line that scales with its object stores as lines always have: own
    // schema, base schema 1, then the settings.
    CLineStyleSolid solid(500);
    // One setting away from its default gives the byte list a mark near its end, so a shift in the
    // fields before it would show.
    solid.SetBehindFill(true);
    const auto bytes = StoreArchive([&](CArchive &ar) { solid.Serialize(ar); });
    const std::vector<BYTE> expected {
        1, 0, 0, 0,                                   // the solid's schema
        1, 0, 0, 0,                                   // the line's schema
        0, 0, 0, 0, 0, 0x40, 0x7F, 0x40,              // width 500
        0, 0, 0, 0, 0, 0, 0, 0, 0,                    // no ends, not internal
        0, 0, 0, 0, 0, 0, 0, 0,                       // round join and cap
        0, 0, 0, 0, 0, 0, 0x10, 0x40,                 // miter limit 4
        1,                                            // behind the fill
        0, 0, 0, 0,                                   // style id
    };
    EXPECT_EQ(bytes, expected);
    CLineStyleSolid read;
    LoadArchive(bytes, [&](CArchive &ar) { read.Serialize(ar); });
    // The stored form has no scale flag, so the reader must take its absence to mean that the line
    // scales.
    EXPECT_TRUE(read.IsScaleWithObject());
    EXPECT_TRUE(read == solid);
    EXPECT_EQ(StoreArchive([&](CArchive &ar) { read.Serialize(ar); }), bytes) << "written back unchanged";

    // One that keeps its size: base schema 2 and the flag after the settings.
    CLineStyleSolid fixed(solid);
    fixed.SetScaleWithObject(false);
    EXPECT_FALSE(fixed == solid);
    // The mask names the settings to compare. With the scale bit alone the lines differ; with
    // every other bit they agree, so the flag is the single difference between them.
    EXPECT_FALSE(fixed.IsEqualMasked(solid, CLineStyle::MaskScale));
    EXPECT_TRUE(fixed.IsEqualMasked(solid, ~static_cast<DWORD>(CLineStyle::MaskScale)));
    // Different objects may share a hash in general; this pair checks that the flag takes part in
    // it.
    EXPECT_NE(fixed.GetHash(), solid.GetHash());
    auto fixedExpected = expected;
    // Byte 4 is the low byte of the base schema, right after the solid's own four. The flag goes
    // at the very end, so the 46 bytes become 47 and the earlier fields stay where they were.
    fixedExpected[4] = 2;
    fixedExpected.push_back(0);
    const auto fixedBytes = StoreArchive([&](CArchive &ar) { fixed.Serialize(ar); });
    EXPECT_EQ(fixedBytes, fixedExpected);
    // The same object is loaded again while it still holds a scaling line, so the flag has to
    // overwrite old state.
    LoadArchive(fixedBytes, [&](CArchive &ar) { read.Serialize(ar); });
    EXPECT_FALSE(read.IsScaleWithObject());
    EXPECT_EQ(StoreArchive([&](CArchive &ar) { read.Serialize(ar); }), fixedBytes);

    // The mask carries the setting alone.
    std::unique_ptr<CLineStyle> masked(CLineStyle::SetMasked(&solid, CLineStyleSolid(9000), CLineStyle::MaskScale));
    EXPECT_TRUE(*masked == solid) << "a scaling given style leaves a scaling line as it was";
    masked.reset(CLineStyle::SetMasked(&solid, fixed, CLineStyle::MaskScale));
    // The copy equals the fixed line because that line differs from the solid in the scale setting
    // alone.
    EXPECT_TRUE(*masked == fixed);
}

TEST(QuarnGDIValues, CloneEqualityAndHashAgree)
{
    // Fills, colours and line styles are checked; other cases are made and freed without a check.
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.name);
        CObject *o = c.make();
        if (auto *f = dynamic_cast<CFill *>(o)) {
            std::unique_ptr<CFill> copy(f->Clone());
            EXPECT_TRUE(*copy == *f);
            EXPECT_EQ(copy->GetHash(), f->GetHash());
            // Picks a shade the fill does not have, 49 if it is already 50 and 50 otherwise, so
            // the change cannot leave the copy equal.
            copy->SetShade(f->GetShade() == 50 ? 49 : 50);
            EXPECT_FALSE(*copy == *f);
        } else if (auto *col = dynamic_cast<CColour *>(o)) {
            std::unique_ptr<CColour> copy(col->Clone());
            EXPECT_TRUE(*copy == *col);
            EXPECT_EQ(copy->GetHash(), col->GetHash());
            // A name counts towards equality but not towards the colour value, so renaming the
            // copy separates the two comparisons.
            copy->SetName(_T("another"));
            EXPECT_FALSE(*copy == *col);
            EXPECT_TRUE(copy->EqualColourValue(*col));
        } else if (auto *s = dynamic_cast<CLineStyle *>(o)) {
            std::unique_ptr<CLineStyle> copy(s->Clone());
            EXPECT_TRUE(*copy == *s);
            EXPECT_EQ(copy->GetHash(), s->GetHash());
        }
        Free(o);
    }
}

TEST(QuarnGDIArchive, ObjectReferencedTwiceIsNeverOwnedTwice)
{
    // A crafted archive: a second solid fill whose colour refers back to the
    // first fill's colour object. Each fill must end up with a colour of its own.
    CFillSolid first(RGB(1, 2, 3));
    const auto bytes = StoreArchive([&](CArchive &ar) {
        ar << static_cast<const CObject *>(&first);
        // The class was already written with the first fill, so this adds a reference to it rather
        // than a second full header. The fields after it are laid down by hand in the order the
        // fill reads them.
        ar.WriteClass(RUNTIME_CLASS(CFillSolid));
        ar << DWORD(1);                     // the solid fill's schema
        ar << DWORD(1) << 0 << DWORD(0);    // the fill's: schema, shade, no control points
        // The archive has seen this pointer before and writes an object reference in place of the
        // colour's contents.
        ar << static_cast<const CObject *>(first.GetColour());
    });
    CObject *a = nullptr, *b = nullptr;
    // Both loads share one archive, since such references resolve only against objects read
    // earlier in the same session.
    LoadArchive(bytes, [&](CArchive &ar) { ar >> a >> b; });
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(*static_cast<CFill *>(a) == *static_cast<CFill *>(b));
    // Equal values but different addresses: with a shared colour, the two deletes below would
    // destroy it twice.
    EXPECT_NE(static_cast<CFillSolid *>(a)->GetColour(), static_cast<CFillSolid *>(b)->GetColour());
    delete a;
    delete b;
}
