// Display lists: elements centred on the origin, the objects refused as
// elements, the archive forms current and older, and the table of them.
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/objects/connectors/ConnectorDo.h"
#include "model/tables/gallery/DisplayList.h"
#include "model/tables/gallery/DisplayListTable.h"

#include <Common/FF.h>
#include <Kernel/PtrMapsSession.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The vector is built at the first call and then shared by the hook and the tests; SetUp empties
// it before each test.
std::vector<std::wstring>& Shown()
{
    static std::vector<std::wstring> shown;
    return shown;
}

// Keeps the text and answers IDOK, so a refusal that shows a message box doesn't stop the run. The
// other arguments are ignored.
int Record(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    Shown().emplace_back(text ? text : L"");
    return IDOK;
}

class DisplayListTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        Shown().clear();
        m_previous = VnSetMessageBoxHook(&Record);
    }
    void TearDown() override
    {
        VnSetMessageBoxHook(m_previous);
        CoreTest::TearDown();
    }
    VN_MESSAGEBOX_HOOK m_previous { nullptr };
};

TEST_F(DisplayListTest, ElementsAreCentredAndConnectorsRefused)
{
    CDisplayList list;
    // In the units of the list this is half an inch: the older forms below turn 1440 twips, one
    // inch, into 72000.
    EXPECT_EQ(list.GetSpacing(), 36000.0);
    ASSERT_TRUE(list.Add(ObjectsTest::MakeRect(CRect(100, 100, 300, 500)).Get()));
    // The rectangle is 200 wide and 400 high with its centre at (200, 300). Taking the centre away
    // from each corner gives -100 to 100 and -200 to 200.
    EXPECT_EQ(list.GetAt(0)->GetBoundsRect(0), CRect(-100, -200, 100, 200));
    EXPECT_TRUE(Shown().empty());

    Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
    // The connector is hidden inside a group beside a harmless rectangle, so the list has to look
    // into groups and not just at the object it is given.
    Kernel::CPtr<CGroupDo> group = ObjectsTest::MakeGroup({ ObjectsTest::MakeRect(CRect(0, 0, 10, 10)).Get(), connector.Get() });
    EXPECT_FALSE(list.Add(group.Get()));
    EXPECT_EQ(list.GetCount(), 1);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], L"Connectors and Dimension Lines can not be used as elements.");

    // An empty list of objects adds nothing and says so.
    EXPECT_FALSE(list.AddAll({}));
}

TEST_F(DisplayListTest, RoundTripThroughTheArchiveAndTheTable)
{
    // The table is given the list and this test never deletes it. The pointer stays good for the
    // comparison below as long as the table lives.
    auto* list = new CDisplayList;
    list->SetSeed(7);
    list->SetScaleIncrement(1.5);
    ASSERT_TRUE(list->Add(ObjectsTest::MakeRect(CRect(0, 0, 2000, 1000)).Get()));
    ASSERT_TRUE(list->Add(ObjectsTest::MakeRect(CRect(0, 0, 500, 500)).Get()));
    CDisplayListTable table(L"Chains");
    table.Add(list);
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        table.Serialize(ar);
    });
    CDisplayListTable back;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        back.Serialize(ar);
    });
    ASSERT_EQ(back.GetCount(), 1);
    // The table hands out its entries by a more general type, so the cast also checks that the
    // archive made a CDisplayList again.
    const auto* read = dynamic_cast<const CDisplayList*>(back.GetAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(*read == *list);
    ASSERT_EQ(read->GetCount(), 2);
    // Elements come back in their order and still centred: 2000 by 1000 gives 1000 and 500 on
    // either side, and 500 by 500 gives 250.
    EXPECT_EQ(read->GetAt(0)->GetBoundsRect(0), CRect(-1000, -500, 1000, 500));
    EXPECT_EQ(read->GetAt(1)->GetBoundsRect(0), CRect(-250, -250, 250, 250));

    // A chain count beyond the bytes left is damage; the table stays as it was.
    const TestSupport::Bytes damaged = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 10;
        // 0x10000 is too large for the 16 bit form of a count, so the archive writes 0xFFFF and
        // then the number in 32 bits. No chain follows it.
        ar.WriteCount(0x10000);
    });
    EXPECT_NE(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(damaged, back); }), -1);
    EXPECT_EQ(back.GetCount(), 1);
}

