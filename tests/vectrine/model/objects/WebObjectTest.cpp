// Hotspots and image slices: the fixed look they keep whatever attribute or
// effect is set on them, the slice's rectangle under transforms, copies, and
// their records (round trip, the older schema, newer schemas refused).
#include "ObjectsTestSupport.h"

#include "model/effects/Do3dEffects.h"
#include "model/effects/DoFX.h"
#include "model/objects/ImageMapDo.h"
#include "model/objects/ImageSliceDo.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DLtRotate.h>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string_view>

using namespace ObjectsTest;
using TestSupport::Bytes;

namespace {

// Writes through WriteObject, so the bytes open with the class of the object and can be cut up or
// patched by the tests below. The pointer maps session is opened over the archive before anything
// is written; LoadRecord opens the same one, which keeps both sides alike.
Bytes StoreRecord(CBaseDo* pObject)
{
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        ar.WriteObject(pObject);
    });
}

// The counterpart of StoreRecord. The result is declared outside the callback, so the object
// outlives the archive and the maps session it was read through.
CBaseDoPtr LoadRecord(const std::vector<BYTE>& bytes)
{
    CBaseDoPtr loaded;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        CBaseDo* pObject = nullptr;
        ar >> pObject;
        loaded = pObject;
    });
    return loaded;
}

// Gives the cause with which reading was refused, for records that must not load. The tests take
// -1 to mean that nothing was refused, so they compare with -1 where the exact cause does not
// matter.
int LoadRecordCause(const std::vector<BYTE>& bytes)
{
    return TestSupport::LoadCause(bytes, [](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        CBaseDo* pObject = nullptr;
        ar >> pObject;
        // Should the record load after all, this pointer releases the object when the callback
        // ends.
        CBaseDoPtr owner = pObject;
    });
}

Kernel::CPtr<CImageMapDo> MakeHotspot(const CRect& r)
{
    Q2DCurve curve;
    curve.AddRect(r);
    return new CImageMapDo(curve);
}

// The four attributes as they stand, to compare after a change.
struct Look {
    // Clones, because the getters hand out the object's own attributes: a kept reference would
    // follow a change and compare equal to itself.
    std::unique_ptr<QuarnGDI::CFill> fill, lineFill, transparency;
    std::unique_ptr<QuarnGDI::CLineStyle> line;

    explicit Look(const CFilledDo& o)
        : fill(o.GetFill(false, true).Clone()), lineFill(o.GetLineFill().Clone()),
          transparency(o.GetTransparency().Clone()), line(o.GetLineStyle()->Clone())
    {
    }
    // Compares by value, not by address, and reads the fill with the same arguments the
    // constructor used, so both sides look at the same fill.
    bool Same(const CFilledDo& o) const
    {
        return *fill == o.GetFill(false, true) && *lineFill == o.GetLineFill() && *transparency == o.GetTransparency() &&
               *line == *o.GetLineStyle();
    }
};

} // namespace

