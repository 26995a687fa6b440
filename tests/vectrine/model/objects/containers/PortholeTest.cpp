#include "ContainersTestSupport.h"

#include "model/objects/containers/PortholeDo.h"

#include <Common/FF.h>

using namespace ContainersTest;

namespace {

const COLORREF kRed = RGB(220, 0, 0), kGreen = RGB(0, 170, 0), kBlue = RGB(0, 0, 230), kWhite = RGB(255, 255, 255);

// Red (0..6000) and green (4000..10000) content, a blue mask over 2000..8000
// at the front (last child).
Kernel::CPtr<CPortholeDo> MakePorthole(int kind)
{
    Kernel::CPtr<CPortholeDo> porthole = new CPortholeDo;
    porthole->SetPortholeKind(kind);
    porthole->Add(Coloured(CRect(0, 0, 6000, 3000), kRed).Get());
    porthole->Add(Coloured(CRect(4000, 0, 10000, 3000), kGreen).Get());
    porthole->Add(Coloured(CRect(2000, 1000, 8000, 2000), kBlue).Get());
    porthole->OnChildrenChanged();
    return porthole;
}

std::vector<COLORREF> Row(CPortholeDo& porthole)
{
    CCanvas canvas(CRect(-1000, -1000, 11000, 4000));
    porthole.RenderEffects(&canvas.stack);
    std::vector<COLORREF> row;
    for (int x : { 1000, 3000, 5000, 7000, 9000 })
        row.push_back(canvas.At(x, 1500));
    // Above the mask: nothing shows in any kind.
    EXPECT_EQ(canvas.At(5000, 500), kWhite);
    return row;
}

} // namespace

TEST(Porthole, EachKindShowsTheContentThroughTheMask)
{
    struct Case {
        int kind;
        std::vector<COLORREF> row;  // at x = 1000, 3000, 5000, 7000, 9000
    };
    const Case cases[] = {
        // Clipped by the mask, which is not drawn: green over red where they meet.
        { CPortholeDo::KindCropped, { kWhite, kRed, kGreen, kGreen, kWhite } },
        // Front to back: red ends on top; the mask's fill lies behind.
        { CPortholeDo::KindClipView, { kWhite, kRed, kRed, kGreen, kWhite } },
        // The older porthole: the content where the mask covers.
        { CPortholeDo::KindPorthole, { kWhite, kRed, kGreen, kGreen, kWhite } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Kernel::CPtr<CPortholeDo> porthole = MakePorthole(c.kind);
        if (c.kind == CPortholeDo::KindPorthole)
            porthole->SetMaskAtBack(false);
        EXPECT_EQ(Row(*porthole), c.row);
        EXPECT_EQ(porthole->GetBoundsRect(0), CRect(2000, 1000, 8000, 2000)) << "the mask's bounds";
    }
}

TEST(Porthole, AttributesGoToTheMaskOnlyAndTheNameFollowsTheKind)
{
    Kernel::CPtr<CPortholeDo> porthole = MakePorthole(CPortholeDo::KindCropped);
    porthole->SetFill(QuarnGDI::CFillSolid(RGB(1, 2, 3)), false, true);
    EXPECT_EQ(static_cast<CFilledDo*>(porthole->GetAt(2))->GetFill(false, true), QuarnGDI::CFillSolid(RGB(1, 2, 3)));
    EXPECT_EQ(static_cast<CFilledDo*>(porthole->GetAt(0))->GetFill(false, true), QuarnGDI::CFillSolid(kRed));
    const std::pair<int, const wchar_t*> names[] = { { 1, L"Cropped Object" }, { 2, L"ClipView Object" },
                                                     { 0, L"Porthole  Object" }, { 9, L"Porthole  Object" } };
    for (const auto& [kind, name] : names) {
        porthole->SetPortholeKind(kind);
        EXPECT_EQ(porthole->GetTypeName(), CString(name));
    }
}

TEST(Porthole, AMaskWithoutCurvesOrNoChildrenDrawsNothing)
{
    Kernel::CPtr<CPortholeDo> porthole = new CPortholeDo;
    porthole->Add(Coloured(CRect(0, 0, 6000, 3000), kRed).Get());
    porthole->Add(ObjectsTest::MakeGroup({}).Get());
    for (int kind : { CPortholeDo::KindCropped, CPortholeDo::KindClipView }) {
        porthole->SetPortholeKind(kind);
        CCanvas canvas(CRect(0, 0, 6000, 3000));
        porthole->RenderEffects(&canvas.stack);
        EXPECT_EQ(canvas.At(3000, 1500), kWhite);
    }
    Kernel::CPtr<CPortholeDo> empty = new CPortholeDo;
    CCanvas canvas(CRect(0, 0, 6000, 3000));
    empty->RenderEffects(&canvas.stack);
    empty->SetFill(QuarnGDI::CFillSolid(kRed), false, true);
    EXPECT_EQ(empty->GetMask(), nullptr);
    EXPECT_EQ(empty->GetBoundsRect(2), ObjectsTest::MakeGroup({})->GetBoundsRect(2));
}

TEST(Porthole, OlderSchemasLoadAsTheKindsTheyMade)
{
    // Schema 13: the group's record in place of the container's; an older porthole.
    // Schema 15: kind 1 then meant a clip view, with the mask at the back.
    struct Case {
        int schema, storedKind, kind;
        bool maskOnly;
    };
    for (const Case& c : { Case { 13, 0, CPortholeDo::KindPorthole, true }, Case { 15, 1, CPortholeDo::KindClipView, false } }) {
        SCOPED_TRACE(c.schema);
        const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
            Persist::CPtrMapsSession maps(ar);
            int schema = c.schema;
            QCFF::SerializeSchema(ar, schema);
            if (c.schema < 14) {
                // The container body under the porthole's own schema: what a
                // group writes after its schema, which is 13 too.
                Kernel::CPtr<CGroupDo> body = ObjectsTest::MakeGroup({ MakeRect(CRect(0, 0, 10, 10)).Get() });
                TestSupport::Bytes groupBytes = TestSupport::StoreArchive([&](CArchive& inner) {
                    Persist::CPtrMapsSession innerMaps(inner);
                    body->Serialize(inner);
                });
                // The group record begins with its own schema (13): skip it.
                ar.Write(groupBytes.data() + 4, static_cast<UINT>(groupBytes.size() - 4));
                return;
            }
            ObjectsTest::MakeGroup({ MakeRect(CRect(0, 0, 10, 10)).Get() })->Serialize(ar);
            bool maskOnly = false;
            QCFF::Serialize(ar, maskOnly);
            int kind = c.storedKind;
            QCFF::SerializeAsByte(ar, kind);
        });
        CPortholeDo read;
        TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
            Persist::CPtrMapsSession maps(ar);
            read.Serialize(ar);
        });
        EXPECT_EQ(read.GetPortholeKind(), c.kind);
        EXPECT_TRUE(read.IsMaskAtBack());
        EXPECT_EQ(read.IsMaskRenderingOnly(), c.maskOnly);
        EXPECT_EQ(read.GetCount(), 1);
    }

    Kernel::CPtr<CPortholeDo> porthole = MakePorthole(CPortholeDo::KindClipView);
    Kernel::CPtr<CPortholeDo> loaded = RoundTrip(porthole.Get());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetPortholeKind(), CPortholeDo::KindClipView);
    EXPECT_FALSE(loaded->IsMaskAtBack());
    EXPECT_EQ(Row(*loaded), Row(*porthole));
}
