// The plain line, fills and transparency new objects share, and the plain
// colours objects share by value: an edit of one object never reaches
// another, and a file holds each object's as its own.
#include "ObjectsTestSupport.h"

#include "model/objects/SharedFills.h"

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
#include <vector>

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

namespace {

Kernel::CPtr<CPolyCurveDo> RectOfColour(COLORREF fill, COLORREF line)
{
    Kernel::CPtr<CPolyCurveDo> object = PlainRect();
    object->SetFill(QuarnGDI::CFillSolid(fill), false, true);
    object->SetLineFill(QuarnGDI::CFillSolid(line));
    return object;
}

COLORREF FillRGB(const CFilledDo& object)
{
    const auto* pFill = dynamic_cast<const QuarnGDI::CFillSolid*>(&object.GetFill(false, true));
    return pFill != nullptr ? pFill->GetRGB() : CLR_INVALID;
}

COLORREF LineRGB(const CFilledDo& object)
{
    const auto* pFill = dynamic_cast<const QuarnGDI::CFillSolid*>(&object.GetLineFill());
    return pFill != nullptr ? pFill->GetRGB() : CLR_INVALID;
}

} // namespace

// Objects of one plain colour hold one copy of it; whatever changes one
// object's colour leaves the others as they were.
TEST(SharedAttributes, ObjectsOfOneColourShareItAndAnEditReachesOnlyTheEditedOne)
{
    const COLORREF fill = RGB(10, 20, 30), line = RGB(200, 100, 0);
    struct Edit {
        const char* name;
        std::function<void(CPolyCurveDo&)> run;
        bool changesFill, changesLine;
    };
    const Edit edits[] = {
        { "fill set", [](CPolyCurveDo& o) { o.SetFill(QuarnGDI::CFillSolid(RGB(1, 1, 1)), false, true); }, true, false },
        { "line fill set", [](CPolyCurveDo& o) { o.SetLineFill(QuarnGDI::CFillSolid(RGB(1, 1, 1))); }, false, true },
        { "fill shade", [](CPolyCurveDo& o) { o.SetFillShade(-30, false, true); }, true, false },
        { "line shade", [](CPolyCurveDo& o) { o.SetLineShade(40); }, false, true },
        { "shade", [](CPolyCurveDo& o) { o.SetShade(50); }, true, true },
        { "shade adjusted", [](CPolyCurveDo& o) { o.AdjustShade(20); }, true, true },
        { "colours visited", [](CPolyCurveDo& o) {
              CRedder redder;
              o.AcceptAttributeVisitor(redder);
          }, true, true },
        { "scaled and moved", [](CPolyCurveDo& o) { o.Transform(Q2DLtGeneral(2, 0, 500, 0, 3, -700)); }, false, false },
        { "copied from a plain one", [](CPolyCurveDo& o) { o.CopyFrom(*PlainRect()); }, true, true },
        { "attributes copied from a plain one", [](CPolyCurveDo& o) { o.CopyAttributes(PlainRect().Get()); }, true, true },
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const Kernel::CPtr<CPolyCurveDo> edited = RectOfColour(fill, line);
        const Kernel::CPtr<CPolyCurveDo> other = RectOfColour(fill, line);
        EXPECT_EQ(&edited->GetFill(false, true), &other->GetFill(false, true));
        EXPECT_EQ(&edited->GetLineFill(), &other->GetLineFill());
        edit.run(*edited);
        EXPECT_EQ(FillRGB(*edited) != fill, edit.changesFill);
        EXPECT_EQ(LineRGB(*edited) != line, edit.changesLine);
        EXPECT_EQ(FillRGB(*other), fill);
        EXPECT_EQ(LineRGB(*other), line);
        EXPECT_EQ(FillRGB(*RectOfColour(fill, line)), fill);
        // An object copied from one with a shared colour shares it too.
        const Kernel::CPtr<CPolyCurveDo> copy = PlainRect();
        copy->CopyFrom(*other);
        EXPECT_EQ(&copy->GetFill(false, true), &other->GetFill(false, true));
    }
    // A colour changed to one others hold is shared with them.
    const Kernel::CPtr<CPolyCurveDo> red = RectOfColour(RGB(255, 0, 0), line);
    const Kernel::CPtr<CPolyCurveDo> recoloured = RectOfColour(fill, line);
    CRedder redder;
    recoloured->AcceptAttributeVisitor(redder);
    EXPECT_EQ(&recoloured->GetFill(false, true), &red->GetFill(false, true));
}