TEST(WebObjects, TheyKeepTheirLookWhateverAttributeOrEffectIsSet)
{
    const QuarnGDI::CFillSolid red(RGB(255, 0, 0));
    // Each change goes through the base class, as a command on any selected object would. The
    // lambdas hold red by reference, so it has to be declared before this table and live as long.
    const std::pair<const char*, std::function<void(CBaseDo&)>> changes[] = {
        { "fill", [&](CBaseDo& o) { o.SetFill(red, false, true); } },
        { "gradient fill", [&](CBaseDo& o) { o.SetFill(QuarnGDI::CFillLinear(), false, false); } },
        { "line fill", [&](CBaseDo& o) { o.SetLineFill(red); } },
        { "line style", [&](CBaseDo& o) { o.SetLineStyle(QuarnGDI::CLineStyleDashed(40), QuarnGDI::CLineStyle::MaskAll); } },
        { "transparency", [&](CBaseDo& o) { o.SetTransparency(QuarnGDI::CTransparencyFlat(200)); } },
        { "shade", [&](CBaseDo& o) { o.SetShade(50); } },
        { "adjust shade", [&](CBaseDo& o) { o.AdjustShade(-30); } },
        { "fill shade", [&](CBaseDo& o) { o.SetFillShade(20, false, true); } },
        { "line shade", [&](CBaseDo& o) { o.SetLineShade(20); } },
        { "attributes of a curve", [&](CBaseDo& o) { static_cast<CFilledDo&>(o).CopyAttributes(MakeRect(CRect(0, 0, 5, 5), 90)); } },
    };
    const std::pair<const char*, CBaseDoPtr> objects[] = {
        { "hotspot", MakeHotspot(CRect(0, 0, 1000, 800)) },
        { "slice", new CImageSliceDo(CRect(0, 0, 1000, 800)) },
    };
    for (const auto& [kind, object] : objects) {
        // The cast is unchecked: an object added to the table above must be a CFilledDo, for this
        // line and for the copying of attributes.
        auto& filled = static_cast<CFilledDo&>(*object);
        // Taken once, before the first change, and the object is not reset between changes. If one
        // gets through, the entries after it may fail too, so the first name reported is the one
        // to look at.
        const Look before(filled);
        for (const auto& [name, change] : changes) {
            change(*object);
            EXPECT_TRUE(before.Same(filled)) << kind << ": " << name;
        }
        // Effects and 3-D effects are refused the same way.
        CDoFX effects(nullptr);
        // The opposite of what the object has now. Effects with the same flag would leave the
        // check below passing even if the object had accepted them.
        effects.SetScaleWithObject(!object->GetEffectsHolder()->GetScaleWithObject());
        const bool scale = object->GetEffectsHolder()->GetScaleWithObject();
        object->SetEffects(&effects);
        EXPECT_EQ(object->GetEffectsHolder()->GetScaleWithObject(), scale) << kind;
        // Either outcome counts as refused: no 3-D effects at all, or ones that are not present.
        object->Set3dEffectsEnabled(true);
        EXPECT_FALSE(object->Get3dEffects() != nullptr && object->Get3dEffects()->IsPresent()) << kind;

        EXPECT_TRUE(object->IsWebObject()) << kind;
        EXPECT_FALSE(object->SupportsEffects()) << kind;
        EXPECT_FALSE(object->Supports3dEffects()) << kind;
        EXPECT_FALSE(object->HasSnapPoints()) << kind;
        EXPECT_FALSE(object->IsConnectable()) << kind;
        EXPECT_FALSE(object->CanConnect()) << kind;
        EXPECT_FALSE(object->HasStoryPermission(0)) << kind;
        EXPECT_FALSE(object->HasLine()) << kind;
    }
}

TEST(WebObjects, HotspotsAndSlicesHaveTheirOwnLookNamesAndMenus)
{
    auto hotspot = MakeHotspot(CRect(0, 0, 100, 100));
    EXPECT_TRUE(*hotspot->GetLineStyle() == QuarnGDI::CLineStyleSolid(500.0));
    // Colours have red in the low byte, as RGB() builds them: 0xFF0000 is pure blue, and 0x80C0FF
    // is red 255, green 192, blue 128.
    EXPECT_TRUE(hotspot->GetLineFill() == QuarnGDI::CFillSolid(0xFF0000));
    EXPECT_TRUE(hotspot->GetFill(false, true) == QuarnGDI::CFillSolid(0x80C0FF));
    EXPECT_TRUE(hotspot->GetTransparency() == QuarnGDI::CTransparencyFlat(64));

    Kernel::CPtr<CImageSliceDo> slice = new CImageSliceDo(CRect(0, 0, 100, 100));
    EXPECT_TRUE(slice->GetLineFill() == QuarnGDI::CFillSolid(0xFFC080));
    EXPECT_TRUE(slice->GetFill(false, true) == QuarnGDI::CFillSolid(0xFFC080));
    EXPECT_TRUE(slice->GetTransparency() == QuarnGDI::CTransparencyFlat(64));
    // A new curve's line.
    EXPECT_TRUE(*slice->GetLineStyle() == *MakeRect(CRect(0, 0, 1, 1))->GetLineStyle());
    EXPECT_EQ(slice->GetRolloverStates(), CImageSliceDo::StateNormal);
    EXPECT_FALSE(slice->GetInitialState());

    Kernel::CPtr<CWebDo> web = new CWebDo;
    // The table holds plain pointers; the three smart pointers above keep the objects alive
    // through the loop.
    const struct {
        CBaseDo* object;
        const wchar_t* name;
        int contextId;
    } cases[] = {
        { web, L"Web Object", CBaseDo::ContextDefault },
        { hotspot, L"Hotspot Object", 33263 },
        { slice, L"Image Slice Object", 33261 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.object->GetTypeName(), CString(c.name));
        EXPECT_EQ(c.object->GetContextId(), c.contextId) << CStringA(c.name).GetString();
    }
}

