// The fill and line styles of older documents and their line ends: archive
// forms by version, colours, blends and stops, placing of ends, and their
// conversion into current fills and line styles.
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/tables/legacy/ConvertOldFills.h"
#include "model/tables/legacy/ConvertOldLines.h"
#include "model/tables/legacy/ConvertOldShadows.h"
#include "model/tables/legacy/ReadOldTransform.h"
#include "model/base/LtGeneral.h"
#include <Q2DLtGeneral.h>
#include "model/document/Spread.h"
#include "model/effects/DoFX.h"
#include "model/settings/Preferences.h"
#include "model/tables/legacy/ConvertOldObjects.h"
#include "model/draw/DrawContext.h"
#include "model/tables/oldstyles/GradedBands.h"
#include "model/tables/oldstyles/LinePreview.h"
#include "model/tables/oldstyles/Ink.h"
#include "model/tables/oldstyles/OldLineEnds.h"
#include "model/tables/oldstyles/OldLineStyles.h"
#include "model/tables/oldstyles/OldPenLines.h"
#include "model/tables/oldstyles/OldShadowStyles.h"
#include "model/tables/oldstyles/OldFillStyles.h"

#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Q2DCurve.h>
#include <Raster/DropShadowEffect.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include "model/base/KAssertException.h"
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <limits>

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <afxgdi.h>
#include <vngdi.h>

#include <filesystem>
#include <memory>

using TestSupport::Bytes;

namespace {

// Checks the older fill, line, line-end and shadow styles from their stored bytes to current
// styles and drawn pixels. Most byte tests either write a style and read it back or build a record
// by hand for one version, so that both the current form and the older ones are held to exact
// values. The conversion tests take the result on to current fills, line styles or a drop shadow
// on an object. The drawing tests paint on memory bitmaps, compare single pixels with the colour
// the style itself reports for a band, and several also save a picture. The fixture adds no state
// to CoreTest, so each test builds what it needs.
class OldStylesTest : public CoreTest
{
};

// ReadObject throws when the stored class does not derive from CFsBase, which is what makes the
// downcast valid. The object it creates belongs to the caller, so it goes straight into the
// unique_ptr.
std::unique_ptr<CFsBase> Read(const Bytes& bytes)
{
    std::unique_ptr<CFsBase> style;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { style.reset(static_cast<CFsBase*>(ar.ReadObject(RUNTIME_CLASS(CFsBase)))); });
    return style;
}

// WriteObject puts the class heading before the fields, so Read can find out which class to
// create. The style is taken as non-const because storing goes through the non-const Serialize.
Bytes Write(CFsBase& style)
{
    return TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&style); });
}

// Two stops: black at 0, white at 100, with shade 100.
Bytes Stops(LONG marker = 0)
{
    Bytes bytes;
    // A marker of 0 means that none is written, and the record then begins with the stop count. A
    // negative marker goes before the count, as in the element-version case below.
    if (marker != 0)
        bytes.Dword(DWORD(marker));
    // After the count each stop takes eight bytes: colour, shade, position. The first is 0, 100, 0
    // and the second 0xFFFFFF, 100, 100, so a reader that swapped shade and position would put
    // both stops at 100.
    return bytes.Dword(2).Dword(0).Word(100).Word(0).Dword(0xFFFFFF).Word(100).Word(100);
}

// Builds a linear fill whose stops carry their own position as the red value, so a colour read
// back tells where on the gradient it was taken: red 60 means position 60. Positions must stay
// within 0 to 100.
std::unique_ptr<CFsLinear> Linear(int angle, std::initializer_list<int> positions = { 0, 100 })
{
    auto linear = std::make_unique<CFsLinear>();
    linear->SetAngle(angle);
    // A new linear fill already has stops of its own. They go first, or they would mix with the
    // positions asked for and upset the stop counts checked in the blend tests.
    while (linear->GetInkCount() > 0)
        linear->RemoveStop(0);
    for (int p : positions)
        linear->AddStop(RGB(p, 0, 0), 100, p);
    // Colour lookup and the index-based SetInkColour calls in the tests count on stops in order of
    // position, whatever order the caller lists them in.
    linear->SortStops();
    return linear;
}

} // namespace

// Each kind goes through the archive as a CFsBase pointer, so the class heading alone decides what
// comes back. Intensity and name are compared on their own besides IsSameFill, so the test does
// not depend on whether that comparison covers them.
TEST_F(OldStylesTest, EachKindWritesAndReadsItsFields)
{
    CFsSolid solid(RGB(10, 20, 30));
    solid.SetIntensity(40);
    solid.SetName(L"Rust");
    const std::unique_ptr<CFsLinear> pLinear = Linear(1234, { 0, 30, 100 });
    CFsLinear& linear = *pLinear;
    linear.SetBandCount(200);
    CFsRadial radial;
    radial.SetCentreOffset(CPoint(-40, 25));
    CFsNone clear;
    CFsBase* styles[] = { &solid, &linear, &radial, &clear };
    for (CFsBase* style : styles) {
        SCOPED_TRACE(CStringA(style->GetTypeName()).GetString());
        const std::unique_ptr<CFsBase> read = Read(Write(*style));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetRuntimeClass(), style->GetRuntimeClass());
        EXPECT_TRUE(read->IsSameFill(*style));
        EXPECT_EQ(read->GetIntensity(), style->GetIntensity());
        EXPECT_EQ(read->GetName(), style->GetName());
    }
    // A clear fill holds only its two version bytes after its class.
    const Bytes clearBytes = Write(clear);
    // The heading's length depends on the class name, so the check takes the last two bytes: 0a is
    // version 10 of the clear fill's own part, 0c version 12 of its base part.
    EXPECT_EQ(TestSupport::Hex(Bytes(clearBytes.end() - 2, clearBytes.end())), "0a0c");
    // The colour is stored as a four-byte little-endian COLORREF, red first: 200, 100, 0, 0 gives
    // c8 64 00 00. The tint 40 follows as a 16-bit value, 28 00.
    CInk ink(RGB(200, 100, 0), 40);
    const Bytes inkBytes = TestSupport::StoreArchive([&](CArchive& ar) { ink.Serialize(ar); });
    EXPECT_EQ(TestSupport::Hex(inkBytes), "c86400002800") << "colour and tint, no version byte";
}