// Only a plain RGB colour is shared: a named, tinted or shaded colour, and
// any other kind of fill, stays the object's own.
TEST(SharedAttributes, OnlyPlainColoursAreSharedByValue)
{
    QuarnGDI::CFillSolid named(RGB(10, 20, 30), _T("Sea"));
    QuarnGDI::CFillSolid tinted(RGB(10, 20, 30));
    tinted.GetColour()->SetTint(25);
    QuarnGDI::CFillSolid minusZero(RGB(10, 20, 30));
    minusZero.GetColour()->SetTint(-0.0);
    QuarnGDI::CFillSolid shaded(RGB(10, 20, 30));
    shaded.SetShade(30);
    const QuarnGDI::CTransparencyFlat flat(100);
    const QuarnGDI::CFill* const fills[] = { &named, &tinted, &minusZero, &shaded, &flat };
    for (const QuarnGDI::CFill* pFill : fills) {
        const Kernel::CPtr<CPolyCurveDo> a = PlainRect(), b = PlainRect();
        a->SetFill(*pFill, false, true);
        b->SetFill(*pFill, false, true);
        EXPECT_NE(&a->GetFill(false, true), &b->GetFill(false, true));
        EXPECT_TRUE(a->GetFill(false, true) == *pFill);
    }
}

// Objects sharing a colour write what objects with their own copies of
// colours write: each fill whole, never a reference to an earlier object's;
// read back, they share again, and write the same bytes again.
TEST(SharedAttributes, SharedColoursAreWrittenAsEachObjectsOwn)
{
    const Kernel::CPtr<CPolyCurveDo> first = RectOfColour(RGB(10, 20, 30), RGB(1, 2, 3));
    const Kernel::CPtr<CPolyCurveDo> same = RectOfColour(RGB(10, 20, 30), RGB(1, 2, 3));
    const Kernel::CPtr<CPolyCurveDo> other = RectOfColour(RGB(40, 50, 60), RGB(4, 5, 6));
    const auto store = [&](CPolyCurveDo* pSecond) {
        return TestSupport::StoreArchive([&](CArchive& ar) {
            ar << static_cast<CObject*>(first.Get());
            ar << static_cast<CObject*>(pSecond);
        });
    };
    const TestSupport::Bytes withSame = store(same.Get());
    const TestSupport::Bytes withOther = store(other.Get());
    EXPECT_EQ(withSame.size(), withOther.size());
    TestSupport::LoadArchive(withSame, [&](CArchive& ar) {
        CBaseDo* pRead[2] = { nullptr, nullptr };
        ar >> pRead[0] >> pRead[1];
        const Kernel::CPtr<CBaseDo> a(pRead[0]), b(pRead[1]);
        const auto* pA = dynamic_cast<const CPolyCurveDo*>(a.Get());
        const auto* pB = dynamic_cast<const CPolyCurveDo*>(b.Get());
        ASSERT_TRUE(pA != nullptr && pB != nullptr);
        EXPECT_EQ(FillRGB(*pB), RGB(10, 20, 30));
        EXPECT_EQ(LineRGB(*pB), RGB(1, 2, 3));
        EXPECT_EQ(&pA->GetFill(false, true), &first->GetFill(false, true));
        EXPECT_EQ(&pB->GetLineFill(), &first->GetLineFill());
        const TestSupport::Bytes again = TestSupport::StoreArchive([&](CArchive& out) {
            out << static_cast<CObject*>(a.Get());
            out << static_cast<CObject*>(b.Get());
        });
        EXPECT_EQ(again, withSame);
    });
}

// The table lets go of a colour no object holds any more, and keeps those
// still held.
TEST(SharedAttributes, TheTableOfColoursLetsGoOfColoursNoObjectHolds)
{
    Kernel::CPtr<CPolyCurveDo> kept = RectOfColour(RGB(7, 7, 7), RGB(7, 7, 7));
    CSharedFills::Sweep();
    const size_t before = CSharedFills::GetCount();
    {
        std::vector<Kernel::CPtr<CPolyCurveDo>> many;
        for (int i = 0; i < 300; ++i)
            many.push_back(RectOfColour(RGB(i % 256, 1, 99), RGB(7, 7, 7)));
        EXPECT_EQ(CSharedFills::GetCount(), before + 256);
    }
    CSharedFills::Sweep();
    EXPECT_EQ(CSharedFills::GetCount(), before);
    EXPECT_EQ(FillRGB(*kept), RGB(7, 7, 7));
    EXPECT_EQ(&RectOfColour(RGB(7, 7, 7), 0)->GetFill(false, true), &kept->GetFill(false, true));
}
