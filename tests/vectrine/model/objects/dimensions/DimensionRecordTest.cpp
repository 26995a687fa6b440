// Dimension records: every router kind and style saved and read back the
// same, the older schemas from records written field by field here (older
// text objects, plain styles, distances in 1/1440 inch), and newer or
// damaged records refused.
#include "DimensionsTestSupport.h"

#include "model/objects/dimensions/DimensionRouterAngle.h"
#include "model/objects/dimensions/DimensionRouterDiag.h"
#include "model/objects/dimensions/DimensionRouterHoriz.h"
#include "model/objects/dimensions/DimensionRouterVert.h"
#include "model/objects/dimensions/DsAngular.h"
#include "model/objects/dimensions/DsBase.h"
#include "model/objects/dimensions/DsLinear.h"
#include "model/objects/text/ArtTextDo.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace DimensionsTest;

namespace {

// Adds nothing to the shared fixture; it gives the record tests a suite name of their own.
class DimensionRecordTest : public DimensionTest
{
};

TEST_F(DimensionRecordTest, EveryKindReadsBackTheSame)
{
    struct Case {
        int kind;
        std::vector<CPoint> ends;
        CPoint drag;
        int units;
        int position;
    };
    // The values differ from the style defaults where the class allows it, so a field lost on the
    // way shows up. The horizontal case drags its text to x = 250000, well past the end at 100000,
    // to cover text placed outside.
    const Case cases[] = {
        { CDimensionRouter::KindHorizontal, { { 0, 0 }, { 100000, 20000 } }, { 250000, -30000 }, 2, 1 },
        { CDimensionRouter::KindVertical, { { 0, 0 }, { 10000, 150000 } }, { 30000, 60000 }, 1, 2 },
        { CDimensionRouter::KindSlanted, { { 0, 0 }, { 100000, 60000 } }, { -50000, 20000 }, 3, 0 },
        { CDimensionRouter::KindAngular, { { 100000, 0 }, { 0, -100000 }, { 0, 0 } }, { 50000, 40000 }, 9, 1 },
    };
    for (const Case& c : cases) {
        // Starts without ends and sets them one by one, because the number of ends differs: the
        // angular kind has three and the others two.
        auto line = Make(c.kind, {});
        for (size_t i = 0; i < c.ends.size(); ++i)
            line->SetEndPoint(static_cast<int>(i), c.ends[i]);
        CDsBase style;
        style.SetUnits(c.units);
        style.SetTextPosition(c.position);
        style.SetPrecision(1);
        line->SetStyle(style, CDsBase::MaskUnits | CDsBase::MaskTextPosition | CDsBase::MaskPrecision);
        DragText(*line, c.drag);

        const TestSupport::Bytes bytes = StoreObjects({ line.Get() });
        std::vector<CBaseDoPtr> loaded = LoadObjects(bytes, 1);
        auto* pLoaded = dynamic_cast<CDimensionLineDo*>(loaded[0].Get());
        ASSERT_NE(pLoaded, nullptr) << c.kind;
        // The loaded line gets the same document root as the original before its label and route
        // are compared.
        pLoaded->SetDocumentRoot(&m_root);
        // Compares the exact class; a check with IsKindOf would also accept a derived one.
        EXPECT_EQ(pLoaded->GetRouter()->GetRuntimeClass(), line->GetRouter()->GetRuntimeClass());
        EXPECT_EQ(pLoaded->GetStyle().GetRuntimeClass(), line->GetStyle().GetRuntimeClass());
        EXPECT_TRUE(pLoaded->GetStyle().Equals(line->GetStyle(), CDsBase::MaskAll)) << c.kind;
        EXPECT_EQ(pLoaded->GetDimensionRouter()->GetTextAnchor(), line->GetDimensionRouter()->GetTextAnchor()) << c.kind;
        EXPECT_EQ(LabelText(*pLoaded), LabelText(*line)) << c.kind;
        EXPECT_EQ(Route(*pLoaded), Route(*line)) << c.kind;
        // Saving the loaded line has to give the very same bytes, which also covers fields that
        // have no comparison above.
        EXPECT_EQ(TestSupport::Hex(StoreObjects({ pLoaded })), TestSupport::Hex(bytes)) << c.kind;
    }
}

// A dimension record written field by field: the dimension schema, the
// connector part of schema 14 (no text frame), two or three free ends, the
// router with its schema and the data the test gives, then the tail (the
// style, or what older schemas kept instead).
struct CRecordSpec
{
    // The defaults, 15 here and 12 for the router, are the newest schemas the reader takes; the
    // last test shows 16 and 13 being refused.
    int schema { 15 };
    int routerSchema { 12 };
    CRuntimeClass* pRouterClass { RUNTIME_CLASS(CDimensionRouterHoriz) };
    // Has to suit the router class: 2 for the linear kinds, 3 for the angular one.
    int endCount { 2 };
    // Writes what follows the router's schema numbers, in the order that router class reads it.
    std::function<void(CArchive&)> routerData;
    // Writes the end of the record, whose layout depends on the dimension schema.
    std::function<void(CArchive&)> tail;
};

// Poses as a dimension line: the archive writes the class that GetRuntimeClass names, so loading
// creates a real CDimensionLineDo and lets it read the fields written here. The order of the
// writes in Serialize is therefore the file format, and a field moved or dropped shifts everything
// after it.
class CDimensionRecord : public CObject
{
public:
    explicit CDimensionRecord(CRecordSpec spec) : m_spec(std::move(spec)) {}
    CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CDimensionLineDo); }
    void Serialize(CArchive& ar) override
    {
        // Two numbers in a row: the schema of the dimension and then that of its connector part.
        ar << m_spec.schema << 14;
        Kernel::CPtr<CConnectorDo> attributes = new CConnectorDo;
        // The temporary connector supplies default fill and line attributes. The qualified call
        // writes just the CFilledDo part, since the connector's own fields are written by hand
        // below.
        attributes->CFilledDo::Serialize(ar);
        ar << m_spec.endCount;
        for (int i = 0; i < m_spec.endCount; ++i) {
            // Puts the ends at (0, 100000), (100000, 0) and, if there is a third, (0, 0), so an
            // angular record has its vertex at the origin and its arms at a right angle.
            ar << (i == 1 ? 100000 : 0) << (i == 0 ? 100000 : 0);
            ar.WriteObject(nullptr);
            ar << -1;
        }
        std::unique_ptr<CObject> router(m_spec.pRouterClass->CreateObject());
        ar.WriteObject(router.get());
        ar << m_spec.routerSchema << 10 << 0;  // router schema, base schema, text placed by hand
        m_spec.routerData(ar);
        m_spec.tail(ar);
    }