// The older form, field by field: the settings in twips, degrees and
// percent, with the switches of schema 10, then the elements.
struct OlderList {
    // The cases below fill this by position, so the order of the members is the order of the
    // numbers there. It is also the order in the archive, where the schema decides which of them
    // are left out.
    int schema;
    int seed, spacing, dabs, order;
    float rotation, rotationIncrement;
    int rotationSwitch, follow, scale, scaleSwitch, scaleIncrement, offsetSwitch, offset, offsetType;
};

TestSupport::Bytes WriteOlder(const OlderList& o, CBaseDo* pElement)
{
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << o.schema;
        if (o.schema >= 12)
            ar << o.seed;
        ar << o.spacing << o.dabs << o.order << o.rotation << o.rotationIncrement;
        // Each of the three switches has its own place in schema 10: this one after the rotation
        // values, the next between the scale and its increment, the last before the offset.
        if (o.schema == 10)
            ar << o.rotationSwitch;
        ar << o.follow << o.scale;
        if (o.schema == 10)
            ar << o.scaleSwitch;
        ar << o.scaleIncrement;
        if (o.schema == 10)
            ar << o.offsetSwitch;
        // The 1 is the number of elements, and the one object follows it.
        ar << o.offset << o.offsetType << 1;
        ar.WriteObject(pElement);
    });
}

TEST_F(DisplayListTest, OlderSchemasApplyTheirSwitchesAndUnits)
{
    Kernel::CPtr<CPolyCurveDo> element = ObjectsTest::MakeRect(CRect(100, 100, 300, 500));
    // Expected values after conversion: twips times 50 (720 gives 36000), degrees in hundredths
    // (30 gives 3000), percent as a fraction (150 gives 1.5). The switches in the rows for 11 and
    // 13 are never written, so their zeros turn nothing off.
    const struct {
        OlderList stored;
        int seed, rotationIncrement, offset;
        double scaleIncrement;
    } cases[] = {
        // Switches off: the increments and the offset read become 0 (a
        // scale increment of 0 is 1.0).
        { { 10, 9, 1440, 2, 1, 12.5f, 30.0f, 0, 1, 50, 0, 150, 0, 720, 1 }, 0, 0, 0, 1.0 },
        { { 10, 9, 1440, 2, 1, 12.5f, 30.0f, 1, 1, 50, 1, 150, 1, 720, 1 }, 0, 3000, 36000, 1.5 },
        // No switches from 11; the seed from 12.
        { { 11, 9, 1440, 2, 1, 12.5f, 30.0f, 0, 1, 50, 0, 0, 0, 720, 1 }, 0, 3000, 36000, 1.0 },
        { { 13, 9, 1440, 2, 1, 12.5f, 30.0f, 0, 0, 50, 0, 150, 0, 720, 2 }, 9, 3000, 36000, 1.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.schema);
        CDisplayList list;
        TestSupport::LoadArchive(WriteOlder(c.stored, element.Get()), list);
        EXPECT_EQ(list.GetSeed(), c.seed);
        EXPECT_EQ(list.GetSpacing(), 72000.0);
        EXPECT_EQ(list.GetDabs(), 2);
        EXPECT_EQ(list.GetOrderType(), 1);
        EXPECT_EQ(list.GetRotation(), 1250);
        EXPECT_EQ(list.GetRotationIncrement(), c.rotationIncrement);
        EXPECT_EQ(list.IsFollowPath(), c.stored.follow != 0);
        EXPECT_DOUBLE_EQ(list.GetScale(), 0.5);
        EXPECT_DOUBLE_EQ(list.GetScaleIncrement(), c.scaleIncrement);
        EXPECT_EQ(list.GetOffset(), double(c.offset));
        EXPECT_EQ(list.GetOffsetType(), c.stored.offsetType);
        ASSERT_EQ(list.GetCount(), 1);
        // The element was stored where it stood, from (100, 100) to (300, 500), so it is the
        // reading that centres it.
        EXPECT_EQ(list.GetAt(0)->GetBoundsRect(0), CRect(-100, -200, 100, 200));
    }
    // Schemas outside 10 to 14 are refused.
    OlderList newer = cases[0].stored;
    // One past the highest schema accepted. The expected cause is badSchema, so the number itself
    // is refused and not something that comes after it.
    newer.schema = 15;
    CDisplayList refused;
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(WriteOlder(newer, element.Get()), refused); }),
              CArchiveException::badSchema);
}

} // namespace
