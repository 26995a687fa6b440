// Object records: every class round-trips through an archive with the
// kernel's pointer maps, older schemas load from small hand-written records,
// and damaged or unreadable records are refused with the archive exception.
#include "ObjectsTestSupport.h"

#include "model/effects/Do3dEffects.h"
#include "model/effects/DoFX.h"
#include "model/base/Curve.h"
#include "model/colour/RefColour.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/objects/CombineDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/tables/legacy/ConvertOldObjects.h"
#include "model/tables/oldstyles/OldFillStyles.h"
#include "model/tables/oldstyles/OldPenLines.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DLtRotate.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <Raster/LayerEffects.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <bit>
#include <string_view>

using namespace ObjectsTest;
using TestSupport::Bytes;
using TestSupport::Concat;

namespace {

Bytes StoreObject(CBaseDo* pObject)
{
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        ar.WriteObject(pObject);
    });
}

CBaseDoPtr LoadObject(const std::vector<BYTE>& bytes)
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

int LoadCause(const std::vector<BYTE>& bytes)
{
    return TestSupport::LoadCause(bytes, [](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        CBaseDo* pObject = nullptr;
        ar >> pObject;
        CBaseDoPtr owner = pObject;
    });
}

// A group record's head: the class, the group's schema and the base's.
Bytes GroupHead(DWORD baseSchema, DWORD groupSchema = 13)
{
    Bytes b;
    b.NewClass(10, "CGroupDo").Dword(groupSchema).Dword(baseSchema).Dword(1);
    return b;
}

// What follows the base part of an empty group of the given kind.
// The 3-D effect's part: schema 10, the on byte and the parameter record
// (schema 1, depth, direction, light angle and elevation, ambient).
Bytes ThreeD(BYTE on, DWORD parametersSchema = 1)
{
    Bytes b;
    b.Dword(10).Byte(on).Dword(parametersSchema).Double(14400).Double(315).Double(135).Double(45).Double(0.35);
    return b;
}

Bytes EmptyGroupTail(DWORD kind = 0, BYTE present3d = 0, DWORD parametersSchema = 1)
{
    Bytes b;
    b.Dword(0).Dword(kind).Append(ThreeD(present3d, parametersSchema));
    return b;
}

// Centre, rotation, flags and name.
Bytes BaseValues(int cx, int cy, WORD rotation, DWORD flags, std::u16string_view name)
{
    Bytes b;
    b.Dword(static_cast<DWORD>(cx)).Dword(static_cast<DWORD>(cy)).Word(rotation).Dword(flags).WideString(name);
    return b;
}

} // namespace