// Feeds hand-built records of several versions to the reader. Rejected records must fail with a
// definite archive cause; accepted ones must give the same two stops however their other fields
// are ordered.
TEST_F(OldStylesTest, OlderVersionsAndDamage)
{
    // Puts the class's own version byte before its base part's version byte. The own one decides
    // where name, intensity and band count stand: before and after the stops in version 13, all
    // after them in version 12.
    const auto graduated = [](BYTE own, BYTE base, const Bytes& rest) {
        return Bytes().NewClass(10, "CFsGraduated").Byte(own).Byte(base).Append(rest);
    };
    struct Case {
        const char* what;
        Bytes bytes;
        // For a record that must be refused, the three fields after the cause are fillers, since
        // the loop moves on before comparing them.
        int cause;      // -1: read
        int intensity;
        const wchar_t* name;
        int bands;
    };
    // The two damaged counts test different paths. 0x10000000 stands where the count belongs but
    // no stop follows it. In the other record the first value, -1, is negative and so is taken as
    // a marker, which makes the -5 after it the count. Both must be refused before room is made
    // for the stops.
    const Case cases[] = {
        { "version 13", graduated(13, 12, Bytes().Byte(2).Ascii("Gn").Word(60).Append(Stops()).Word(80)), -1, 60, L"Gn", 80 },
        { "version 12: intensity and name after the bands",
          graduated(12, 11, Bytes().Append(Stops()).Word(50).Word(70).Byte(3).Ascii("Old")), -1, 70, L"Old", 50 },
        { "version 10: intensity 100, no name", graduated(10, 10, Bytes().Append(Stops()).Word(40)), -1, 100, L"", 40 },
        { "the element-version marker", graduated(13, 12, Bytes().Byte(0).Word(100).Append(Stops(-3)).Word(9)), -1, 100, L"", 9 },
        { "version byte 9", graduated(9, 12, Bytes()), CArchiveException::badSchema, 0, L"", 0 },
        { "version byte 14", graduated(14, 12, Bytes()), CArchiveException::badSchema, 0, L"", 0 },
        { "a stop count past the bytes", graduated(13, 12, Bytes().Byte(0).Word(100).Dword(0x10000000)), CArchiveException::badIndex, 0, L"", 0 },
        { "a negative stop count", graduated(13, 12, Bytes().Byte(0).Word(100).Dword(DWORD(-1)).Dword(DWORD(-5))), CArchiveException::badIndex, 0, L"", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CFsBase> style;
        const int cause = TestSupport::LoadCause(c.bytes, [&](CArchive& ar) {
            style.reset(static_cast<CFsBase*>(ar.ReadObject(RUNTIME_CLASS(CFsBase))));
        });
        ASSERT_EQ(cause, c.cause);
        // A refused record leaves the style pointer empty, so nothing below may run for it.
        if (cause != -1)
            continue;
        auto* graded = dynamic_cast<CFsGraduated*>(style.get());
        ASSERT_NE(graded, nullptr);
        EXPECT_EQ(graded->GetIntensity(), c.intensity);
        EXPECT_EQ(graded->GetName(), CString(c.name));
        EXPECT_EQ(graded->GetBandCount(), c.bands);
        ASSERT_EQ(graded->GetInkCount(), 2);
        // The white second stop shows that the marker, the count and the whole first stop were
        // taken at their right lengths; a slip of one field would give another colour here.
        EXPECT_EQ(graded->GetInkColour(1), COLORREF(0xFFFFFF));
    }
    // A solid of version 12 holds its intensity twice: the second counts.
    const Bytes solid = Bytes().NewClass(10, "CFsSolid").Byte(12).Byte(12).Byte(0).Word(30).Dword(RGB(1, 2, 3)).Word(45);
    // The base part comes first with an empty name and intensity 30, then the solid's own colour
    // and 45. The later value has to overwrite the one the base part has already set.
    const std::unique_ptr<CFsBase> read = Read(solid);
    EXPECT_EQ(read->GetIntensity(), 45);
}

TEST_F(OldStylesTest, ColoursBlendsAndStops)
{
    // Intensity 100 is the colour itself, 0 white, as the converters read it.
    CFsSolid solid(RGB(0, 100, 200));
    EXPECT_EQ(solid.GetColour(), RGB(0, 100, 200));
    // Intensity fades the colour toward white without changing the stored colour, so setting it
    // back to 100 below brings RGB(0, 100, 200) back for the blends further on.
    solid.SetIntensity(0);
    EXPECT_EQ(solid.GetColour(), RGB(255, 255, 255));
    solid.SetIntensity(100);

    // Both stops at 0 would have the same red value from Linear, so they are recoloured to 1 and 2
    // to tell which of them wins. Index 0 and 1 are the two at position 0 because Linear has
    // sorted the stops.
    const std::unique_ptr<CFsLinear> three = Linear(0, { 0, 0, 50, 100 });
    three->SetInkColour(0, RGB(1, 0, 0));
    three->SetInkColour(1, RGB(2, 0, 0));
    EXPECT_EQ(three->ColourAt(0, 100), RGB(2, 0, 0)) << "the last of the stops at 0";
    const std::unique_ptr<CFsLinear> late = Linear(0, { 20, 100 });
    EXPECT_EQ(late->ColourAt(5, 100), RGB(20, 0, 0)) << "before the first stop";
    // Position 60 lies halfway between the stops at 20 and 100, so red is 20 + 80 * 40 / 80 = 60.
    EXPECT_EQ(late->ColourAt(60, 100), RGB(60, 0, 0));

    // Blend takes the step and the number of steps and returns a new style the caller owns. Step 4
    // of 4 is the far end, and a clear fill counts as white there.
    const std::unique_ptr<CFsBase> white(solid.Blend(CFsNone(), 4, 4));
    EXPECT_EQ(white->GetColour(), RGB(255, 255, 255));
    // Halfway to white each channel gains half its distance to 255: 0 gives 127.5, 100 gives 177.5
    // and 200 gives 227.5, and the expected values show these rounded up.
    const std::unique_ptr<CFsBase> half(solid.Blend(CFsNone(), 2, 4));
    EXPECT_EQ(half->GetColour(), RGB(128, 178, 228));
    // One quarter of the way from white to the solid: 255 - 255 / 4 is 191, 255 - 155 / 4 is 216
    // and 255 - 55 / 4 is 241. Step 1 is counted from the clear end although the solid supplies
    // the rule.
    const std::unique_ptr<CFsBase> reversed(CFsNone().Blend(solid, 1, 4));
    EXPECT_EQ(reversed->GetColour(), RGB(191, 216, 241)) << "the clear end blends from the solid";

    // Angles are hundredths of a degree and turn the increasing way. From 1000 to 35000 is a turn
    // of 34000, whose half gives 18000. From 35000 to 1000 is a turn of 2000 through the zero
    // point, and 35000 + 1000 = 36000 wraps to 0.
    const struct {
        int from, to, angle;
    } angles[] = { { 1000, 35000, 18000 }, { 35000, 1000, 0 } };
    for (const auto& a : angles) {
        const std::unique_ptr<CFsBase> mid(Linear(a.from)->Blend(*Linear(a.to), 1, 2));
        ASSERT_NE(dynamic_cast<CFsLinear*>(mid.get()), nullptr);
        EXPECT_EQ(static_cast<CFsLinear*>(mid.get())->GetAngle(), a.angle) << a.from << " to " << a.to;
    }
    // The blend has a stop at every position found in either fill, and shared positions count
    // once: 0, 50, 100 with 0, 100 gives three, while 0, 30, 100 with 0, 70, 100 gives 0, 30, 70,
    // 100.
    const struct {
        std::initializer_list<int> a, b;
        int stops;
    } merges[] = { { { 0, 50, 100 }, { 0, 100 }, 3 }, { { 0, 30, 100 }, { 0, 70, 100 }, 4 } };
    for (const auto& m : merges) {
        const std::unique_ptr<CFsBase> mid(Linear(0, m.a)->Blend(*Linear(0, m.b), 1, 2));
        EXPECT_EQ(mid->GetInkCount(), m.stops);
    }
    // Linear into radial: the radial's rule, reversed.
    const std::unique_ptr<CFsBase> mixed(Linear(4500)->Blend(CFsRadial(), 1, 3));
    ASSERT_NE(dynamic_cast<CFsLinear*>(mixed.get()), nullptr);
    EXPECT_EQ(static_cast<CFsLinear*>(mixed.get())->GetAngle(), 4500);
    // Blend can return null, so a caller has to test the result before using it.
    EXPECT_EQ(CFsGraduated().Blend(*Linear(0), 1, 2), nullptr) << "kinds without a rule do not blend";
}

TEST_F(OldStylesTest, ConversionsIntoCurrentFills)
{
    // Current colours state how much they are lightened, the reverse of intensity: tint is 100 -
    // intensity, so 40 becomes 60. The base colour passes on unchanged rather than already
    // lightened.
    const struct {
        int intensity;
        double tint;
    } solids[] = { { 100, 0 }, { 40, 60 } };
    for (const auto& s : solids) {
        CFsSolid solid(RGB(9, 8, 7));
        solid.SetIntensity(s.intensity);
        std::unique_ptr<QuarnGDI::CFill> fill(ConvertOldFillStyle(solid));
        const auto* converted = dynamic_cast<QuarnGDI::CFillSolid*>(fill.get());
        ASSERT_NE(converted, nullptr);
        const auto* colour = dynamic_cast<const QuarnGDI::CRGBColour*>(converted->GetColour());
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->GetColour(), RGB(9, 8, 7));
        EXPECT_DOUBLE_EQ(colour->GetTint(), s.tint);
    }
    // Black at 0 and white at 100 become white at 0 and black at 10000.
    CFsLinear linear;
    std::unique_ptr<QuarnGDI::CFill> fill(ConvertOldFillStyle(linear));
    const auto* gradient = dynamic_cast<QuarnGDI::CFillLinear*>(fill.get());
    ASSERT_NE(gradient, nullptr);
    // Positions grow by a factor of 100 and the direction is mirrored, so the old last stop comes
    // first. Any change to this order must go together with the control points, which fix where
    // position 0 lies.
    const QuarnGDI::ColourIntPairs& stops = gradient->GetColourIntPairs();
    ASSERT_EQ(stops.GetSize(), 2);
    EXPECT_EQ(stops[0].GetPosition(), 0);
    EXPECT_EQ(stops[0].GetColour()->GetRGB(), RGB(255, 255, 255));
    EXPECT_EQ(stops[1].GetPosition(), 10000);
    EXPECT_EQ(stops[1].GetColour()->GetRGB(), RGB(0, 0, 0));
    // Angle 0: from the middle of the default rectangle's left edge to its right.
    const CRect box = QuarnGDI::CFill::GetDefaultControlRect();
    std::unique_ptr<QuarnGDI::CFill> level(ConvertOldFillStyle(*Linear(0)));
    EXPECT_NEAR(level->GetControl(0).x, box.left, 1e-6);
    EXPECT_NEAR(level->GetControl(0).y, box.top + box.Height() / 2, 1e-6);
    EXPECT_NEAR(level->GetControl(1).x, box.right, 1e-6);
    EXPECT_NEAR(level->GetControl(1).y, box.top + box.Height() / 2, 1e-6);

    CFsRadial radial;
    std::unique_ptr<QuarnGDI::CFill> round(ConvertOldFillStyle(radial));
    ASSERT_NE(dynamic_cast<QuarnGDI::CFillRadial*>(round.get()), nullptr);
    EXPECT_EQ(round->GetControl(0).x, box.CenterPoint().x);
    std::unique_ptr<QuarnGDI::CFill> clear(ConvertOldFillStyle(CFsNone()));
    EXPECT_TRUE(clear->IsNone());
    // A style of the bare base class still converts to a real fill, one that draws nothing, so the
    // caller gets an object and not a null pointer.
    std::unique_ptr<QuarnGDI::CFill> unknown(ConvertOldFillStyle(CFsBase()));
    EXPECT_TRUE(unknown->IsNone());

    // Read from an archive and converted in one go.
    CFsSolid stored(RGB(1, 2, 3));
    const Bytes bytes = Write(stored);
    std::unique_ptr<QuarnGDI::CFill> target;
    // ReadOldFillStyle reads one style from the archive and leaves the converted fill in the
    // caller's pointer; the older style itself is not handed out.
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { ReadOldFillStyle(ar, target); });
    ASSERT_NE(dynamic_cast<QuarnGDI::CFillSolid*>(target.get()), nullptr);
}

// Covers reading of line ends, their placing at the end of a line, and their mapping to the ids
// that current line styles use.
TEST_F(OldStylesTest, LineEndsReadPlaceAndMap)
{
    // A base end of version 12 keeps a float after its version byte, of 11 a
    // short; the table end its index after both version bytes.
    const struct {
        const char* what;
        Bytes bytes;
        // -2 is no table index, so it can stand for a base end without clashing with -1, the index
        // of an empty table end.
        int index;  // -2: a base end
    } reads[] = {
        { "a base end of version 13", Bytes().NewClass(10, "CLeBase").Byte(13).Byte(0xEE), -2 },
        { "a base end of version 12", Bytes().NewClass(10, "CLeBase").Byte(12).Dword(0x3F800000).Byte(0xEE), -2 },
        { "a base end of version 11", Bytes().NewClass(10, "CLeBase").Byte(11).Word(7).Byte(0xEE), -2 },
        { "a table end", Bytes().NewClass(10, "CLeTable").Byte(11).Byte(13).Dword(4).Byte(0xEE), 4 },
    };
    // The byte 0xEE stands right after each end in the record. Reading it next proves that the end
    // took exactly its own bytes; one byte too few or too many would misplace whatever follows a
    // line end in a document.
    for (const auto& r : reads) {
        SCOPED_TRACE(r.what);
        std::unique_ptr<CObject> end;
        BYTE next = 0;
        ASSERT_EQ(TestSupport::LoadCause(r.bytes, [&](CArchive& ar) {
                      end.reset(ar.ReadObject(RUNTIME_CLASS(CLeBase)));
                      ar >> next;
                  }),
                  -1);
        ASSERT_NE(end, nullptr);
        auto* table = dynamic_cast<CLeTable*>(end.get());
        EXPECT_EQ(table != nullptr ? table->GetIndex() : -2, r.index);
        EXPECT_EQ(next, 0xEE) << "the byte after the end";
    }

    // The pair of points gives only the line's direction. The place of the head comes from the
    // first argument, which is why the heads below sit at y 500 although these points lie at y 0.
    const CPoint along[2] = { CPoint(0, 0), CPoint(1000, 0) };
    const CLeTable none, arrow(4), other(4);
    // An end without a table entry has empty bounds and cannot be hit, not even exactly on its
    // point.
    EXPECT_TRUE(none.GetBounds(CPoint(5, 5), along, 100).IsRectNull());
    EXPECT_FALSE(none.HitTest(CPoint(5, 5), along, 100, CPoint(5, 5), 10));
    EXPECT_TRUE(arrow.IsEqual(other));
    EXPECT_FALSE(arrow.IsEqual(none));
    // Base ends have nothing to compare and count as unequal, even two fresh ones. Code that looks
    // for changes by IsEqual will see a difference there.
    EXPECT_FALSE(CLeBase().IsEqual(CLeBase()));
    // Widths below 30 give the size of 30; the tip lies on the end point.
    EXPECT_EQ(arrow.GetBounds(CPoint(1000, 500), along, 10), arrow.GetBounds(CPoint(1000, 500), along, 30));
    const CRect bounds = arrow.GetBounds(CPoint(1000, 500), along, 100);
    EXPECT_EQ(bounds.right, 1000);
    // The head reaches back from its tip, so a point 100 behind the tip on the axis is inside even
    // with no tolerance, while a point 100 beyond it stays outside a tolerance of 10.
    EXPECT_TRUE(arrow.HitTest(CPoint(1000, 500), along, 100, CPoint(900, 500), 0));
    EXPECT_FALSE(arrow.HitTest(CPoint(1000, 500), along, 100, CPoint(1100, 500), 10));
    // Pointing the other way, the head lies on the other side of its point.
    const CPoint back[2] = { CPoint(1000, 0), CPoint(0, 0) };
    EXPECT_EQ(arrow.GetBounds(CPoint(1000, 500), back, 100).left, 1000);
    for (int i = 0; i < CLeTable::kEntryCount; ++i)
        EXPECT_FALSE(CLeTable(i).GetBounds(CPoint(0, 0), along, 50).IsRectEmpty()) << "entry " << i;

    // Indices -1 and 27 lie just outside the mapped 0 and 26 and give id 0, the same as a base end
    // or a null pointer. The ids follow no order, so they come from a lookup and not from
    // arithmetic on the index.
    const struct {
        int index;
        int id;
    } maps[] = { { -1, 0 }, { 0, 19 }, { 4, 1 }, { 13, 35 }, { 26, 9 }, { 27, 0 } };
    for (const auto& m : maps) {
        const CLeTable end(m.index);
        EXPECT_EQ(MapOldLineEnd(&end), m.id) << m.index;
    }
    const CLeBase base;
    EXPECT_EQ(MapOldLineEnd(&base), 0);
    EXPECT_EQ(MapOldLineEnd(nullptr), 0);
}