private:
    CRecordSpec m_spec;
};

void WriteStyle(CArchive& ar, CDsBase& style)
{
    ar.WriteObject(&style);
}

// Returns null both when the first object is not a dimension line and when its router is of
// another class, so callers can use it to probe for the class. The router still belongs to the
// line, so the pointer is good only while the vector holds that line.
template <class Router> Router* LoadedRouter(const std::vector<CBaseDoPtr>& loaded)
{
    auto* pLine = dynamic_cast<CDimensionLineDo*>(loaded.at(0).Get());
    return pLine != nullptr ? dynamic_cast<Router*>(pLine->GetRouter()) : nullptr;
}

TEST_F(DimensionRecordTest, OlderRouterSchemasScaleDistancesButNotParameters)
{
    struct Case {
        int routerSchema;
        CRuntimeClass* pClass;
        double first, second;  // as stored
        int outside, side;
        double offset, position;  // as read
    };
    // Before schema 12 a distance is multiplied by 50, so -400 becomes -20000. The position is a
    // distance only when the text lies outside: 100 becomes 5000 with outside 1, but 0.25 stays
    // 0.25 with outside 0. Schema 10 of the slanted router has no outside flag, so its 30 is read
    // as a parameter and stays 30.
    const Case cases[] = {
        { 11, RUNTIME_CLASS(CDimensionRouterHoriz), 0.25, -400, 0, 1, -20000, 0.25 },
        { 11, RUNTIME_CLASS(CDimensionRouterHoriz), 100, -400, 1, 2, -20000, 5000 },
        { 12, RUNTIME_CLASS(CDimensionRouterHoriz), 0.25, -400, 0, 1, -400, 0.25 },
        // The vertical router stores its offset first.
        { 11, RUNTIME_CLASS(CDimensionRouterVert), -400, 0.5, 0, 1, -20000, 0.5 },
        { 11, RUNTIME_CLASS(CDimensionRouterDiag), -400, 0.5, 0, 1, -20000, 0.5 },
        { 11, RUNTIME_CLASS(CDimensionRouterDiag), -400, 30, 1, 1, -20000, 1500 },
        { 10, RUNTIME_CLASS(CDimensionRouterDiag), -400, 30, 1, 1, -20000, 30 },
    };
    for (const Case& c : cases) {
        CDsLinear style;
        CRecordSpec spec;
        spec.routerSchema = c.routerSchema;
        spec.pRouterClass = c.pClass;
        // Captures the case and the style by reference, which works because the record is stored
        // within the same pass of the loop.
        spec.routerData = [&](CArchive& ar) {
            ar << c.first << c.second;
            // The slanted router's schema 10 kept no outside or side.
            if (!(c.pClass == RUNTIME_CLASS(CDimensionRouterDiag) && c.routerSchema == 10))
                ar << c.outside << c.side;
        };
        spec.tail = [&](CArchive& ar) { WriteStyle(ar, style); };
        CDimensionRecord record(spec);
        std::vector<CBaseDoPtr> loaded = LoadObjects(StoreObjects({ &record }), 1);
        double offset = 0, position = 0;
        // Tries the router classes in turn, because the slanted router has getters of its own
        // where the other two share GetPlacement.
        if (auto* pH = LoadedRouter<CDimensionRouterHoriz>(loaded)) {
            offset = pH->GetPlacement().offset;
            position = pH->GetPlacement().position;
        } else if (auto* pV = LoadedRouter<CDimensionRouterVert>(loaded)) {
            offset = pV->GetPlacement().offset;
            position = pV->GetPlacement().position;
        } else if (auto* pD = LoadedRouter<CDimensionRouterDiag>(loaded)) {
            offset = pD->GetOffset();
            position = pD->GetPosition();
            // A schema 10 record stores no outside value, so 0 is expected there whatever the case
            // says.
            EXPECT_EQ(pD->GetOutside(), c.routerSchema == 10 ? 0 : c.outside);
        } else {
            FAIL() << c.pClass->m_lpszClassName;
        }
        EXPECT_DOUBLE_EQ(offset, c.offset) << c.pClass->m_lpszClassName << " " << c.routerSchema;
        EXPECT_DOUBLE_EQ(position, c.position) << c.pClass->m_lpszClassName << " " << c.routerSchema;
        // The record stores 0 for automatic text, so the text has to count as placed by hand.
        EXPECT_FALSE(LoadedRouter<CDimensionRouter>(loaded)->IsAutoText());
    }

    // The angular radius likewise, its angles unchanged.
    for (int schema : { 11, 12 }) {
        CDsAngular style;
        CRecordSpec spec;
        spec.routerSchema = schema;
        spec.pRouterClass = RUNTIME_CLASS(CDimensionRouterAngle);
        spec.endCount = 3;
        spec.routerData = [](CArchive& ar) {
            // The radius, the position and the angle offset, in that order.
            ar << 1000.0 << 0.25 << 0.5;
            ar << static_cast<WORD>(0) << 1;
        };
        spec.tail = [&](CArchive& ar) { WriteStyle(ar, style); };
        CDimensionRecord record(spec);
        std::vector<CBaseDoPtr> loaded = LoadObjects(StoreObjects({ &record }), 1);
        auto* pAngle = LoadedRouter<CDimensionRouterAngle>(loaded);
        ASSERT_NE(pAngle, nullptr);
        // The same factor of 50 applies to the radius, 1000 * 50 = 50000, while schema 12 takes it
        // as it stands.
        EXPECT_DOUBLE_EQ(pAngle->GetRadius(), schema == 11 ? 50000 : 1000);
        EXPECT_DOUBLE_EQ(pAngle->GetPosition(), 0.25);
        EXPECT_DOUBLE_EQ(pAngle->GetAngleOffset(), 0.5);
    }
}