TEST(ObjectRecords, EveryClassRoundTripsAndSharedObjectsStayShared)
{
    auto observed = MakeRect(CRect(0, 0, 1000, 500), 50);
    observed->SetName(_T("box"));
    observed->SetFlag(CBaseDo::FlagLocked, true);
    observed->AddRotation(4500);
    observed->SetRotationCentre(CPoint(7, 9));
    QuarnGDI::CLineStyleDashed dashed(40);
    observed->SetLineStyle(dashed, QuarnGDI::CLineStyle::MaskAll);
    observed->SetLineFill(QuarnGDI::CFillSolid(RGB(0, 0, 255)));
    Q2DArrayPoint points;
    points.Add(11, 12);
    observed->SetConnectionPoints(points);
    // Only connectors watch objects.
    Kernel::CPtr<CConnectorDo> watcher = new CConnectorDo;
    std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(1, watcher.Get()));
    watcher->SetRouter(router.get(), false);
    watcher->SetEndPoint(0, CPoint(0, 600));
    watcher->SetEndPoint(1, CPoint(900, 700));
    watcher->Reroute(false);
    observed->AddObserver(watcher);
    observed->Transform(Q2DLtGeneral(CPoint(500, 250), Q2DLtRotate(1500)));

    Kernel::CPtr<CCombineDo> combination = new CCombineDo;
    combination->Add(MakeRect(CRect(2000, 0, 2100, 50)));
    combination->OnChildrenChanged();
    auto inner = MakeGroup({ combination }, CContainerDo::KindImported);
    auto group = MakeGroup({ observed, watcher, inner });

    const Bytes bytes = StoreObject(group);
    CBaseDoPtr loaded = LoadObject(bytes);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->IsKindOf(RUNTIME_CLASS(CGroupDo)));
    CDoContainer* pList = loaded->GetContainer();
    ASSERT_EQ(pList->GetCount(), 3);
    CBaseDo* pObserved = pList->GetAt(0);
    CBaseDo* pWatcher = pList->GetAt(1);
    EXPECT_EQ(pObserved->GetName(), CString(_T("box")));
    EXPECT_TRUE(pObserved->HasFlag(CBaseDo::FlagLocked));
    EXPECT_EQ(pObserved->GetRotation(), 4500);
    EXPECT_EQ(pObserved->GetBoundsRect(2), observed->GetBoundsRect(2));
    EXPECT_EQ(pObserved->GetConnectionPoints().GetSize(), 1);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CLineStyleDashed*>(pObserved->GetLineStyle()), nullptr);
    // The observer is the very object the group holds, not a copy.
    ASSERT_EQ(pObserved->GetObserverCount(), 1);
    EXPECT_EQ(pObserved->GetObservers()[0].Get(), pWatcher);
    EXPECT_EQ(pWatcher->GetParent(), pList);

    CBaseDo* pInner = pList->GetAt(2);
    EXPECT_EQ(pInner->GetTypeName(), CString(_T("Imported Group")));
    auto* pCombination = dynamic_cast<CCombineDo*>(pInner->GetContainer()->GetAt(0));
    ASSERT_NE(pCombination, nullptr);
    EXPECT_TRUE(pCombination->IsFrameMode());
    EXPECT_EQ(pCombination->GetCount(), 1);
    EXPECT_EQ(pCombination->GetBoundsRect(0), combination->GetBoundsRect(0));
    EXPECT_EQ(loaded->GetBoundsRect(2), group->GetBoundsRect(2));

    // Storing what was loaded gives the same bytes.
    EXPECT_EQ(TestSupport::Hex(StoreObject(loaded)), TestSupport::Hex(bytes));
}

TEST(ObjectRecords, HoldersAnObjectMakesOnlyWhenChangedLeaveItsRecordAsItWas)
{
    // A plain curve keeps no effects holder, 3-D effect or connection points
    // of its own: its record must be the one a curve holding plain ones writes.
    const auto plain = MakeRect(CRect(0, 0, 4000, 3000), 200);
    const auto held = MakeRect(CRect(0, 0, 4000, 3000), 200);
    held->Get3dEffects()->SetEnabled(false);
    held->SetConnectionPoints(Q2DArrayPoint());
    held->SetEffectsOption(true);
    const Bytes record = StoreObject(plain.Get());
    EXPECT_EQ(StoreObject(held.Get()), record);
    EXPECT_EQ(StoreObject(LoadObject(record).Get()), record);

    // What is not plain is kept, and survives a copy and the archive.
    const auto own = MakeRect(CRect(0, 0, 4000, 3000), 200);
    own->SetEffectsOption(false);
    Q2DArrayPoint extra;
    extra.Add(100, 200);
    own->SetConnectionPoints(extra);
    EXPECT_NE(StoreObject(own.Get()), record);
    const CBaseDoPtr copy = own->Clone();
    const CBaseDoPtr loaded = LoadObject(StoreObject(own.Get()));
    for (const CBaseDo* p : { copy.Get(), loaded.Get() }) {
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->GetEffectsHolder()->GetScaleWithObject());
        ASSERT_EQ(p->GetConnectionPoints().GetSize(), 1);
        EXPECT_EQ(p->GetConnectionPoints()[0], CPoint(100, 200));
    }
    EXPECT_TRUE(plain->GetEffectsHolder()->GetScaleWithObject());
    EXPECT_EQ(plain->GetConnectionPoints().GetSize(), 0);
}