// Covers the stored forms of the solid line from version 10 to the current one, the masks that
// choose which attributes are compared or copied, and the conversion to a line style plus a
// separate fill.
TEST_F(OldStylesTest, LineStylesByVersionAndTheirConversion)
{
    // Width 0 is stored, and read, as 20.
    CLsSolid thin;
    thin.SetWidth(0);
    const Bytes stored = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&thin); });
    // Storing changes the object itself: a width of 0 is raised to 20 in memory as well as in the
    // bytes. Code that needs the 0, for instance to draw nothing, must not store the style first.
    EXPECT_EQ(thin.GetWidth(), 20);
    // EXPECT is used here because ASSERT returns without a value and so does not compile in a
    // lambda that returns the style. After a failed read the result is null.
    const auto read = [](const Bytes& bytes) {
        std::unique_ptr<CLsBase> style;
        EXPECT_EQ(TestSupport::LoadCause(bytes, [&](CArchive& ar) {
                      style.reset(static_cast<CLsBase*>(ar.ReadObject(RUNTIME_CLASS(CLsBase))));
                  }),
                  -1);
        return style;
    };
    EXPECT_EQ(read(stored)->GetWidth(), 20);
    const auto end = [](int index) { return Bytes().NewClass(10, "CLeTable").Byte(11).Byte(13).Dword(DWORD(index)); };
    // Even when a record has no ends, as in version 10, the style must still return a table end,
    // with index -1; GetStartEnd gives a reference and so has no null to offer. The 77 in the
    // version 12 record has to be read past, or the first end would start two bytes early.
    const struct {
        const char* what;
        Bytes bytes;
        int width;
        COLORREF colour;
        bool internal;
        int startIndex;
    } cases[] = {
        { "version 12: colour and a dropped short, no flag",
          Bytes().NewClass(10, "CLsSolid").Byte(12).Dword(0).Dword(RGB(1, 2, 3)).Word(77).Append(end(4)).Append(end(-1)),
          20, RGB(1, 2, 3), false, 4 },
        { "version 10: no ends", Bytes().NewClass(10, "CLsSolid").Byte(10).Dword(60).Dword(RGB(4, 5, 6)).Word(0), 60,
          RGB(4, 5, 6), false, -1 },
        { "version 15: the flag and the unused tint",
          Bytes().NewClass(10, "CLsSolid").Byte(15).Dword(100).Byte(1).Dword(33).Byte(0).Byte(0).Dword(RGB(7, 8, 9)).Dword(0)
              .Append(end(0)).Append(end(26)),
          100, RGB(7, 8, 9), true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CLsBase> style = read(c.bytes);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetWidth(), c.width);
        EXPECT_EQ(style->GetColour().GetRGB(), c.colour);
        EXPECT_EQ(style->IsInternalEnds(), c.internal);
        const auto* start = dynamic_cast<const CLeTable*>(&style->GetStartEnd());
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->GetIndex(), c.startIndex);
    }

    // Stored at the current version and read back whole.
    CLsSolid line;
    line.SetWidth(100);
    line.SetColour(CRefColour(RGB(0, 128, 255), nullptr));
    line.SetInternalEnds(true);
    // The ends are created here and not deleted by the test: the style takes them over. An end
    // must therefore not be shared between two styles.
    line.SetStartEnd(new CLeTable(4));
    line.SetFinishEnd(new CLeTable(27));
    const std::unique_ptr<CLsBase> again = read(TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&line); }));
    // The mask 0x7E has bits 1 to 6 set, so bit 0 is the one left out of this comparison.
    EXPECT_TRUE(again->IsEqual(line, 0x7E));
    CLsSolid other;
    // The mask limits what counts as a difference. A new solid line is 20 wide and the other 100,
    // so they differ in width but agree in kind.
    EXPECT_FALSE(other.IsEqual(line, CLsBase::MaskWidth));
    EXPECT_TRUE(other.IsEqual(line, CLsBase::MaskKind));
    EXPECT_FALSE(CLsNone().IsEqual(line, CLsBase::MaskKind)) << "a solid line is no clear one";
    // Copies just the attributes named by the mask; the start end then equals the other line's by
    // value.
    other.ApplyAttributes(line, CLsBase::MaskWidth | CLsBase::MaskStartEnd);
    EXPECT_EQ(other.GetWidth(), 100);
    EXPECT_TRUE(other.GetStartEnd().IsEqual(line.GetStartEnd()));

    // The width goes from 1440ths of an inch to document units by a factor of 50, so 100 gives
    // 5000. The colour is no longer part of the line style and is converted separately by
    // ConvertOldLineFill below.
    std::unique_ptr<QuarnGDI::CLineStyle> converted(ConvertOldLineStyle(line));
    ASSERT_NE(dynamic_cast<QuarnGDI::CLineStyleSolid*>(converted.get()), nullptr);
    EXPECT_DOUBLE_EQ(converted->GetWidth(), 5000);
    EXPECT_EQ(converted->GetStartLineEnd(), 1) << "table index 4";
    EXPECT_EQ(converted->GetFinishLineEnd(), 0) << "table index 27";
    EXPECT_TRUE(converted->IsInternalEnds());
    std::unique_ptr<QuarnGDI::CLineStyle> none(ConvertOldLineStyle(CLsNone()));
    EXPECT_TRUE(none->IsNone());
    std::unique_ptr<QuarnGDI::CFill> fill(ConvertOldLineFill(line));
    ASSERT_NE(dynamic_cast<QuarnGDI::CFillSolid*>(fill.get()), nullptr);
    EXPECT_EQ(static_cast<QuarnGDI::CFillSolid*>(fill.get())->GetColour()->GetRGB(), RGB(0, 128, 255));
}

// The derived line styles hold a version byte of their own, then a whole line part with its own
// version, then what is special to the kind: a counted pattern or a nib angle.
TEST_F(OldStylesTest, DottedAndCalligraphicLinesReadAndConvert)
{
    const auto end = Bytes().NewClass(10, "CLeTable").Byte(11).Byte(13).Dword(DWORD(-1));
    // A version-12 line part: width, colour and a dropped short, both ends.
    const auto linePart = [&](int width) { return Bytes().Byte(12).Dword(DWORD(width)).Dword(RGB(9, 8, 7)).Word(0).Append(end).Append(end); };
    // The 3 is the number of pattern values after it. Since the pattern is in percent of the
    // width, 50, 60 and 70 become 1000, 1200 and 1400 at a converted width of 40 * 50 = 2000.
    const Bytes dotted = Bytes().NewClass(10, "CLsDotted").Byte(11).Append(linePart(40)).Dword(3).Dword(50).Dword(60).Dword(70);
    const Bytes callig = Bytes().NewClass(10, "CLsCallig").Byte(11).Append(linePart(0)).Word(4500);

    std::unique_ptr<QuarnGDI::CLineStyle> line;
    std::unique_ptr<QuarnGDI::CFill> lineFill;
    ASSERT_EQ(TestSupport::LoadCause(dotted, [&](CArchive& ar) { ReadOldLineStyle(ar, line, lineFill); }), -1);
    const auto* dashed = dynamic_cast<QuarnGDI::CLineStyleDashed*>(line.get());
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(dashed->GetSegmentSpacing(), (std::vector<double> { 1000, 1200, 1400 }))
        << "the pattern read, not preset 0, in percent of the 2000-unit width";
    EXPECT_DOUBLE_EQ(dashed->GetWidth(), 2000);
    EXPECT_EQ(static_cast<QuarnGDI::CFillSolid*>(lineFill.get())->GetColour()->GetRGB(), RGB(9, 8, 7));
    // Reading into the same two pointers replaces the dashed style, so the pointer taken from it
    // above is not valid from here on.
    ASSERT_EQ(TestSupport::LoadCause(callig, [&](CArchive& ar) { ReadOldLineStyle(ar, line, lineFill); }), -1);
    const auto* nib = dynamic_cast<QuarnGDI::CLineStyleCalligraphic*>(line.get());
    ASSERT_NE(nib, nullptr);
    EXPECT_EQ(nib->GetNibAngle(), 13500);
    EXPECT_DOUBLE_EQ(nib->GetWidth(), 1000) << "width 0 reads as 20";

    // Stored at the current version and read back; the kind's own data counts
    // for the kind mask.
    CLsDotted preset(3);
    preset.SetWidth(60);
    CLsCallig pen;
    pen.SetNibAngle(31000);
    // The casts are needed because an initializer list wants one element type, and the two
    // addresses have different ones.
    for (CLsBase* style : { static_cast<CLsBase*>(&preset), static_cast<CLsBase*>(&pen) }) {
        std::unique_ptr<CLsBase> again;
        const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(style); });
        ASSERT_EQ(TestSupport::LoadCause(bytes, [&](CArchive& ar) {
                      again.reset(static_cast<CLsBase*>(ar.ReadObject(RUNTIME_CLASS(CLsBase))));
                  }),
                  -1);
        EXPECT_TRUE(again->IsEqual(*style, 0x7E)) << style->GetRuntimeClass()->m_lpszClassName;
    }
    // The pattern belongs to the kind, so two dotted lines with different presets differ under the
    // kind mask while their equal widths still match. The same holds for nib angles of
    // calligraphic lines.
    EXPECT_FALSE(CLsDotted(0).IsEqual(CLsDotted(4), CLsBase::MaskKind));
    EXPECT_TRUE(CLsDotted(0).IsEqual(CLsDotted(4), CLsBase::MaskWidth));
    EXPECT_FALSE(CLsCallig().IsEqual(pen, CLsBase::MaskKind));
    // The highest preset used is 4, and 5 is refused in the constructor. The exception is thrown
    // by pointer, as MFC does, so the expected type is a pointer too.
    EXPECT_THROW(CLsDotted(5), CKAssertException*);
    EXPECT_EQ(CLsDotted(1).GetPattern().GetSize(), 4);

    // The nib vector is half the width laid along the nib angle: width 20 at 0 gives (10, 0) and
    // at 9000 gives (0, 10). A full turn added to the angle makes no difference.
    const struct {
        int angle, width;
        CPoint nib;
    } nibs[] = { { 0, 20, CPoint(10, 0) }, { 9000, 20, CPoint(0, 10) }, { 36000 + 9000, 20, CPoint(0, 10) } };
    for (const auto& n : nibs) {
        CLsCallig c;
        c.SetNibAngle(n.angle);
        c.SetWidth(n.width);
        EXPECT_EQ(c.NibVector(), n.nib) << n.angle;
    }
}