// Moves and turns a slice and expects a plain rectangle each time, with the transform worked into
// its corners and none left on the object.
TEST(WebObjects, ASliceStaysAnAxisAlignedRectangle)
{
    struct Case {
        const char* name;
        // Angles are in hundredths of a degree, so 4500 is 45 degrees. The turn is about (500,
        // 500), the centre of the slice made below, which is why its shift is zero.
        Q2DLtGeneral t;
        CPoint shift;   // of the centre
        double growth;  // of the width and height
    };
    // A 45-degree turn about the centre bounds the diamond it would make.
    const Case cases[] = {
        { "moved", Q2DLtGeneral(Q2DLtTranslate(300, -200)), CPoint(300, -200), 1.0 },
        { "turned 45 degrees", Q2DLtGeneral(CPoint(500, 500), Q2DLtRotate(4500)), CPoint(0, 0), std::sqrt(2.0) },
    };
    for (const Case& c : cases) {
        // A square, so that one growth factor serves both sides: turned by 45 degrees, a box of w
        // by h has bounds (w + h) / √2 wide and high, here 2000 / √2, about 1414, which is 1000
        // times √2.
        Kernel::CPtr<CImageSliceDo> slice = new CImageSliceDo(CRect(0, 0, 1000, 1000));
        const CRect before = slice->GetBoundsRect(0);
        slice->Transform(c.t);
        const CRect after = slice->GetBoundsRect(0);
        EXPECT_NEAR(after.CenterPoint().x, before.CenterPoint().x + c.shift.x, 2) << c.name;
        EXPECT_NEAR(after.CenterPoint().y, before.CenterPoint().y + c.shift.y, 2) << c.name;
        EXPECT_NEAR(after.Width(), before.Width() * c.growth, 3) << c.name;
        EXPECT_NEAR(after.Height(), before.Height() * c.growth, 3) << c.name;
        // Still one four-cornered outline along the axes, no turn kept.
        ASSERT_EQ(slice->GetCurveCount(), 1) << c.name;
        EXPECT_TRUE(slice->GetTransform().IsIdentity()) << c.name;
        EXPECT_EQ(slice->GetRotation(), 0) << c.name;
    }
    // An identity transform changes nothing, however often it is applied.
    Kernel::CPtr<CImageSliceDo> slice = new CImageSliceDo(CRect(10, 20, 110, 70));
    const CRect before = slice->GetBoundsRect(0);
    // Three times, because bounds that grew by a single unit on each pass would add up and show.
    for (int i = 0; i < 3; ++i)
        slice->Transform(Q2DLtGeneral());
    EXPECT_EQ(CRect(slice->GetBoundsRect(0)), before);
    // The bounds asked for with 0 are exactly the rectangle given to the constructor, with nothing
    // added for a line.
    EXPECT_EQ(before, CRect(10, 20, 110, 70));
}