TEST(ObjectRecords, OlderBaseSchemasLoadAsTheirTablesSay)
{
    // Schema 10: the values only, no centre flag, no transform.
    {
        Bytes b = GroupHead(10);
        b.Append(BaseValues(5, 6, 300, 1, u"old")).Append(EmptyGroupTail(2));
        CBaseDoPtr object = LoadObject(b);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetName(), CString(_T("old")));
        EXPECT_EQ(object->GetRotation(), 300);
        EXPECT_TRUE(object->HasFlag(CBaseDo::FlagHidden));
        EXPECT_FALSE(object->IsRotationCentreSet());
        EXPECT_TRUE(object->GetOrientation().IsIdentity());
        EXPECT_EQ(object->GetTypeName(), CString(_T("Imported Group")));
    }
    // Schema 12: observers, then the older point array in 1/1440 inch and
    // the older effects.
    {
        Bytes b = GroupHead(12);
        b.Append(BaseValues(0, 0, 0, 0, u""));
        b.Dword(0);                          // observers
        b.Dword(1).Dword(2).Dword(3);        // older points: count, (2, 3)
        b.Dword(10).Dword(0);                // older effects: schema, none
        b.Append(EmptyGroupTail());
        CBaseDoPtr object = LoadObject(b);
        ASSERT_TRUE(object);
        ASSERT_EQ(object->GetConnectionPoints().GetSize(), 1);
        EXPECT_EQ(object->GetConnectionPoints()[0], CPoint(100, 150));
        EXPECT_EQ(object->GetObserverCount(), 0);
    }
    // Schema 17: effects holder, centre flag, the older transform record and
    // the new point array.
    {
        Bytes b = GroupHead(17);
        b.Dword(12).Dword(0).Dword(1);       // effects holder: none, scale with object
        b.Byte(1);                           // centre set
        b.Append(BaseValues(40, 50, 0, 0, u""));
        b.Dword(std::bit_cast<DWORD>(1.0f)).Dword(std::bit_cast<DWORD>(0.0f)).Double(10);
        b.Dword(std::bit_cast<DWORD>(0.0f)).Dword(std::bit_cast<DWORD>(1.0f)).Double(20);
        b.Dword(0);                          // cannot connect
        b.Dword(0);                          // observers
        b.Dword(1).Word(1).Dword(7).Dword(8);  // points: schema, count, (7, 8)
        b.Append(EmptyGroupTail());
        CBaseDoPtr object = LoadObject(b);
        ASSERT_TRUE(object);
        const Q2DLtGeneral& t = object->GetOrientation();
        EXPECT_DOUBLE_EQ(t.GetM11(), 50);
        EXPECT_DOUBLE_EQ(t.GetM13(), 500);
        EXPECT_DOUBLE_EQ(t.GetM22(), 50);
        EXPECT_DOUBLE_EQ(t.GetM23(), 1000);
        EXPECT_TRUE(object->IsRotationCentreSet());
        EXPECT_FALSE(object->CanConnect());
        ASSERT_EQ(object->GetConnectionPoints().GetSize(), 1);
        EXPECT_EQ(object->GetConnectionPoints()[0], CPoint(7, 8));
    }
}

TEST(ObjectRecords, ACombinationOfSchemaOneLoadsWithoutItsFrameMode)
{
    Kernel::CPtr<CCombineDo> combination = new CCombineDo;
    combination->Add(MakeRect(CRect(0, 0, 100, 50)));
    combination->OnChildrenChanged();
    Bytes bytes = StoreObject(combination);
    // The record after its class: schema 11 ... frame mode (last 32 bits).
    const size_t schemaAt = 6 + std::string_view("CCombineDo").size();
    ASSERT_EQ(bytes[schemaAt], 11);
    bytes[schemaAt] = 1;
    bytes.resize(bytes.size() - 4);
    CBaseDoPtr loaded = LoadObject(bytes);
    auto* pLoaded = dynamic_cast<CCombineDo*>(loaded.Get());
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_FALSE(pLoaded->IsFrameMode());
    EXPECT_EQ(pLoaded->GetCount(), 2);
}