// Cutting walks along the polyline and hands out each dash as a polyline of its own. The tests fix
// what happens at a vertex, at the end of the line and for patterns the walk cannot use.
TEST_F(OldStylesTest, DottedLinesCutTheirDashes)
{
    // Copies the dashes into standard vectors, which gtest can compare and print.
    const auto dashes = [](CLsDotted& style, std::initializer_list<CPoint> points) {
        std::vector<std::vector<CPoint>> out;
        for (const CArrayPoint& dash : style.Dashes(points.begin(), static_cast<int>(points.size()))) {
            out.emplace_back();
            for (int i = 0; i < dash.GetSize(); ++i)
                out.back().push_back(dash[i]);
        }
        return out;
    };
    using Dashes = std::vector<std::vector<CPoint>>;
    // At width 20 a dash of 24 units is 120 percent of the width. The last dash of the first case
    // starts at 96 and is cut off at 100, where the line ends.
    CLsDotted preset0(0);
    preset0.SetWidth(20);
    EXPECT_EQ(dashes(preset0, { CPoint(0, 0), CPoint(100, 0) }),
              (Dashes { { CPoint(0, 0), CPoint(24, 0) }, { CPoint(48, 0), CPoint(72, 0) }, { CPoint(96, 0), CPoint(100, 0) } }))
        << "24-unit dashes and gaps";
    // The dash would end at 24 and leave a stump of 1 unit. As 1 is less than a tenth of the dash,
    // 2.4, the dash is drawn on to the vertex instead.
    EXPECT_EQ(dashes(preset0, { CPoint(0, 0), CPoint(25, 0) }), (Dashes { { CPoint(0, 0), CPoint(25, 0) } }))
        << "within a tenth of the dash beyond its end: ends at the vertex";
    // 20 units are used up to the corner and 4 remain after it. The corner point has to stay in
    // the dash, or the stroke would cut across it. The 16 units left on the second side fall into
    // the gap.
    EXPECT_EQ(dashes(preset0, { CPoint(0, 0), CPoint(20, 0), CPoint(20, 20) }),
              (Dashes { { CPoint(0, 0), CPoint(20, 0), CPoint(20, 4) } }))
        << "a dash runs round a corner";
    EXPECT_TRUE(dashes(preset0, { CPoint(5, 5) }).empty()) << "one point draws nothing";

    // 1000 percent of width 20 is a dash of 200 units, twice the line's length of 100, so the
    // first dash takes in both sides.
    CLsDotted longer(0);
    CArrayLong pattern;
    pattern.Add(1000);
    pattern.Add(1000);
    longer.SetPattern(pattern);
    EXPECT_EQ(dashes(longer, { CPoint(0, 0), CPoint(50, 0), CPoint(50, 50) }),
              (Dashes { { CPoint(0, 0), CPoint(50, 0), CPoint(50, 50) } }))
        << "a pattern longer than the line strokes it whole";

    // Patterns that could never move along the line draw it plain.
    const struct {
        const char* what;
        std::vector<LONG> values;
        int width;
    } plain[] = { { "a zero value", { 120, 0 }, 20 }, { "a negative value", { -5, 120 }, 20 }, { "empty", {}, 20 },
                  { "shorter than a unit at this width", { 1, 1 }, 20 } };
    for (const auto& p : plain) {
        CLsDotted style(0);
        CArrayLong values;
        for (LONG v : p.values)
            values.Add(v);
        style.SetPattern(values);
        style.SetWidth(p.width);
        EXPECT_FALSE(style.CutsDashes()) << p.what;
        EXPECT_EQ(dashes(style, { CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 300) }),
                  (Dashes { { CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 300) } }))
            << p.what;
    }
}

// Goes from the stored shadow to its transform and bounds and on to blends. Offsets are
// percentages of the object, so transform and bounds mean something only once SetReference has
// given the object's rectangle.
TEST_F(OldStylesTest, ShadowsByVersionTheirTransformsAndBlends)
{
    // A version-11 shadow keeps an ink: its tint is the opacity.
    const Bytes version11 = Bytes().NewClass(10, "CSsSimple").Byte(11).Byte(11).Dword(RGB(10, 20, 30)).Word(40)
                                .Word(5).Word(6).Word(100).Word(100);
    std::unique_ptr<CSsBase> read;
    ASSERT_EQ(TestSupport::LoadCause(version11, [&](CArchive& ar) {
                  read.reset(static_cast<CSsBase*>(ar.ReadObject(RUNTIME_CLASS(CSsBase))));
              }),
              -1);
    // The stored tint is a percentage and the opacity runs to 255: 40 percent of 255 is 102. This
    // version has no blur, which therefore reads as 0, and the four words after the tint are two
    // offsets and two scales.
    EXPECT_EQ(read->GetOpacity(), 102);
    EXPECT_EQ(read->GetColour().GetRGB(), RGB(10, 20, 30));
    EXPECT_EQ(read->GetBlur(), 0);
    EXPECT_EQ(static_cast<CSsSimple*>(read.get())->GetOffsetY(), 6);

    // The current form of each kind, stored and read back.
    CSsSimple simple;
    simple.SetOffset(10, 20);
    simple.SetOpacity(200);
    simple.SetBlur(4);
    CSsSlanted slanted;
    slanted.SetShear(1000, 500);
    CSsNone none;
    for (CSsBase* shadow : { static_cast<CSsBase*>(&simple), static_cast<CSsBase*>(&slanted), static_cast<CSsBase*>(&none) }) {
        SCOPED_TRACE(shadow->GetRuntimeClass()->m_lpszClassName);
        const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(shadow); });
        std::unique_ptr<CSsBase> again;
        ASSERT_EQ(TestSupport::LoadCause(bytes, [&](CArchive& ar) {
                      again.reset(static_cast<CSsBase*>(ar.ReadObject(RUNTIME_CLASS(CSsBase))));
                  }),
                  -1);
        EXPECT_EQ(again->GetRuntimeClass(), shadow->GetRuntimeClass());
        EXPECT_EQ(again->GetOpacity(), shadow->GetOpacity());
        EXPECT_EQ(again->GetBlur(), shadow->GetBlur());
    }

    // Offsets of (10, 20) percent of the smaller side of 200 x 100 move by (10, 20).
    simple.SetReference(CRect(0, 0, 200, 100));
    CPoint moved(0, 0);
    simple.GetShadowTransform().ApplyTo(moved);
    EXPECT_EQ(moved, CPoint(10, 20));
    EXPECT_EQ(simple.GetRectBounds(), CRect(10 - 40, 20 - 40, 210 + 40, 120 + 40)) << "blur 4 grows it by 40";
    // At the ends of the coordinate range the blur grows it as far as the range goes.
    constexpr LONG kLeast = std::numeric_limits<LONG>::min(), kMost = std::numeric_limits<LONG>::max();
    // Growing kLeast by 40 to the left, or kMost to the right, would pass the end of LONG and wrap
    // to the other side. The edge has to stay at the limit instead.
    CSsSimple edge;
    edge.SetBlur(4);
    edge.SetReference(CRect(kLeast, kLeast, kLeast + 10, kLeast + 10));
    EXPECT_EQ(edge.GetRectBounds().left, kLeast);
    edge.SetReference(CRect(kMost - 10, kMost - 10, kMost, kMost));
    EXPECT_EQ(edge.GetRectBounds().right, kMost);
    CSsSimple low;
    low.SetReference(CRect(0, 0, 200, 100));
    low.SetScale(100, 50);
    EXPECT_EQ(low.GetRectBounds(), CRect(0, 50, 200, 100)) << "half the height, toward the bottom";
    // A new slanted shadow has a shear of 315 degrees and three quarters of the height. The shear
    // entry is itself scaled by that height, so it has to be divided by m22 to get the tangent,
    // -1, back.
    const Q2DLtGeneral shear = CSsSlanted().GetShadowTransform();
    EXPECT_NEAR(shear.GetM22(), 0.75, 1e-9);
    EXPECT_NEAR(shear.GetM12() / shear.GetM22(), -1, 1e-9) << "tan(315 degrees) in x";

    // Slanted angles blend the shorter way; a clear shadow blends as none.
    CSsSlanted a, b;
    a.SetShear(35000, 0);
    b.SetShear(1000, 0);
    const std::unique_ptr<CSsBase> mid(a.Blend(b, 1, 2));
    ASSERT_NE(dynamic_cast<CSsSlanted*>(mid.get()), nullptr);
    EXPECT_EQ(static_cast<CSsSlanted*>(mid.get())->GetShearX(), 0);
    const std::unique_ptr<CSsBase> noneMid(CSsNone().Blend(CSsNone(), 1, 2));
    EXPECT_TRUE(noneMid->IsNone());
    // Coming from no shadow, the step takes its kind from the other shadow and grows out of
    // nothing: half of offset 10 is 5.
    const std::unique_ptr<CSsBase> fade(CSsNone().Blend(simple, 1, 2));
    ASSERT_NE(dynamic_cast<CSsSimple*>(fade.get()), nullptr);
    EXPECT_EQ(static_cast<CSsSimple*>(fade.get())->GetOffsetX(), 5);
}