TEST(WebObjects, CopyingASliceCopiesItsLinkAndStates)
{
    Kernel::CPtr<CImageSliceDo> slice = new CImageSliceDo(CRect(0, 0, 400, 300));
    slice->SetURL(L"https://example.org/a");
    slice->SetText(L"Go to a");
    slice->SetRolloverStates(CImageSliceDo::StateOver | CImageSliceDo::StateDown);
    slice->SetInitialState(true);
    // Starts without a rectangle, so the bounds compared below can only have come from CopyFrom.
    Kernel::CPtr<CImageSliceDo> copy = new CImageSliceDo;
    copy->CopyFrom(*slice);
    EXPECT_EQ(copy->GetURL(), slice->GetURL());
    EXPECT_EQ(copy->GetText(), slice->GetText());
    // Three bits for the two states set: the normal state is counted in as well. The round trip
    // below shows the same, with 9 for the down-over state.
    EXPECT_EQ(copy->GetRolloverStates(), 7);
    EXPECT_TRUE(copy->GetInitialState());
    EXPECT_EQ(copy->GetBoundsRect(0), slice->GetBoundsRect(0));
    EXPECT_TRUE(copy->GetFill(false, true) == slice->GetFill(false, true));
}

TEST(WebObjectRecords, HotspotsAndSlicesRoundTripInAGroup)
{
    auto hotspot = MakeHotspot(CRect(0, 0, 500, 500));
    hotspot->SetURL(L"https://example.org/");
    hotspot->SetText(L"Home");
    Kernel::CPtr<CImageSliceDo> slice = new CImageSliceDo(CRect(600, 0, 900, 200));
    slice->SetURL(L"b.html");
    slice->SetRolloverStates(CImageSliceDo::StateDownOver);
    slice->SetInitialState(true);
    // The order given here is the order in the container, so after loading the hotspot is at 0 and
    // the slice at 1.
    auto group = MakeGroup({ hotspot, slice });

    const Bytes bytes = StoreRecord(group);
    CBaseDoPtr loaded = LoadRecord(bytes);
    ASSERT_TRUE(loaded);
    CDoContainer* pList = loaded->GetContainer();
    ASSERT_EQ(pList->GetCount(), 2);
    // The casts check that each record came back as its own class and not as a common base.
    auto* pHotspot = dynamic_cast<CImageMapDo*>(pList->GetAt(0));
    auto* pSlice = dynamic_cast<CImageSliceDo*>(pList->GetAt(1));
    ASSERT_NE(pHotspot, nullptr);
    ASSERT_NE(pSlice, nullptr);
    EXPECT_EQ(pHotspot->GetURL(), CString(L"https://example.org/"));
    EXPECT_EQ(pHotspot->GetText(), CString(L"Home"));
    EXPECT_TRUE(pHotspot->GetFill(false, true) == hotspot->GetFill(false, true));
    EXPECT_EQ(pSlice->GetURL(), CString(L"b.html"));
    EXPECT_EQ(pSlice->GetRolloverStates(), 9);
    EXPECT_TRUE(pSlice->GetInitialState());
    EXPECT_EQ(pSlice->GetBoundsRect(0), slice->GetBoundsRect(0));
    // Storing the loaded group again must give the same bytes, which also covers whatever is not
    // compared field by field above. Hex text makes a difference readable in the failure message.
    EXPECT_EQ(TestSupport::Hex(StoreRecord(loaded)), TestSupport::Hex(bytes));
}

namespace {

// The body of a curve object's record: what follows its class.
Bytes CurveBody()
{
    const Bytes curve = StoreRecord(MakeRect(CRect(0, 0, 300, 200)));
    // A new class is written as a tag, a schema and a name length of two bytes each, then the name
    // without a terminator. That makes 6 + 12 = 18 bytes to skip for CPolyCurveDo.
    return Bytes(std::vector<BYTE>(curve.begin() + 6 + std::string_view("CPolyCurveDo").size(), curve.end()));
}

} // namespace