TEST(ObjectRecords, DamagedAndUnreadableRecordsAreRefused)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int cause;
    };
    const Bytes tail = EmptyGroupTail();
    std::vector<Case> cases;
    cases.push_back({ "newer base schema", Concat({ GroupHead(19), BaseValues(0, 0, 0, 0, u""), tail }),
                      CArchiveException::badSchema });
    cases.push_back({ "newer group schema", Concat({ GroupHead(10, 14), BaseValues(0, 0, 0, 0, u""), tail }),
                      CArchiveException::badSchema });
    {
        // An observer count far beyond the bytes left: refused before sizing.
        Bytes b = GroupHead(12);
        b.Append(BaseValues(0, 0, 0, 0, u"")).Dword(0x7FFFFFFF);
        cases.push_back({ "observer count", b, CArchiveException::endOfFile });
    }
    {
        Bytes b = GroupHead(17);
        b.Dword(12).Dword(1).Dword(1);  // effects follow, of a newer schema
        b.Dword(Raster::CLayerEffects::s_nSchema + 1).Append(BaseValues(0, 0, 0, 0, u""));
        cases.push_back({ "newer layer effects", b, CArchiveException::badSchema });
    }
    cases.push_back({ "newer 3-D parameters",
                      Concat({ GroupHead(10), BaseValues(0, 0, 0, 0, u""), EmptyGroupTail(0, 1, 2) }),
                      CArchiveException::badSchema });
    {
        // A child that is no drawing object.
        Bytes b = GroupHead(10);
        b.Append(BaseValues(0, 0, 0, 0, u"")).Dword(1).NewClass(10, "CDo3dEffects").Append(ThreeD(0));
        cases.push_back({ "child of another class", b, CArchiveException::badClass });
    }
    {
        // A group that holds itself.
        Bytes b = GroupHead(10);
        b.Append(BaseValues(0, 0, 0, 0, u"")).Dword(1).Word(2).Append(tail);
        cases.push_back({ "group in itself", b, CArchiveException::badIndex });
    }
    {
        // An object that watches itself.
        Bytes b = GroupHead(12);
        b.Append(BaseValues(0, 0, 0, 0, u"")).Dword(1).Word(2);
        cases.push_back({ "observer of itself", b, CArchiveException::badIndex });
    }
    {
        // Objects watching each other, neither a connector: they could only
        // keep each other alive.
        auto box = MakeRect(CRect(0, 0, 10, 10));
        auto line = MakeLine(CPoint(0, 0), CPoint(10, 10), 1);
        box->AddObserver(line);
        line->AddObserver(box);
        cases.push_back({ "observers in a ring", StoreObject(MakeGroup({ box, line })), CArchiveException::badIndex });
        line->RemoveObserver(box);
        box->RemoveObserver(line);
    }
    {
        Bytes b = StoreObject(MakeGroup({ MakeRect(CRect(0, 0, 10, 10)) }));
        b.resize(b.size() - 6);
        cases.push_back({ "truncated", b, CArchiveException::endOfFile });
    }
    for (const Case& c : cases)
        EXPECT_EQ(LoadCause(c.bytes), c.cause) << c.name;
}

TEST(ObjectRecords, LoadingAGroupDropsItsDegenerateChildren)
{
    auto group = MakeGroup({ MakeRect(CRect(0, 0, 100, 100)) });
    auto tiny = MakeRect(CRect(5, 5, 6, 6));
    group->Add(tiny);
    ASSERT_EQ(group->GetCount(), 2);
    CBaseDoPtr loaded = LoadObject(StoreObject(group));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetContainer()->GetCount(), 1);
}

TEST(ObjectRecords, ANewerSchemaOfAnyPartIsRefused)
{
    // A curve's record opens with three schemas in a row: its own, the
    // filled object's and the base's; a combination's likewise.
    struct Case {
        const char* name;
        CBaseDoPtr object;
        size_t classNameLength;
        int part;
        DWORD newer;
    };
    Kernel::CPtr<CCombineDo> combination = new CCombineDo;
    combination->Add(MakeRect(CRect(0, 0, 10, 10)));
    const Case cases[] = {
        { "curve", MakeRect(CRect(0, 0, 10, 10)), 12, 0, 15 },
        { "filled part", MakeRect(CRect(0, 0, 10, 10)), 12, 1, 23 },
        { "base part", MakeRect(CRect(0, 0, 10, 10)), 12, 2, 19 },
        { "combination", CBaseDoPtr(combination), 10, 0, 12 },
    };
    for (const Case& c : cases) {
        Bytes bytes = StoreObject(c.object);
        const size_t at = 6 + c.classNameLength + 4 * c.part;
        ASSERT_EQ(bytes[at] + 1u, c.newer) << c.name;
        bytes[at] = static_cast<BYTE>(c.newer);
        EXPECT_EQ(LoadCause(bytes), CArchiveException::badSchema) << c.name;
    }
}