// An older shadow is converted in two stages. Reading leaves the effect with percentages and a
// legacy mode of 1 for simple or 2 for slanted; the first measure, or storing, turns these into
// units of the object and sets the mode to 0.
TEST_F(OldStylesTest, OlderShadowsBecomeDropShadowsPlacedOnTheirObject)
{
    CSsSlanted slanted;
    slanted.SetOffset(10, 0);
    slanted.SetBlur(4);
    CSsSlanted upright;
    upright.SetShear(0, 0);
    const struct {
        const char* what;
        Bytes bytes;
        int mode;
        double slant[4];  // as the effect holds it once read
        double offsetX, offsetY;
        double placed[4];  // once placed on a 2000 x 1000 object
        double placedX, placedY;
        COLORREF colour;
        LONG opacity;
        double blur;
    } cases[] = {
        { "version 11 simple: tint 40 is the opacity",
          Bytes().NewClass(10, "CSsSimple").Byte(11).Byte(11).Dword(RGB(10, 20, 30)).Word(40).Word(5).Word(6).Word(100).Word(100),
          1, { 1, 0, 0, 1 }, 5, 6, { 1, 0, 0, 1 }, 50, 60, RGB(10, 20, 30), 102, 0 },
        { "slanted at 315 degrees, scaled to 75 percent in height",
          TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&slanted); }), 2, { 1, -1, 0, 0.75 }, 10, 0,
          { 1, -0.75, 0, 0.75 }, 100, 0, RGB(0, 0, 0), 127, 3000 },
        { "slanted with both angles 0: no shear", TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&upright); }),
          2, { 1, 0, 0, 0.75 }, 0, 0, { 1, 0, 0, 0.75 }, 0, 0, RGB(0, 0, 0), 127, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(CRect(1000, 0, 3000, 1000));
        // Without a line the measured bounds are just the 2000 x 1000 rectangle the expected
        // numbers are based on.
        object->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
        object->SetEffectsOption(false);  // the object keeps a holder of its own
        // The object gives its effects out as const; the reader has to change them in place, since
        // the placing later needs the object they belong to.
        CDoFX& effects = *const_cast<CDoFX*>(object->GetEffectsHolder());
        ASSERT_EQ(TestSupport::LoadCause(c.bytes, [&](CArchive& ar) { ReadOldShadow(ar, effects); }), -1);
        EXPECT_EQ(effects.GetLegacyShadowMode(), c.mode);
        const Raster::CDropShadowEffect* shadow = effects.GetDropShadow();
        ASSERT_NE(shadow, nullptr);
        double m[4];
        shadow->GetSlant(m);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(m[i], c.slant[i], 1e-4) << i;
        EXPECT_DOUBLE_EQ(shadow->GetOffsetX(), c.offsetX);
        EXPECT_DOUBLE_EQ(shadow->GetOffsetY(), c.offsetY);
        EXPECT_EQ(shadow->GetColour(), c.colour);
        EXPECT_EQ(shadow->GetOpacity(), c.opacity);
        EXPECT_DOUBLE_EQ(shadow->GetBlur(), c.blur);

        // The first measure of the effects places the shadow, once.
        effects.GetOutputRect(object->GetBoundsRect(1));
        EXPECT_EQ(effects.GetLegacyShadowMode(), 0);
        // The effect is fetched again rather than reached through the earlier pointer, in case the
        // placing has put another one in its stead.
        shadow = effects.GetDropShadow();
        shadow->GetSlant(m);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(m[i], c.placed[i], 1e-4) << i;
        EXPECT_NEAR(shadow->GetOffsetX(), c.placedX, 1e-6);
        EXPECT_NEAR(shadow->GetOffsetY(), c.placedY, 1e-6);
        // A second placing would take the units for percentages: an offset of 100 would turn into
        // 1000 on this object. The mode of 0 is what prevents it.
        effects.GetOutputRect(object->GetBoundsRect(1));
        EXPECT_NEAR(effects.GetDropShadow()->GetOffsetX(), c.placedX, 1e-6);
    }

    // A shadow of no kind is dropped; one still waiting is placed before it
    // is stored.
    Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(CRect(0, 0, 1000, 1000));
    object->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
    object->SetEffectsOption(false);
    CDoFX& effects = *const_cast<CDoFX*>(object->GetEffectsHolder());
    CSsNone none;
    ASSERT_EQ(TestSupport::LoadCause(TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&none); }),
                                     [&](CArchive& ar) { ReadOldShadow(ar, effects); }),
              -1);
    EXPECT_EQ(effects.GetDropShadow(), nullptr);
    CSsSimple simple;
    simple.SetOffset(10, 10);
    // The arguments after the shadow are the mode and the two shear angles, which are 0 for a
    // simple shadow.
    ConvertOldShadow(effects, simple, 1, 0, 0);
    // Serialize places the waiting shadow first, so that no percentages reach the archive: 10
    // percent of 1000 is stored as 100. The bytes themselves are not needed here.
    TestSupport::StoreArchive([&](CArchive& ar) { effects.Serialize(ar); });
    EXPECT_EQ(effects.GetLegacyShadowMode(), 0);
    EXPECT_NEAR(effects.GetDropShadow()->GetOffsetX(), 100, 1e-6);
}

// An older drawing's styles read from their records, converted, fitted to
// their objects and drawn; the picture is for people to look at.
TEST_F(OldStylesTest, AnOlderDrawingAfterItsConversion)
{
    // Stores the old line and reads it through ReadOldLineStyle, so the record form is part of
    // what is drawn. A failed ASSERT leaves only this lambda: the object keeps its former style
    // and the test goes on.
    const auto readLine = [](CLsBase& old, CBaseDo& object) {
        std::unique_ptr<QuarnGDI::CLineStyle> line;
        std::unique_ptr<QuarnGDI::CFill> fill;
        const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&old); });
        ASSERT_EQ(TestSupport::LoadCause(bytes, [&](CArchive& ar) { ReadOldLineStyle(ar, line, fill); }), -1);
        object.SetLineStyle(*line, QuarnGDI::CLineStyle::MaskAll);
        object.SetLineFill(*fill);
    };
    const auto readFill = [](CFsBase& old, CBaseDo& object) {
        std::unique_ptr<QuarnGDI::CFill> fill;
        const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&old); });
        ASSERT_EQ(TestSupport::LoadCause(bytes, [&](CArchive& ar) { ReadOldFillStyle(ar, fill); }), -1);
        // Laid out for the default control rectangle, as the oldest records
        // leave it; fitted below as the spread reader fits them.
        fill->Transform(QuarnGDI::CFill::GetDefaultControlRect(), object.GetBoundsRect(2));
        object.SetFill(*fill, false, true);
    };

    // The pixel checks on the shadow at the end rely on filter effects being drawn.
    CPreferences::View().SetDrawFilterEffects(TRUE);
    Kernel::CPtr<CSpread> spread = new CSpread;
    CLayer* layer = spread->GetLayer(0);
    // A box with a graded fill, left to right, and a dotted red line.
    Kernel::CPtr<CPolyCurveDo> box = ObjectsTest::MakeRect(CRect(36000, 36000, 396000, 252000));
    CFsLinear graded;
    graded.SetAngle(0);
    graded.Reset(RGB(0, 60, 200));
    graded.SetInkColour(1, RGB(250, 210, 0));
    readFill(graded, *box);
    CLsDotted dots(1);
    // The converted width is 120 * 50 = 6000 units, or 6 pixels of the picture; the nib below
    // comes to 400 * 50 = 20000 units, 20 pixels.
    dots.SetWidth(120);
    dots.SetColour(CRefColour(RGB(200, 0, 0), nullptr));
    readLine(dots, *box);
    layer->Add(box.Get());
    // A zigzag stroked by a flat nib.
    Q2DCurve zig;
    zig.StartCurve(CPoint(450000, 240000));
    zig.AddLine(CPoint(520000, 60000));
    zig.AddLine(CPoint(590000, 240000));
    zig.AddLine(CPoint(660000, 60000));
    Kernel::CPtr<CPolyCurveDo> pen = new CPolyCurveDo(zig);
    CLsCallig nib;
    nib.SetWidth(400);
    nib.SetColour(CRefColour(RGB(0, 90, 40), nullptr));
    readLine(nib, *pen);
    layer->Add(pen.Get());
    // A solid disc-coloured box casting an older slanted shadow.
    Kernel::CPtr<CPolyCurveDo> caster = ObjectsTest::MakeRect(CRect(720000, 72000, 900000, 252000));
    caster->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
    CFsSolid solid(RGB(240, 120, 0));
    readFill(solid, *caster);
    caster->SetEffectsOption(false);
    CSsSlanted slanted;
    slanted.SetOffset(20, 0);
    slanted.SetOpacity(160);
    slanted.SetBlur(6);
    slanted.SetColour(CRefColour(RGB(40, 40, 90), nullptr));
    // This shadow is converted directly, without a record. Mode 2 marks it as slanted, and its two
    // shear angles have to be passed along because the effect takes them from the arguments.
    ConvertOldShadow(*const_cast<CDoFX*>(caster->GetEffectsHolder()), slanted, 2, slanted.GetShearX(), slanted.GetShearY());
    layer->Add(caster.Get());

    QuarnGDI::CBitmapRC target;
    const CRect sheet(0, 0, 1008000, 288000);
    // The sheet of 1008000 x 288000 units on 1008 x 288 pixels makes one pixel 1000 units, the
    // factor by which the pixel lookup below divides.
    ASSERT_TRUE(target.Create(1008, 288, &sheet));
    target.Clear(RGB(255, 255, 255));
    QuarnGDI::CRenderContextStack stack(&target);
    spread->Render(stack, CSpread::DrawFlagLayers);
    std::filesystem::create_directories(VN_PICTURES_DIR);
    const std::string path = (std::filesystem::path(VN_PICTURES_DIR) / "older-styles.png").string();
    EXPECT_TRUE(target.GetBitmap()->Save(CString(path.c_str()))) << path;

    const auto pixel = [&](int x, int y) { return target.GetPixel(x / 1000, y / 1000) & 0xFFFFFF; };
    // The low byte of a pixel is blue here. The yellow stop has 0 and the blue stop 200, so the
    // comparison tells which of them ended up on which side.
    const DWORD left = pixel(60000, 150000), right = pixel(370000, 150000);
    EXPECT_LT(left & 0xFF, right & 0xFF) << "the first stop, blue, ends on the right: stops are mirrored";
    EXPECT_EQ(caster->GetEffectsHolder()->GetLegacyShadowMode(), 0) << "drawing placed the shadow";
    // The box ends at x 900000 and the offset of 20 percent of its 180000 side moves the shadow
    // only to 936000. A point at 950000 is therefore reached by the slant and not by the offset
    // alone.
    EXPECT_NE(pixel(950000, 200000), DWORD(0xFFFFFF)) << "the shadow slants out right of its box";
    EXPECT_EQ(pixel(700000, 200000), DWORD(0xFFFFFF)) << "and not to its left";
}

