// The plain line, fills and transparency new objects share: an edit of one
// object never reaches another, and a file holds each object's as its own.
#include "ObjectsTestSupport.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourVisitor.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using ObjectsTest::MakeRect;

namespace {

Kernel::CPtr<CPolyCurveDo> PlainRect()
{
    Q2DCurve curve;
    curve.AddRect(CRect(0, 0, 1000, 500));
    return new CPolyCurveDo(curve);
}

// Whether every attribute is the plain one: black fill and line fill, no
// line, no transparency.
bool IsPlain(const CFilledDo& object)
{
    const QuarnGDI::CLineStyle* pStyle = std::as_const(object).GetLineStyle();
    return object.GetFill(false, true) == QuarnGDI::CFillSolid() && object.GetLineFill() == QuarnGDI::CFillSolid() &&
           object.GetTransparency() == QuarnGDI::CTransparencyNone() && pStyle != nullptr &&
           *pStyle == QuarnGDI::CLineStyleNone();
}

// Turns every RGB colour it visits red.
class CRedder : public QuarnGDI::CColourVisitor
{
public:
    void VisitRGBColour(QuarnGDI::CRGBColour* pColour) override { pColour->SetColour(RGB(255, 0, 0)); }
};

} // namespace

TEST(SharedAttributes, AnEditOfOneObjectsAttributesNeverReachesAnother)
{
    struct Edit {
        const char* name;
        std::function<void(CPolyCurveDo&)> run;
        bool changes;  // whether the edited object's attributes change
    };
    const Edit edits[] = {
        { "line style set", [](CPolyCurveDo& o) { o.SetLineStyle(QuarnGDI::CLineStyle(300), QuarnGDI::CLineStyle::MaskAll); }, true },
        { "line style changed through its pointer", [](CPolyCurveDo& o) { o.GetLineStyle()->SetWidth(300); }, true },
        { "line fill set", [](CPolyCurveDo& o) { o.SetLineFill(QuarnGDI::CFillSolid(RGB(0, 0, 255))); }, true },
        { "line shade", [](CPolyCurveDo& o) { o.SetLineShade(40); }, true },
        { "fill shade", [](CPolyCurveDo& o) { o.SetFillShade(-30, false, true); }, true },
        { "shade", [](CPolyCurveDo& o) { o.SetShade(50); }, true },
        { "shade adjusted", [](CPolyCurveDo& o) { o.AdjustShade(20); }, true },
        { "transparency set", [](CPolyCurveDo& o) { o.SetTransparency(QuarnGDI::CTransparencyFlat(100)); }, true },
        { "colours visited", [](CPolyCurveDo& o) {
              CRedder redder;
              o.AcceptAttributeVisitor(redder);
          }, true },
        { "scaled and moved", [](CPolyCurveDo& o) { o.Transform(Q2DLtGeneral(2, 0, 500, 0, 3, -700)); }, false },
        { "copied from a plain one", [](CPolyCurveDo& o) { o.CopyFrom(*PlainRect()); }, false },
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const Kernel::CPtr<CPolyCurveDo> edited = PlainRect();
        const Kernel::CPtr<CPolyCurveDo> other = PlainRect();
        // Both hold the one shared copy of each plain attribute.
        EXPECT_EQ(&edited->GetLineFill(), &other->GetLineFill());
        EXPECT_EQ(&edited->GetTransparency(), &other->GetTransparency());
        edit.run(*edited);
        EXPECT_EQ(!IsPlain(*edited), edit.changes);
        EXPECT_TRUE(IsPlain(*other));
        EXPECT_TRUE(IsPlain(*PlainRect()));
    }
}

TEST(SharedAttributes, AnAttributeSetBackToThePlainValueIsSharedAgain)
{
    const Kernel::CPtr<CPolyCurveDo> object = MakeRect(CRect(0, 0, 100, 100), 200);
    const Kernel::CPtr<CPolyCurveDo> plain = PlainRect();
    ASSERT_NE(std::as_const(*object).GetLineStyle(), std::as_const(*plain).GetLineStyle());
    object->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
    object->SetFill(QuarnGDI::CFillSolid(), false, true);
    EXPECT_EQ(std::as_const(*object).GetLineStyle(), std::as_const(*plain).GetLineStyle());
    EXPECT_EQ(&object->GetFill(false, true), &plain->GetFill(false, true));
    // A tint of minus zero writes other bytes: it stays the object's own.
    QuarnGDI::CFillSolid minusZero;
    minusZero.GetColour()->SetTint(-0.0);
    object->SetLineFill(minusZero);
    EXPECT_NE(&object->GetLineFill(), &plain->GetLineFill());
}

// Objects with the shared attributes write what objects with their own
// copies write: each attribute whole, never a reference to an earlier one;
// read back, they share again.
TEST(SharedAttributes, SharedAttributesAreWrittenAsEachObjectsOwn)
{
    const Kernel::CPtr<CPolyCurveDo> first = PlainRect();
    const Kernel::CPtr<CPolyCurveDo> shared = PlainRect();
    // Values of the same size that the object owns.
    const Kernel::CPtr<CPolyCurveDo> own = PlainRect();
    own->GetLineStyle();
    own->SetLineFill(QuarnGDI::CFillSolid(RGB(1, 2, 3)));
    own->SetFill(QuarnGDI::CFillSolid(RGB(4, 5, 6)), false, true);
    QuarnGDI::CTransparencyNone shaded;
    shaded.SetShade(5);
    own->SetTransparency(shaded);
    ASSERT_NE(std::as_const(*own).GetLineStyle(), std::as_const(*first).GetLineStyle());

    const auto store = [&](CPolyCurveDo* pSecond) {
        return TestSupport::StoreArchive([&](CArchive& ar) {
            ar << static_cast<CObject*>(first.Get());
            ar << static_cast<CObject*>(pSecond);
        });
    };
    const TestSupport::Bytes withShared = store(shared.Get());
    const TestSupport::Bytes withOwn = store(own.Get());
    EXPECT_EQ(withShared.size(), withOwn.size());

    TestSupport::LoadArchive(withShared, [&](CArchive& ar) {
        CBaseDo* pRead[2] = { nullptr, nullptr };
        ar >> pRead[0] >> pRead[1];
        const Kernel::CPtr<CBaseDo> a(pRead[0]), b(pRead[1]);
        const auto* pA = dynamic_cast<const CPolyCurveDo*>(a.Get());
        const auto* pB = dynamic_cast<const CPolyCurveDo*>(b.Get());
        ASSERT_TRUE(pA != nullptr && pB != nullptr);
        EXPECT_TRUE(IsPlain(*pA));
        EXPECT_TRUE(IsPlain(*pB));
        EXPECT_EQ(&pA->GetLineFill(), &first->GetLineFill());
        EXPECT_EQ(pA->GetLineStyle(), pB->GetLineStyle());
        EXPECT_EQ(pB->GetBoundsRect(0), shared->GetBoundsRect(0));
    });
    // Written again, the objects read give the same bytes.
    TestSupport::LoadArchive(withShared, [&](CArchive& ar) {
        CBaseDo* pRead[2] = { nullptr, nullptr };
        ar >> pRead[0] >> pRead[1];
        const Kernel::CPtr<CBaseDo> a(pRead[0]), b(pRead[1]);
        const TestSupport::Bytes again = TestSupport::StoreArchive([&](CArchive& out) {
            out << static_cast<CObject*>(a.Get());
            out << static_cast<CObject*>(b.Get());
        });
        EXPECT_EQ(again, withShared);
    });
}