TEST_F(DimensionRecordTest, OlderDimensionSchemasBringTheirTextAndStyleValues)
{
    // The position, the offset, the outside flag and the side, as the horizontal router stores
    // them.
    auto horizontal = [](CArchive& ar) { ar << 0.5 << 0.0 << 0 << 1; };
    struct Case {
        int schema;
        std::function<void(CArchive&)> values;
        int precision, units, position;
        bool textObject;
    };
    CDsBase plain;
    plain.SetPrecision(3);
    plain.SetUnits(2);
    plain.SetTextPosition(1);
    // Schemas 12 and 11 store position, units and precision in that order, the reverse of the
    // expected columns: 2, 3, 4 is read as precision 4, units 3, position 2. Schema 11 uses 16-bit
    // numbers for the first two, and its -5 becomes units 1. Schema 10 stores no style values, so
    // the defaults 2, -2 and 0 are expected.
    const Case cases[] = {
        // A plain style becomes a linear one with the same values.
        { 14, [&](CArchive& ar) { ar.WriteObject(&plain); }, 3, 2, 1, false },
        { 13, [&](CArchive& ar) { ar.WriteObject(&plain); }, 3, 2, 1, true },
        { 12, [](CArchive& ar) { ar << static_cast<DWORD>(2) << static_cast<DWORD>(3) << 4; }, 4, 3, 2, true },
        // A negative 16-bit unit meant inches.
        { 11, [](CArchive& ar) { ar << static_cast<short>(1) << static_cast<short>(-5) << 0; }, 0, 1, 1, true },
        { 11, [](CArchive& ar) { ar << static_cast<short>(0) << static_cast<short>(2) << 1; }, 1, 2, 0, true },
        { 10, [](CArchive&) {}, 2, -2, 0, true },
    };
    for (const Case& c : cases) {
        Kernel::CPtr<CArtTextDo> older = new CArtTextDo;
        older->SetDocumentRoot(&m_root);
        older->SetText(L"older label");
        CRecordSpec spec;
        spec.schema = c.schema;
        spec.routerData = horizontal;
        spec.tail = [&](CArchive& ar) {
            // The text object comes ahead of the style values. Schema 14 has none, so its label
            // ends up empty.
            if (c.textObject)
                ar.WriteObject(older.Get());
            c.values(ar);
        };
        CDimensionRecord record(spec);
        std::vector<CBaseDoPtr> loaded = LoadObjects(StoreObjects({ &record }), 1);
        auto* pLine = dynamic_cast<CDimensionLineDo*>(loaded[0].Get());
        ASSERT_NE(pLine, nullptr) << c.schema;
        EXPECT_TRUE(pLine->GetStyle().IsKindOf(RUNTIME_CLASS(CDsLinear))) << c.schema;
        EXPECT_EQ(pLine->GetStyle().GetPrecision(), c.precision) << c.schema;
        EXPECT_EQ(pLine->GetStyle().GetUnits(), c.units) << c.schema;
        EXPECT_EQ(pLine->GetTextPosition(), c.position) << c.schema;
        // The line has to have a text frame even when the record brought no text object.
        ASSERT_NE(pLine->GetTextAtt(), nullptr);
        EXPECT_EQ(LabelText(*pLine), CString(c.textObject ? L"older label" : L"")) << c.schema;
        // The frame has to point back to the loaded line, whichever way its text came in.
        EXPECT_EQ(pLine->GetTextAtt()->GetOwner(), pLine);
    }
}