// Checks the arithmetic of bands and rings first, then the clipping of a shape to a band, and last
// the pixels that come of both.
TEST_F(OldStylesTest, GradedFillsDrawInBands)
{
    EXPECT_EQ(GradedBandCount(200, 0), 80) << "on screen";
    EXPECT_EQ(GradedBandCount(200, 1), 200) << "printing";
    EXPECT_EQ(GradedBandCount(200, 4), 200) << "exporting";
    std::vector<int> heights;
    // 10 divided into 4 bands leaves 2 over, which go to the last two bands as one unit each. The
    // heights must add up to the whole span, or a strip would stay unpainted.
    for (const CBandSpan& band : LinearBandSpans(0, 10, 4))
        heights.push_back(band.height);
    EXPECT_EQ(heights, (std::vector<int> { 2, 2, 3, 3 }));
    // Ring 0 is the outermost. With 4 rings over a radius of 100 each is 25 wide, so ring 0 ends
    // at 75 on its inner side, and the last one reaches the centre and is a full disc.
    EXPECT_EQ(RingInnerRadius(0, 100, 4), 75);
    EXPECT_EQ(RingInnerRadius(3, 100, 4), 0);

    // A concave shape cut by a band keeps the band's parts of it only.
    CArrayPolyPoint ell;
    CArrayPoint points;
    for (const CPoint& p : { CPoint(0, 0), CPoint(10, 0), CPoint(10, 4), CPoint(4, 4), CPoint(4, 10), CPoint(0, 10) })
        points.Add(p);
    ell.AddPolygon(points);
    // Between y 2 and 6 the shape is 10 wide down to y 4 and 4 wide below it. The bounds of 0 to
    // 10 show that the wide part was kept, and the check on y that nothing sticks out of the band.
    const CArrayPolyPoint band = ClipPolygonsToBand(ell, 2, 6);
    ASSERT_EQ(band.GetPolygonCount(), 1);
    CRect bounds(band.m_points[0], band.m_points[0]);
    for (int i = 0; i < band.m_points.GetSize(); ++i) {
        EXPECT_TRUE(band.m_points[i].y >= 2 && band.m_points[i].y <= 6) << i;
        bounds.left = std::min(bounds.left, band.m_points[i].x);
        bounds.right = std::max(bounds.right, band.m_points[i].x);
    }
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 10);
    EXPECT_EQ(ClipPolygonsToBand(ell, 20, 30).GetPolygonCount(), 0);

    // Three old fills on a surface in device units: a linear box (four
    // points: cut exactly), a linear hexagon on screen (clipped by GDI) and a
    // radial box.
    const int w = 660, h = 220;
    BITMAPINFO bmi {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so row 0 is the top one and a pixel is found at
    // y * w + x. At 32 bits per pixel the rows have no padding.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    CDC cdc;
    cdc.Attach(::CreateCompatibleDC(nullptr));
    HBITMAP bitmap = ::CreateDIBSection(cdc.GetSafeHdc(), &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // The bitmap selected before is kept, because GDI does not delete a bitmap while it is
    // selected into a context; it has to go back in before the cleanup at the end.
    HGDIOBJ old = ::SelectObject(cdc.GetSafeHdc(), bitmap);
    auto* bits = static_cast<uint32_t*>(pBits);
    std::fill(bits, bits + size_t(w) * h, 0xFFFFFFu);
    CDrawContext dc;
    dc.m_pDC = &cdc;
    const auto polygon = [](std::initializer_list<CPoint> corners) {
        CArrayPolyPoint shape;
        CArrayPoint p;
        for (const CPoint& c : corners)
            p.Add(c);
        shape.AddPolygon(p);
        return shape;
    };
    CFsLinear down;
    down.Reset(RGB(0, 60, 200));
    down.SetInkColour(1, RGB(250, 210, 0));
    // The context has no flags set and so counts as the screen, where 200 bands are cut down to
    // 80. That is why the colours are compared with ColourAt(..., 80) below.
    down.SetBandCount(200);
    FillGradedPolyPolygon(dc, down, polygon({ CPoint(10, 10), CPoint(210, 10), CPoint(210, 210), CPoint(10, 210) }), nullptr);
    CFsLinear across;
    // Copies colours and stops from the first fill, after which only the angle and the band count
    // differ. Its 12 bands are below the screen limit and are kept.
    across.CopyFrom(&down);
    across.SetAngle(0);
    across.SetBandCount(12);
    const CArrayPolyPoint hexagon = polygon(
        { CPoint(270, 10), CPoint(390, 10), CPoint(430, 110), CPoint(390, 210), CPoint(270, 210), CPoint(230, 110) });
    FillGradedPolyPolygon(dc, across, hexagon, nullptr);
    CFsRadial radial;
    radial.Reset(RGB(200, 0, 60));
    radial.SetBandCount(10);
    FillGradedPolyPolygon(dc, radial, polygon({ CPoint(450, 10), CPoint(650, 10), CPoint(650, 210), CPoint(450, 210) }), nullptr);

    QuarnGDI::CLtBitmap picture;
    ASSERT_TRUE(picture.Create(w, h, 32));
    // GDI does not keep a useful alpha value in the top byte, so it is set to full for the saved
    // picture to be opaque.
    for (int i = 0; i < w * h; ++i)
        reinterpret_cast<uint32_t*>(picture.GetBits())[i] = bits[i] | 0xFF000000u;
    std::filesystem::create_directories(VN_PICTURES_DIR);
    const std::string path = (std::filesystem::path(VN_PICTURES_DIR) / "older-graded-fills.png").string();
    EXPECT_TRUE(picture.Save(CString(path.c_str()))) << path;
    const auto at = [&](int x, int y) { return bits[size_t(y) * w + x] & 0xFFFFFF; };
    // A bitmap pixel holds red in bits 16 to 23 and blue in the low byte, the reverse of a
    // COLORREF, so the two have to be swapped before comparing.
    const auto bgr = [](COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); };
    // 200 rows in 80 bands give heights of 2 and 3. Row 11 lies in the first band, rows 10 and 11,
    // and row 208 in the last, rows 207 to 209. With no gradient rectangle passed, the bands span
    // the shape's own bounds.
    EXPECT_EQ(at(100, 11), bgr(down.ColourAt(0, 80))) << "angle 9000: band 0 at the top";
    EXPECT_EQ(at(100, 208), bgr(down.ColourAt(79, 80))) << "the last of 80 bands at the bottom";
    // At y 20 the hexagon's slanting left edge is at x 266, so x 235 lies inside its bounding box
    // but outside the shape. An unclipped band would have painted it.
    EXPECT_EQ(at(235, 20), 0xFFFFFFu) << "outside the hexagon's corner the clip keeps the background";
    EXPECT_EQ(at(550, 110), bgr(radial.ColourAt(9, 10))) << "the radial centre";
    ::SelectObject(cdc.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
    cdc.DeleteDC();
}

namespace {

// A white 32-bit surface in device units.
struct CSurface
{
    // Ties a memory context, a bitmap and a drawing context together for one test. The drawing
    // context points at this object's own cdc, so a surface has to stay where it was built and
    // outlive any drawing through it.
    CSurface(int width, int height) : w(width), h(height)
    {
        BITMAPINFO bmi {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        cdc.Attach(::CreateCompatibleDC(nullptr));
        bitmap = ::CreateDIBSection(cdc.GetSafeHdc(), &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
        old = ::SelectObject(cdc.GetSafeHdc(), bitmap);
        std::fill(Bits(), Bits() + size_t(w) * h, 0xFFFFFFu);
        dc.m_pDC = &cdc;
    }
    // The earlier bitmap goes back in first, so that the surface's own is no longer selected when
    // it is deleted, and the context goes last. Being a destructor, this also runs when an ASSERT
    // leaves a test early.
    ~CSurface()
    {
        ::SelectObject(cdc.GetSafeHdc(), old);
        ::DeleteObject(bitmap);
        cdc.DeleteDC();
    }
    uint32_t* Bits() { return static_cast<uint32_t*>(pBits); }
    // Drops the top byte, which GDI leaves without meaning. The coordinates are not checked, so
    // they must lie within w and h.
    uint32_t At(int x, int y) { return Bits()[size_t(y) * w + x] & 0xFFFFFF; }
    static uint32_t Bgr(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

    int w, h;
    CDC cdc;
    HBITMAP bitmap { nullptr };
    HGDIOBJ old { nullptr };
    // The pixel memory belongs to the bitmap and is gone once that is deleted; nothing frees it
    // separately.
    void* pBits { nullptr };
    // Without flags it draws as on screen; the tests set m_dwFlags to 1 to draw as in print.
    CDrawContext dc;
};

// Gives the rectangle as a polygon of four points in order round its edge, the form the fill
// functions take.
CArrayPolyPoint Box(const CRect& r)
{
    CArrayPolyPoint shape;
    CArrayPoint p;
    for (const CPoint& c : { CPoint(r.left, r.top), CPoint(r.right, r.top), CPoint(r.right, r.bottom), CPoint(r.left, r.bottom) })
        p.Add(c);
    shape.AddPolygon(p);
    return shape;
}

} // namespace

// Printing cuts radial rings from the shape exactly, as it cuts linear
// bands; no band count, however large, keeps it busy; swatches show each kind.
TEST_F(OldStylesTest, PrintedRingsAreExactBandsAreCappedAndSwatchesShowEachKind)
{
    // Screen drawing stops at 80 bands and printing at 4096, and a count below 1 is raised to 1,
    // so that a division by the count has something to divide by.
    EXPECT_EQ(GradedBandCount(2147483647, 1), 4096);
    EXPECT_EQ(GradedBandCount(2147483647, 0), 80);
    EXPECT_EQ(GradedBandCount(-5, 1), 1);

    CFsRadial radial;
    radial.Reset(RGB(200, 0, 60));
    radial.SetBandCount(10);
    const CArrayPolyPoint hexagon = [] {
        CArrayPolyPoint shape;
        CArrayPoint p;
        for (const CPoint& c : { CPoint(40, 10), CPoint(160, 10), CPoint(200, 100), CPoint(160, 190), CPoint(40, 190), CPoint(0, 100) })
            p.Add(c);
        shape.AddPolygon(p);
        return shape;
    }();
    // Both surfaces get the same 10 rings, as 10 is below either limit; only the way of keeping
    // them inside the hexagon differs. The allowance is a fiftieth of 42000 pixels, 840, for edges
    // that round differently.
    CSurface screen(210, 200), print(210, 200);
    FillGradedPolyPolygon(screen.dc, radial, hexagon, nullptr);
    print.dc.m_dwFlags = 1;
    FillGradedPolyPolygon(print.dc, radial, hexagon, nullptr);
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 210; ++x)
            differ += screen.At(x, y) != print.At(x, y);
    EXPECT_LT(differ, 210 * 200 / 50) << "the exact rings cover what the clipped ones do, edges aside";
    EXPECT_EQ(print.At(100, 100), CSurface::Bgr(radial.ColourAt(9, 10)));
    EXPECT_EQ(print.At(2, 20), 0xFFFFFFu) << "outside the hexagon";

    // A shape wholly inside one ring takes that ring's colour only.
    CPoint centre;
    int radius = 0;
    const CRect gradient(0, 0, 200, 200);
    radial.GetGeometry(gradient, centre, radius);
    // The inner radius of ring 1 is the outer radius of ring 2. For a radius of 141, the distance
    // from (100, 100) to a corner, ring 2 runs from 98 to 112. The small box is set around the
    // middle, 105, where its 6 units fit within the ring and the surface's 210 columns.
    const int outer = RingInnerRadius(1, radius, 10), inner = RingInnerRadius(2, radius, 10);
    const int mid = (outer + inner) / 2;
    const CRect small(centre.x + mid - 3, centre.y - 3, centre.x + mid + 3, centre.y + 3);
    const CArrayPolyPoint cut = ClipPolygonsToCircle(Box(small), centre, outer);
    ASSERT_EQ(cut.GetPolygonCount(), 1);
    EXPECT_EQ(cut.m_points.GetSize(), 4) << "a polygon inside the circle is kept as it is";
    // The box lies wholly beyond the inner circle, so clipping to that circle must leave no
    // polygon at all.
    EXPECT_EQ(ClipPolygonsToCircle(Box(small), centre, inner).GetPolygonCount(), 0);
    CSurface one(210, 200);
    one.dc.m_dwFlags = 1;
    // The gradient rectangle is passed, so the rings are laid over the 200 x 200 area. With a null
    // pointer they would be fitted to the small box and it would show all ten.
    FillGradedPolyPolygon(one.dc, radial, Box(small), &gradient);
    EXPECT_EQ(one.At(small.CenterPoint().x, small.CenterPoint().y), CSurface::Bgr(radial.ColourAt(2, 10)));

    // Rings far beyond GDI's coordinates are cut exactly on screen too, and
    // a count near 2^31 paints no more than the cap.
    CFsRadial huge;
    huge.Reset(RGB(0, 0, 0));
    huge.SetInkColour(1, RGB(0, 0, 255));
    huge.SetBandCount(2147483647);
    // Centred on the origin, reaching to a corner 2.8 billion units away.
    huge.SetCentreOffset(CPoint(-100, -100));
    const CRect distant(0, 0, 2000000000, 2000000000);
    CSurface wide(100, 100);
    FillGradedPolyPolygon(wide.dc, huge, Box(CRect(10, 10, 90, 90)), &distant);
    // With 80 rings even the innermost is about 35 million units across its radius, so the whole
    // 100 x 100 surface lies inside it.
    EXPECT_EQ(wide.At(50, 50), CSurface::Bgr(huge.ColourAt(79, 80))) << "the innermost ring";
    CFsLinear many;
    many.SetBandCount(2147483647);
    // Printing allows the most bands, so these two fills are the heaviest ones. They have no pixel
    // to compare; the point is that they return within a reasonable time.
    wide.dc.m_dwFlags = 1;
    FillGradedPolyPolygon(wide.dc, many, Box(CRect(0, 0, 100, 100)), nullptr);
    FillGradedPolyPolygon(wide.dc, huge, Box(CRect(0, 0, 100, 100)), nullptr);

    // Swatches.
    CSurface swatch(200, 50);
    CFsLinear strips;
    strips.Reset(RGB(0, 60, 200));
    strips.SetInkColour(1, RGB(250, 210, 0));
    DrawOldFillPreview(swatch.cdc, CFsNone(), CRect(0, 0, 50, 50));
    DrawOldFillPreview(swatch.cdc, CFsSolid(RGB(10, 200, 30)), CRect(50, 0, 100, 50));
    DrawOldFillPreview(swatch.cdc, strips, CRect(100, 0, 150, 50));
    DrawOldFillPreview(swatch.cdc, radial, CRect(150, 0, 200, 50));
    EXPECT_EQ(swatch.At(25, 25), 0u) << "the crossing of the clear swatch's diagonals";
    // The clear swatch's diagonals pass x 40 at y 10 and 40, so y 20 is well away from both and
    // shows the background.
    EXPECT_EQ(swatch.At(40, 20), 0xFFFFFFu);
    EXPECT_EQ(swatch.At(75, 25), CSurface::Bgr(RGB(10, 200, 30)));
    EXPECT_EQ(swatch.At(125, 2), CSurface::Bgr(strips.ColourAt(0, 5)));
    EXPECT_EQ(swatch.At(125, 48), CSurface::Bgr(strips.ColourAt(4, 5)));
    EXPECT_EQ(swatch.At(175, 25), CSurface::Bgr(radial.ColourAt(4, 5)));
    EXPECT_EQ(swatch.At(151, 1), CSurface::Bgr(radial.ColourAt(0, 5)));
    QuarnGDI::CLtBitmap picture;
    ASSERT_TRUE(picture.Create(200, 50, 32));
    for (int i = 0; i < 200 * 50; ++i)
        reinterpret_cast<uint32_t*>(picture.GetBits())[i] = swatch.Bits()[i] | 0xFF000000u;
    std::filesystem::create_directories(VN_PICTURES_DIR);
    EXPECT_TRUE(picture.Save(CString((std::filesystem::path(VN_PICTURES_DIR) / "older-fill-swatches.png").c_str())));
    QuarnGDI::CLtBitmap rings;
    ASSERT_TRUE(rings.Create(210, 200, 32));
    for (int i = 0; i < 210 * 200; ++i)
        reinterpret_cast<uint32_t*>(rings.GetBits())[i] = print.Bits()[i] | 0xFF000000u;
    EXPECT_TRUE(rings.Save(CString((std::filesystem::path(VN_PICTURES_DIR) / "older-radial-printed.png").c_str())));
}

// Transforms of older records in 1/1440 inch: kind 1 scales the translation
// to document units, kind 2 appends a scale of 50, kind 0 keeps them.
TEST_F(OldStylesTest, OlderTransformsReachDocumentUnitsByKind)
{
    // The arguments fill the matrix row by row: scales 1 and 2 on the diagonal, translations 10
    // and 20 at the end of each row.
    CLtGeneral old(1, 0, 10, 0, 2, 20);
    const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { old.Serialize(ar); });
    const struct {
        int kind;
        double m11, m22, m13, m23;
    } cases[] = { { 0, 1, 2, 10, 20 }, { 1, 1, 2, 500, 1000 }, { 2, 50, 100, 500, 1000 } };
    // One and the same record is read under each kind, as the kind is not stored in it and has to
    // come from the caller. Kind 1 gives 10 * 50 = 500 and leaves scale 1 alone; kind 2 multiplies
    // that scale to 50 as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Q2DLtGeneral read;
        TestSupport::LoadArchive(bytes, [&](CArchive& ar) { ReadOldTransform(ar, &read, c.kind); });
        EXPECT_DOUBLE_EQ(read.GetM11(), c.m11);
        EXPECT_DOUBLE_EQ(read.GetM22(), c.m22);
        EXPECT_DOUBLE_EQ(read.GetM13(), c.m13);
        EXPECT_DOUBLE_EQ(read.GetM23(), c.m23);
    }
}

// The steps of a blend between older line styles.
TEST_F(OldStylesTest, LineStylesBlendStepByStep)
{
    CLsSolid red;
    red.SetWidth(100);
    red.SetColour(CRefColour(RGB(255, 0, 0), nullptr));
    red.SetStartEnd(new CLeTable(4));
    CLsSolid blue;
    blue.SetWidth(300);
    blue.SetColour(CRefColour(RGB(0, 0, 255), nullptr));
    std::unique_ptr<CLsBase> faded(red.Blend(CLsNone(), 4, 4));
    ASSERT_NE(dynamic_cast<CLsSolid*>(faded.get()), nullptr);
    EXPECT_EQ(faded->GetWidth(), 0);
    EXPECT_EQ(faded->GetColour().GetRGB(), RGB(255, 255, 255));
    // Halfway between widths 100 and 300 is 200. The ends are not blended: the arrow of the style
    // on which Blend is called stays, although the other style has none.
    std::unique_ptr<CLsBase> half(red.Blend(blue, 1, 2));
    EXPECT_EQ(half->GetWidth(), 200);
    EXPECT_TRUE(half->GetStartEnd().IsEqual(CLeTable(4))) << "this style's ends";
    // Step 0 is the empty end, so the width is 0 and not 100, even though the solid line supplies
    // the rule.
    std::unique_ptr<CLsBase> reversed(CLsNone().Blend(red, 0, 4));
    ASSERT_NE(dynamic_cast<CLsSolid*>(reversed.get()), nullptr) << "none into solid is solid fading the other way";
    EXPECT_EQ(reversed->GetWidth(), 0);
    std::unique_ptr<CLsBase> nothing(CLsNone().Blend(CLsNone(), 1, 2));
    EXPECT_TRUE(nothing->IsNone());

    CLsDotted dotted(0);
    dotted.SetWidth(40);
    std::unique_ptr<CLsBase> gone(dotted.Blend(CLsNone(), 3, 3));
    auto* dashes = dynamic_cast<CLsDotted*>(gone.get());
    ASSERT_NE(dashes, nullptr);
    EXPECT_EQ(dashes->GetWidth(), 0);
    // The even entries of a pattern are dashes and the odd ones gaps; fading a dotted line out
    // shrinks its dashes to 0 as well as its width.
    for (int k = 0; k < dashes->GetPattern().GetSize(); k += 2)
        EXPECT_EQ(dashes->GetPattern()[k], 0) << k;

    CLsCallig from, to;
    from.SetNibAngle(1000);
    to.SetNibAngle(35000);
    for (int i = 0; i <= 4; ++i) {
        std::unique_ptr<CLsBase> step(from.Blend(red, i, 4));
        EXPECT_NE(dynamic_cast<CLsSolid*>(step.get()), nullptr) << "a calligraphic line into a solid one is solid at step " << i;
    }
    // The nib turns the increasing way even when that is longer: 1000 + 34000 / 2 = 18000. Back
    // again it is 35000 + 2000 / 2 = 36000, which wraps to 0. Slanted shadows differ in this,
    // taking the shorter way.
    std::unique_ptr<CLsBase> turned(from.Blend(to, 1, 2));
    ASSERT_NE(dynamic_cast<CLsCallig*>(turned.get()), nullptr);
    EXPECT_EQ(static_cast<CLsCallig*>(turned.get())->GetNibAngle(), 18000) << "the increasing way round";
    std::unique_ptr<CLsBase> back(to.Blend(from, 1, 2));
    EXPECT_EQ(static_cast<CLsCallig*>(back.get())->GetNibAngle(), 0);
    std::unique_ptr<CLsBase> mixed(dotted.Blend(from, 1, 2));
    EXPECT_NE(dynamic_cast<CLsDotted*>(mixed.get()), nullptr) << "a calligraphic line into a dotted one takes the dots";
}

// Swatches of the older lines: a bar, dashes, a wedge; a pattern that would
// never move along the swatch shows the bar plain.
TEST_F(OldStylesTest, LineSwatchesShowBarsDashesAndWedges)
{
    CSurface swatch(100, 80);
    // The swatches are filled shapes, and with the null pen they get no outline. The former brush
    // and pen are kept so that they can be put back at the end.
    CGdiObject* pBrush = swatch.cdc.SelectStockObject(BLACK_BRUSH);
    CGdiObject* pPen = swatch.cdc.SelectStockObject(NULL_PEN);
    CLsSolid solid;
    solid.SetColour(CRefColour(RGB(255, 0, 0), nullptr));
    DrawOldLinePreview(swatch.cdc, solid, CRect(0, 0, 100, 20), 4);
    EXPECT_EQ(swatch.At(50, 10), CSurface::Bgr(RGB(255, 0, 0)));
    EXPECT_EQ(swatch.At(50, 2), 0xFFFFFFu) << "3 pixels thick, centred";
    CLsDotted dotted;
    // The swatch takes the pattern values as lengths and not as percent of the width, as Dashes
    // does: 300 / 1440 * 96 = 20 pixels of dash and 10 of gap. So x 5 is in the first dash, 25 in
    // the gap and 35 in the second dash.
    CArrayLong pattern;
    pattern.Add(300);  // 1440ths of an inch: 20 pixels at 96 dpi
    pattern.Add(150);
    dotted.SetPattern(pattern);
    DrawOldLinePreview(swatch.cdc, dotted, CRect(0, 20, 100, 40), 0);
    EXPECT_EQ(swatch.At(5, 30), 0u);
    EXPECT_EQ(swatch.At(25, 30), 0xFFFFFFu) << "a gap";
    EXPECT_EQ(swatch.At(35, 30), 0u) << "the next dash";
    // With a dash of 0 the pattern is refused, as in CutsDashes, and x 25, a gap before, is now
    // covered.
    pattern.SetAt(0, 0);
    dotted.SetPattern(pattern);
    DrawOldLinePreview(swatch.cdc, dotted, CRect(0, 40, 100, 60), 0);
    EXPECT_EQ(swatch.At(25, 50), 0u) << "a pattern that cannot move draws the bar plain";
    DrawOldLinePreview(swatch.cdc, CLsCallig(), CRect(0, 60, 100, 80), 0);
    EXPECT_EQ(swatch.At(98, 62), 0u);
    EXPECT_EQ(swatch.At(98, 77), 0u);
    EXPECT_EQ(swatch.At(3, 62), 0xFFFFFFu) << "the wedge narrows to the left";
    swatch.cdc.SelectObject(pBrush);
    swatch.cdc.SelectObject(pPen);
}

namespace {

// Copies into a vector that gtest can compare and print; an outline without points gives an empty
// vector.
std::vector<CPoint> Points(const CArrayPoint& points)
{
    return std::vector<CPoint>(points.GetData(), points.GetData() + points.GetSize());
}

// Wraps a single polyline in the set type that the drawing functions take. The points go in as
// given, so an open line is not closed here.
CArrayPolyPoint Path(std::initializer_list<CPoint> points)
{
    CArrayPolyPoint set;
    CArrayPoint p;
    for (const CPoint& c : points)
        p.Add(c);
    set.AddPolygon(p);
    return set;
}

} // namespace

// The outline of a polyline: butt ends, an exact join inside a turn and a
// bevel outside it, one point per side where segments run on straight,
// a closed line's sides ending where they begin, a nib in place of the normal.
TEST_F(OldStylesTest, LinesStrokeIntoOneOutlinePolygon)
{
    // Each outline runs along one side to the end of the line and back along the other, at half of
    // the default width 20, so at 10. In the turn the inner side meets at (90, 10), where its two
    // offset edges cross, while the outer side gets two points, (110, 0) and (100, -10).
    const struct {
        const char* what;
        std::vector<CPoint> line;
        int nibAngle;  // -1: no nib
        std::vector<CPoint> outline;
    } cases[] = {
        { "a straight line", { { 0, 0 }, { 100, 0 } }, -1, { { 0, 10 }, { 100, 10 }, { 100, -10 }, { 0, -10 } } },
        { "a right-angle turn", { { 0, 0 }, { 100, 0 }, { 100, 100 } }, -1,
          { { 0, 10 }, { 90, 10 }, { 90, 100 }, { 110, 100 }, { 110, 0 }, { 100, -10 }, { 0, -10 } } },
        { "on straight, with a repeated point", { { 0, 0 }, { 50, 0 }, { 50, 0 }, { 100, 0 } }, -1,
          { { 0, 10 }, { 50, 10 }, { 100, 10 }, { 100, -10 }, { 50, -10 }, { 0, -10 } } },
        { "a nib across a vertical line", { { 0, 0 }, { 0, 100 } }, 0,
          { { -10, 0 }, { -10, 100 }, { 10, 100 }, { 10, 0 } } },
        { "all one point", { { 5, 5 }, { 5, 5 } }, -1, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLsCallig callig;
        callig.SetNibAngle(c.nibAngle < 0 ? 0 : c.nibAngle);
        // With a nib, its vector takes the place of the normal: (10, 0) moves the vertical line by
        // 10 to each side. A null pointer asks for the normal.
        const CPoint nib = callig.NibVector();
        const CArrayPoint outline = CLsSolid().Outline(c.line.data(), int(c.line.size()), c.nibAngle < 0 ? nullptr : &nib);
        EXPECT_EQ(Points(outline), c.outline);
    }
    CLsCallig upright;
    upright.SetNibAngle(9000);
    EXPECT_EQ(upright.NibVector(), CPoint(0, 10));

    // A closed square: the inner side mitred at every corner, the outer one
    // bevelled, and each side's first point its last join.
    const CPoint square[] = { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, { 0, 0 } };
    const std::vector<CPoint> ring = Points(CLsSolid().Outline(square, 5));
    // Guards the element and range accesses below, which would run past the end of a shorter
    // outline.
    ASSERT_GE(ring.size(), 9u);
    EXPECT_EQ(std::vector<CPoint>(ring.begin(), ring.begin() + 5),
              (std::vector<CPoint> { { 10, 10 }, { 90, 10 }, { 90, 90 }, { 10, 90 }, { 10, 10 } }));
    EXPECT_EQ(ring.back(), CPoint(0, -10)) << "the outer side begins at its last bevel";
    EXPECT_EQ(ring[5], CPoint(0, -10));

    // Bounds: the outline, mapped; a style of width 0 or no line the points.
    const CPoint line[] = { { 0, 0 }, { 100, 0 } };
    CLsSolid solid;
    EXPECT_EQ(solid.GetBounds(line, 2, nullptr), CRect(0, -10, 100, 10));
    // The mapping takes x to 2x + 5 and y to 2y, so the outline from (0, -10) to (100, 10) becomes
    // (5, -20) to (205, 20). The width is scaled along with the points because the outline is
    // mapped, not the line.
    CLtGeneral twice(2, 0, 5, 0, 2, 0);
    EXPECT_EQ(solid.GetBounds(line, 2, &twice), CRect(5, -20, 205, 20));
    EXPECT_EQ(CLsNone().GetBounds(line, 2, nullptr), CRect(0, 0, 100, 0));
    EXPECT_EQ(CLsDotted().GetBounds(line, 2, nullptr), CRect(0, -10, 100, 10)) << "the whole line, undashed";
    solid.SetWidth(0);
    EXPECT_EQ(solid.GetPolylinesBounds(Path({ { 3, 4 }, { 30, 40 } }), nullptr), CRect(3, 4, 30, 40));
}

// Lines painted through GDI in their colour, dashed, and with their ends
// inside the line's length when the style says so.
TEST_F(OldStylesTest, LinesPaintWithTheirDashesAndEnds)
{
    CSurface surface(300, 200);
    const uint32_t red = CSurface::Bgr(RGB(255, 0, 0));
    CLsSolid solid;
    solid.SetColour(CRefColour(RGB(255, 0, 0), nullptr));
    solid.DrawPolylines(surface.dc, Path({ { 10, 20 }, { 290, 20 } }));
    EXPECT_EQ(surface.At(150, 20), red);
    EXPECT_EQ(surface.At(150, 12), red);
    EXPECT_EQ(surface.At(150, 40), 0xFFFFFFu);
    // Drawing leaves the stroked lines in the style until ClearCache is called, and the tests read
    // from there what was really stroked.
    ASSERT_EQ(solid.GetStrokedPolylines().size(), 1u);
    solid.ClearCache();
    EXPECT_TRUE(solid.GetStrokedPolylines().empty());

    // Preset 0 at width 20: dashes and gaps of 24 units.
    CLsDotted dotted;
    dotted.DrawPolylines(surface.dc, Path({ { 10, 60 }, { 290, 60 } }));
    // The line starts at x 10, so the first dash ends at 34 and the second runs from 58 to 82. Six
    // periods of 48 would need 288 units; the sixth dash ends at 264 and the last 16 units fall
    // into a gap.
    EXPECT_EQ(surface.At(10 + 12, 60), 0u);
    EXPECT_EQ(surface.At(10 + 36, 60), 0xFFFFFFu) << "a gap";
    EXPECT_EQ(surface.At(10 + 60, 60), 0u) << "the next dash";
    EXPECT_EQ(dotted.GetStrokedPolylines().size(), 6u) << "280 units hold six dashes and end in a gap";

    // An arrowhead inside the line's length, drawn at a quarter of its size:
    // the line stops short of its end point, the head reaches it; the bounds
    // hold the head.
    CLsSolid arrowed;
    arrowed.SetWidth(40);
    arrowed.SetFinishEnd(new CLeTable(4));
    arrowed.SetInternalEnds(true);
    const CArrayPolyPoint open = Path({ { 40, 480 }, { 1000, 480 } });
    surface.dc.m_transform = CLtGeneral(0.25f, 0, 0, 0, 0.25f, 0);
    arrowed.DrawRegion(surface.dc, open, true);
    surface.dc.m_transform = CLtGeneral();
    ASSERT_EQ(arrowed.GetStrokedPolylines().size(), 2u) << "the shortened copy and the stroked line";
    const CArrayPoint& shortened = arrowed.GetStrokedPolylines()[0];
    const CPoint along[2] = { CPoint(0, 0), CPoint(1000, 0) };
    // The room the head takes is measured as the width of its bounds along a horizontal line, so
    // the test need not know the size of table entry 4. The limit of 600 keeps the checked spot on
    // the line clear of the head.
    const int head = CLeTable(4).GetBounds(CPoint(0, 0), along, 40).Width();
    ASSERT_LT(head, 600);
    EXPECT_EQ(shortened[1].x, 1000 - head);
    // The context scales by a quarter, so positions in the drawing are divided by 4 to find their
    // pixel: y 480 is row 120, and x 80 is column 20.
    EXPECT_EQ(surface.At((1000 - head / 3) / 4, 120), 0u) << "the head";
    EXPECT_EQ(surface.At(20, 120), 0u) << "the line";
    const CRect bounds = arrowed.GetRegionBounds(open, nullptr);
    EXPECT_EQ(bounds.right, 1000);
    // The line alone would reach up to 480 - 20 = 460.
    EXPECT_LT(bounds.top, 460) << "the head is wider than the line";
    EXPECT_TRUE(arrowed.GetEndPolygons().empty()) << "GDI keeps no end polygons";

    // A two-point line: the end's room is what the start end leaves; a line
    // shorter than its start end keeps both points.
    CLsSolid both;
    both.SetWidth(10);
    const int end = CLeTable(4).GetBounds(CPoint(0, 0), along, 10).Width();
    both.SetStartEnd(new CLeTable(4));
    both.SetFinishEnd(new CLeTable(4));
    // With both heads of the same length: 4 lengths of line leave the stretch from 1 to 3. At one
    // and a half the start takes its length and the half left over is too short for the finish, so
    // that point stays. At half a length neither is moved.
    const struct {
        int length;
        int first, last;
    } shortenings[] = { { 4 * end, end, 3 * end }, { 3 * end / 2, end, 3 * end / 2 }, { end / 2, 0, end / 2 } };
    for (const auto& c : shortenings) {
        CPoint first(0, 0), last(c.length, 0);
        // The neighbouring points are passed as copies. ShortenForEnds changes first and last in
        // place, and a reference to the same points would let one change spoil the direction or
        // length used for the other.
        both.ShortenForEnds(first, CPoint(last), last, CPoint(first), true);
        EXPECT_EQ(first, CPoint(c.first, 0)) << c.length;
        EXPECT_EQ(last, CPoint(c.last, 0)) << c.length;
    }

    CLsCallig callig;
    callig.SetWidth(24);
    callig.SetColour(CRefColour(RGB(0, 90, 200), nullptr));
    callig.DrawPolylines(surface.dc, Path({ { 20, 185 }, { 80, 150 }, { 140, 185 }, { 200, 150 }, { 280, 185 } }));
    EXPECT_EQ(surface.At(80, 150), CSurface::Bgr(RGB(0, 90, 200)));

    // Width 0 draws nothing.
    CSurface blank(50, 50);
    // Width 0 holds in memory until the style is stored, which would raise it to 20 and make the
    // line visible.
    CLsSolid nothing;
    nothing.SetWidth(0);
    nothing.DrawPolylines(blank.dc, Path({ { 0, 25 }, { 50, 25 } }));
    EXPECT_EQ(blank.At(25, 25), 0xFFFFFFu);

    QuarnGDI::CLtBitmap picture;
    ASSERT_TRUE(picture.Create(surface.w, surface.h, 32));
    for (int i = 0; i < surface.w * surface.h; ++i)
        reinterpret_cast<uint32_t*>(picture.GetBits())[i] = surface.Bits()[i] | 0xFF000000u;
    std::filesystem::create_directories(VN_PICTURES_DIR);
    EXPECT_TRUE(picture.Save(CString((std::filesystem::path(VN_PICTURES_DIR) / "older-lines-stroked.png").c_str())));
}