TEST(ObjectRecords, ATextFrameSlotHoldingAnotherObjectIsRefused)
{
    // The text frame's slot follows the line fill (whose colour is the first
    // colour written) and precedes the fill, whose class is already known
    // to the archive (a class reference tag).
    Bytes bytes = StoreObject(MakeRect(CRect(0, 0, 10, 10)));
    const std::string_view colour = "QuarnGDI::CRGBColour";
    auto it = std::search(bytes.begin(), bytes.end(), colour.begin(), colour.end());
    ASSERT_NE(it, bytes.end());
    size_t at = static_cast<size_t>(it - bytes.begin());
    while (at + 3 < bytes.size() && !(bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 3] == 0x80))
        ++at;
    ASSERT_LT(at + 3, bytes.size());
    ASSERT_TRUE(LoadObject(bytes));
    bytes[at] = 1;  // the object itself stands where a text frame or nothing belongs
    EXPECT_EQ(LoadCause(bytes), CArchiveException::badIndex);
}

TEST(ObjectRecords, OlderFilledObjectsAndCurvesReadTheirStylesAndCurves)
{
    // The base part of a current curve record kept as it is; the filled part
    // and the curves written in the older forms behind it.
    const Bytes current = StoreObject(MakeRect(CRect(0, 0, 10, 10)));
    const std::string_view lineClass = "QuarnGDI::CLineStyle";
    const auto found = std::search(current.begin(), current.end(), lineClass.begin(), lineClass.end());
    ASSERT_NE(found, current.end());
    const size_t filledAt = static_cast<size_t>(found - current.begin()) - 6;
    const size_t schemasAt = 6 + std::string_view("CPolyCurveDo").size();
    const auto record = [&](DWORD filledSchema, const Bytes& filled) {
        Bytes b(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(filledAt));
        b[schemasAt] = 12;                                  // the curve's schema
        b[schemasAt + 4] = static_cast<BYTE>(filledSchema);  // the filled part's
        b.Append(filled);
        // The older curve list: one closed triangle of twips, then automatic connect.
        CCurveList curves;
        auto* triangle = new CCurve;
        triangle->MoveTo(0, 0);
        triangle->LineTo(1440, 0);
        triangle->LineTo(0, 720);
        triangle->Close();
        curves.Add(triangle);
        b.Append(TestSupport::StoreArchive([&](CArchive& ar) { curves.Serialize(ar); }));
        b.Dword(1);
        return b;
    };
    // An older line of version 10: 40 twips of red, no ends.
    const Bytes oldLine = Bytes().NewClass(10, "CLsSolid").Byte(10).Dword(40).Dword(RGB(255, 0, 0)).Word(0);
    // Schema 17: the line, an evaluator fill, no transparency, the linked flag.
    const Bytes schema17 = Concat({ oldLine, TestSupport::StoreArchive([](CArchive& ar) {
                                        WinDEFillSolid fill(CRefColour(RGB(0, 0, 255), nullptr));
                                        ar.WriteObject(&fill);
                                        ar.WriteObject(nullptr);
                                    }),
                                    Bytes().Dword(0) });
    // Schema 11: the line and the oldest fill style, nothing more.
    const Bytes schema11 = Concat({ oldLine, TestSupport::StoreArchive([](CArchive& ar) {
                                        CFsSolid fill(RGB(0, 255, 0));
                                        fill.SetIntensity(40);
                                        ar.WriteObject(&fill);
                                    }) });
    const struct {
        const char* what;
        Bytes bytes;
        COLORREF fill;
        double tint;
        bool older;
    } cases[] = {
        { "filled schema 17, curve schema 12", record(17, schema17), RGB(0, 0, 255), 0, false },
        { "filled schema 11, curve schema 12", record(11, schema11), RGB(0, 255, 0), 60, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBaseDoPtr loaded = LoadObject(c.bytes);
        auto* pCurve = dynamic_cast<CPolyCurveDo*>(loaded.Get());
        ASSERT_NE(pCurve, nullptr);
        EXPECT_EQ(pCurve->GetLocalCurves().GetSize(), 1);
        EXPECT_EQ(pCurve->GetBoundsRect(0), CRect(0, 0, 72000, 36000)) << "twips times 50";
        EXPECT_DOUBLE_EQ(pCurve->GetLineStyle()->GetWidth(), 2000);
        const auto* line = dynamic_cast<const QuarnGDI::CFillSolid*>(&pCurve->GetLineFill());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetColour()->GetRGB(), RGB(255, 0, 0));
        const auto* fill = dynamic_cast<const QuarnGDI::CFillSolid*>(&pCurve->GetFill(false, true));
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->GetColour()->GetUntintedRGB(), c.fill);
        EXPECT_DOUBLE_EQ(fill->GetColour()->GetTint(), c.tint);
        EXPECT_TRUE(pCurve->GetTransparency().IsNone());
        EXPECT_EQ(pCurve->IsOlderFile(), c.older);
        // Saved again, it is a current record.
        CBaseDoPtr again = LoadObject(StoreObject(loaded.Get()));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetBoundsRect(0), pCurve->GetBoundsRect(0));
    }

    // The oldest record with a dotted line and a linear fill laid out for the
    // default control rectangle; the finishing walk fits the fill to the
    // object with its line, once.
    // Each line is written at version 11 over a version-10 line part (no ends).
    const auto oldest = [](const Bytes& line) {
        return Concat({ line, TestSupport::StoreArchive([&](CArchive& ar) {
                           CFsLinear fill;
                           fill.SetAngle(0);
                           ar.WriteObject(&fill);
                       }) });
    };
    const Bytes dotted =
        Bytes().NewClass(10, "CLsDotted").Byte(11).Byte(10).Dword(40).Dword(RGB(0, 0, 255)).Word(0).Dword(2).Dword(120).Dword(120);
    const Bytes pen = Bytes().NewClass(10, "CLsCallig").Byte(11).Byte(10).Dword(20).Dword(0).Word(0).Word(4500);
    CBaseDoPtr loaded = LoadObject(record(11, oldest(dotted)));
    auto* pCurve = dynamic_cast<CPolyCurveDo*>(loaded.Get());
    ASSERT_NE(pCurve, nullptr);
    const auto* dashed = dynamic_cast<const QuarnGDI::CLineStyleDashed*>(pCurve->GetLineStyle());
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(dashed->GetSegmentSpacing(), (std::vector<double> { 2400, 2400 })) << "120 percent of 2000 units";
    EXPECT_NEAR(pCurve->GetFill(false, true).GetControl(1).x, QuarnGDI::CFill::GetDefaultControlRect().right, 1e-6);
    CFinaliseConvertFsBaseVisitor fit;
    fit.VisitObject(pCurve);
    const CRect box = pCurve->GetBoundsRect(2);
    const QuarnGDI::CFill& fitted = pCurve->GetFill(false, true);
    ASSERT_NE(dynamic_cast<const QuarnGDI::CFillLinear*>(&fitted), nullptr);
    EXPECT_NEAR(fitted.GetControl(0).x, box.left, 1);
    EXPECT_NEAR(fitted.GetControl(1).x, box.right, 1);
    EXPECT_NEAR(fitted.GetControl(0).y, (box.top + box.bottom) / 2.0, 1);
    CBaseDoPtr nib = LoadObject(record(11, oldest(pen)));
    ASSERT_TRUE(nib);
    const auto* callig = dynamic_cast<const QuarnGDI::CLineStyleCalligraphic*>(nib->GetLineStyle());
    ASSERT_NE(callig, nullptr);
    EXPECT_EQ(callig->GetNibAngle(), 13500);
}