TEST_F(DimensionRecordTest, NewerOrDamagedRecordsAreRefused)
{
    // The inner lambda takes the position by value, because it is called long after the outer one
    // has returned.
    auto horizontal = [](double position) {
        return [position](CArchive& ar) { ar << position << 0.0 << 0 << 1; };
    };
    CDsLinear style;
    // Kept apart from the other style so that the last case alone shares an object between
    // records.
    CDsLinear shared;
    struct Case {
        const char* what;
        CRecordSpec spec;
        int records;
        int cause;
    };
    std::vector<Case> cases;
    // Each record is copied from the one before, with the earlier fault put right and a single new
    // one added, so a refusal can be traced to one cause. Changing a spec here therefore affects
    // the ones copied from it.
    CRecordSpec newer;
    newer.schema = 16;
    newer.routerData = horizontal(0.5);
    newer.tail = [&](CArchive& ar) { ar.WriteObject(&style); };
    cases.push_back({ "a newer dimension", newer, 1, CArchiveException::badSchema });
    CRecordSpec newerRouter = newer;
    // Back to an accepted dimension schema, so that the router's schema is what gets refused.
    newerRouter.schema = 15;
    newerRouter.routerSchema = 13;
    cases.push_back({ "a newer router", newerRouter, 1, CArchiveException::badSchema });
    CRecordSpec notANumber = newerRouter;
    notANumber.routerSchema = 12;
    notANumber.routerData = horizontal(std::numeric_limits<double>::quiet_NaN());
    cases.push_back({ "a position that is no number", notANumber, 1, CArchiveException::badIndex });
    CRecordSpec noStyle = notANumber;
    // Restores a valid position, leaving the null style as the one thing wrong.
    noStyle.routerData = horizontal(0.5);
    noStyle.tail = [](CArchive& ar) { ar.WriteObject(nullptr); };
    cases.push_back({ "no style", noStyle, 1, CArchiveException::badIndex });
    CRecordSpec twice = noStyle;
    // Both records write the same object, and an archive stores an object once and refers back to
    // it after that. Two lines would then share one style, so the load has to be refused with
    // badIndex.
    twice.tail = [&](CArchive& ar) { ar.WriteObject(&shared); };
    cases.push_back({ "one style named by two lines", twice, 2, CArchiveException::badIndex });

    for (const Case& c : cases) {
        CDimensionRecord first(c.spec), second(c.spec);
        const TestSupport::Bytes bytes =
            c.records == 2 ? StoreObjects({ &first, &second }) : StoreObjects({ &first });
        // A schema that is too new gives badSchema, while bad contents in a known schema give
        // badIndex.
        EXPECT_EQ(LoadCause(bytes, c.records), c.cause) << c.what;
    }
}

} // namespace