TEST(WebObjectRecords, SchemaTenRecordsLoadWithoutTextAndInitialState)
{
    // Slice schema 10 (states only), web schema 10 (URL only), then the curve.
    Bytes slice;
    // Schemas come from the derived class inwards, but the data comes from the base outwards:
    // curve, link, then the states. What schema 10 lacks must come out as an empty text and an
    // initial state of false.
    slice.NewClass(10, "CImageSliceDo").Dword(10).Dword(10).Append(CurveBody()).WideString(u"c.html").Dword(3);
    CBaseDoPtr loaded = LoadRecord(slice);
    auto* pSlice = dynamic_cast<CImageSliceDo*>(loaded.Get());
    ASSERT_NE(pSlice, nullptr);
    EXPECT_EQ(pSlice->GetURL(), CString(L"c.html"));
    EXPECT_TRUE(pSlice->GetText().IsEmpty());
    EXPECT_EQ(pSlice->GetRolloverStates(), 3);
    EXPECT_FALSE(pSlice->GetInitialState());
    EXPECT_EQ(pSlice->GetBoundsRect(0).Width(), MakeRect(CRect(0, 0, 300, 200))->GetBoundsRect(0).Width());

    Bytes hotspot;
    // The same layout without the last value, since a hotspot has no states.
    hotspot.NewClass(10, "CImageMapDo").Dword(10).Dword(10).Append(CurveBody()).WideString(u"d.html");
    // Assigning here lets go of the slice, so pSlice must not be used from this point on.
    loaded = LoadRecord(hotspot);
    auto* pHotspot = dynamic_cast<CImageMapDo*>(loaded.Get());
    ASSERT_NE(pHotspot, nullptr);
    EXPECT_EQ(pHotspot->GetURL(), CString(L"d.html"));
    EXPECT_TRUE(pHotspot->GetText().IsEmpty());
}

TEST(WebObjectRecords, NewerSchemasAndCutRecordsAreRefused)
{
    Kernel::CPtr<CImageSliceDo> slice = new CImageSliceDo(CRect(0, 0, 10, 10));
    slice->SetText(L"t");
    // The offset just past the class name, 6 + 13 = 19. The slice's schema is stored there as four
    // bytes, low byte first, and the web part's schema follows at head + 4.
    const size_t head = 6 + std::string_view("CImageSliceDo").size();
    struct Case {
        const char* name;
        size_t at;
        BYTE value;
    };
    const Case newer[] = {
        { "slice part", head, 12 },
        { "web part", head + 4, 12 },
    };
    const Bytes bytes = StoreRecord(slice);
    for (const Case& c : newer) {
        Bytes changed = bytes;
        // Proves that the offset really hits a schema: the byte there must be 11, one below the
        // value put in. When either schema is raised, the table needs the next number.
        ASSERT_EQ(changed[c.at] + 1, c.value) << c.name;
        changed[c.at] = c.value;
        EXPECT_EQ(LoadRecordCause(changed), CArchiveException::badSchema) << c.name;
    }
    // A link whose length runs far past the record's end.
    Bytes huge;
    huge.NewClass(10, "CImageMapDo").Dword(10).Dword(10).Append(CurveBody());
    // Escapes of the string format: 0xFF with 0xFFFE announces wide characters, the next 0xFF
    // moves on to a 16-bit length, and 0xFFFF there to a 32-bit one. The length claimed is
    // 2147483647 characters, with only a few bytes behind it.
    huge.Byte(0xFF).Word(0xFFFE).Byte(0xFF).Word(0xFFFF).Dword(0x7FFFFFFF).WideString(u"x");
    EXPECT_NE(LoadRecordCause(huge), -1);
    // Cut inside the states, inside the text, inside the curve.
    for (size_t cut : { size_t(2), size_t(8), bytes.size() / 2 }) {
        // Drops the last bytes of a good record, so everything before the cut is still valid and
        // reading fails only on reaching the end.
        Bytes cutBytes(std::vector<BYTE>(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut)));
        EXPECT_NE(LoadRecordCause(cutBytes), -1) << "cut " << cut;
    }
}
