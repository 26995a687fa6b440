#include "ContainersTestSupport.h"

#include "model/base/LtGeneral.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/objects/containers/BorderDo.h"

#include <Common/FF.h>
#include <Q2DLtRotate.h>

using namespace ContainersTest;

namespace {

constexpr int w = 1000;

// A border of width w round the inset rectangle with a square edge piece
// (and a corner piece when asked).
Kernel::CPtr<CBorderDo> MakeBorder(const CRect& inset, unsigned long style, bool corner = false)
{
    Kernel::CPtr<CBorderDo> border = new CBorderDo;
    border->SetWidth(w);
    border->SetStyleFlags(style);
    border->SetBorderRect(inset);
    border->SetEdgePiece(MakeRect(CRect(0, 0, 100, 100)).Get(), 0);
    if (corner)
        border->SetCornerPiece(Coloured(CRect(0, 0, 100, 50), RGB(0, 0, 255)).Get(), 0);
    return border;
}

} // namespace

TEST(Border, TopEdgePiecesTileOrStretchAlongTheEdge)
{
    struct Case {
        int length;  // of the top edge
        bool stretch;
        std::vector<CRect> pieces;  // relative to the edge's start
    };
    const Case cases[] = {
        // 5w tiled: two pieces, gaps of w before, between and after.
        { 5 * w, false, { CRect(w, 0, 2 * w, w), CRect(3 * w, 0, 4 * w, w) } },
        // Shorter than 2w: no tiled piece.
        { 3 * w / 2, false, {} },
        // Stretched, one piece 4 units longer than the edge, starting 4 before it.
        { 3 * w / 2, true, { CRect(-4, 0, 3 * w / 2, w) } },
        // Stretched over 3w: three pieces overlapping their neighbours by 4.
        { 3 * w, true, { CRect(-4, 0, w - 4, w), CRect(w - 4, 0, 2 * w - 4, w), CRect(2 * w - 4, 0, 3 * w, w) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.stretch ? " stretched" : " tiled"));
        const unsigned long style = CBorderDo::StyleNoSideEdges | (c.stretch ? CBorderDo::StyleStretchEdges : 0);
        Kernel::CPtr<CBorderDo> border = MakeBorder(CRect(0, 0, c.length, 5 * w), style);
        // The top edge starts w in from the outer rectangle's corner (-w, -w).
        const CPoint start(0, -w);
        std::vector<CRect> top;
        for (const CBorderDo::CPlacement& p : border->Layout(true))
            if (p.rect.top == start.y) {
                CRect r = p.rect;
                r.OffsetRect(-start.x, -start.y);
                top.push_back(r);
            }
        EXPECT_EQ(top, c.pieces);
    }
}

TEST(Border, CornersMirrorAndRotateByStyle)
{
    const CRect inset(0, 0, 4000, 3000);
    Kernel::CPtr<CBorderDo> mirrored = MakeBorder(inset, CBorderDo::StyleMirrorCorners | CBorderDo::StyleNoSideEdges |
                                                             CBorderDo::StyleNoTopBottomEdges, true);
    const std::vector<CBorderDo::CPlacement> corners = mirrored->Layout(true);
    ASSERT_EQ(corners.size(), 4u);
    // Top-left as it is; top-right mirrored left to right; bottom-right both ways; bottom-left top to bottom.
    EXPECT_EQ(corners[0].rect, CRect(-w, -w, 0, 0));
    EXPECT_EQ(corners[1].rect, CRect(5000, -w, 4000, 0));
    EXPECT_EQ(corners[2].rect, CRect(5000, 4000, 4000, 3000));
    EXPECT_EQ(corners[3].rect, CRect(-w, 4000, 0, 3000));

    Kernel::CPtr<CBorderDo> rotated = MakeBorder(inset, CBorderDo::StyleRotateCorners | CBorderDo::StyleNoSideEdges |
                                                            CBorderDo::StyleNoTopBottomEdges, true);
    std::vector<int> angles;
    for (const CBorderDo::CPlacement& p : rotated->Layout(true))
        angles.push_back(p.angle);
    EXPECT_EQ(angles, (std::vector<int> { 0, 27000, 18000, 9000 }));
}

TEST(Border, ScalingKeepsTheWidthAndMapsTheChildrenIntoTheNewInset)
{
    Kernel::CPtr<CBorderDo> border = MakeBorder(CRect(0, 0, 4000, 2000), 0);
    Kernel::CPtr<CPolyCurveDo> child = MakeRect(CRect(1000, 500, 3000, 1500));
    border->Add(child.Get());
    border->Relayout();
    EXPECT_EQ(border->GetBorderRect(), CRect(0, 0, 4000, 2000)) << "the children fit, nothing grows";
    // The bounds reach 2w beyond the inset.
    EXPECT_EQ(border->GetBoundsRect(0), CRect(-2 * w, -2 * w, 4000 + 2 * w, 2000 + 2 * w));

    border->Transform(Q2DLtGeneral(2, 0, 0, 0, 2, 0));
    EXPECT_EQ(border->GetWidth(), w);
    EXPECT_EQ(border->GetBorderRect(), CRect(-w, -w, 9000, 5000));
    EXPECT_EQ(border->GetBorderTransform().GetM11(), 1);
    // Mapped from the old inset onto the new one (2.5 times as wide, 3 times as tall).
    EXPECT_EQ(child->GetBoundsRect(0), CRect(1500, 500, 6500, 3500));

    // A child outside the inset makes the border grow to hold it.
    border->Add(MakeRect(CRect(8000, 4000, 12000, 6000)).Get());
    border->Relayout();
    EXPECT_EQ(border->GetBorderRect(), CRect(-w, -w, 12000, 6000));
}

TEST(Border, MirroringKeepsOnlyTheMirrorAndRotationStaysInTheTransform)
{
    Kernel::CPtr<CBorderDo> border = MakeBorder(CRect(0, 0, 4000, 2000), 0);
    const CRect before = border->GetBoundsRect(0);
    border->Transform(Q2DLtGeneral(-1, 0, 4000, 0, 1, 0));
    EXPECT_EQ(border->GetBorderTransform().GetM11(), -1);
    EXPECT_EQ(border->GetBorderTransform().GetM22(), 1);
    EXPECT_EQ(border->GetBorderRect(), CRect(0, 0, 4000, 2000));
    EXPECT_EQ(border->GetBoundsRect(0), before);
    border->Transform(Q2DLtGeneral(-1, 0, 4000, 0, 1, 0));
    EXPECT_EQ(border->GetBorderTransform().GetM11(), 1);

    border->Transform(Q2DLtGeneral(CPoint(2000, 1000), Q2DLtRotate(9000)));
    EXPECT_TRUE(border->GetBorderTransform().IsRotateOrShear());
    EXPECT_EQ(border->GetBorderRect(), CRect(0, 0, 4000, 2000));
}

TEST(Border, RoundTripKeepsDesignAndAnOlderRecordConvertsFromTwips)
{
    Kernel::CPtr<CBorderDo> border = MakeBorder(CRect(0, 0, 4000, 2000), 0x19, true);
    border->SetBorderName(L"Ivy");
    border->SetWizardOption(true);
    border->Transform(Q2DLtGeneral(-1, 0, 4000, 0, 1, 0));
    Kernel::CPtr<CBorderDo> loaded = RoundTrip(border.Get());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetBorderName(), CString(L"Ivy"));
    EXPECT_EQ(loaded->GetStyleFlags(), 0x19u);
    EXPECT_TRUE(loaded->GetWizardOption());
    EXPECT_EQ(loaded->GetWidth(), w);
    EXPECT_EQ(loaded->GetBorderRect(), border->GetBorderRect());
    EXPECT_EQ(loaded->GetBorderTransform().GetM11(), -1);
    ASSERT_NE(loaded->GetCornerPiece(0), nullptr);
    EXPECT_EQ(loaded->GetCornerPiece(0)->GetBoundsRect(0), CRect(0, 0, 100, 50));
    EXPECT_EQ(loaded->GetEdgePiece(1), nullptr);
    EXPECT_EQ(loaded->GetBoundsRect(0), border->GetBoundsRect(0));

    // Schema 12: the width and the inset in 1/1440 inch, an older transform.
    const TestSupport::Bytes older = TestSupport::StoreArchive([](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        int schema = 12;
        QCFF::SerializeSchema(ar, schema);
        CGroupDo().Serialize(ar);
        int width = 1440, wizard = 0;
        QCFF::SerializeAsDWord(ar, width);
        QCFF::SerializeAsBool(ar, wizard);
        RECT inset { 0, 0, 2880, 1440 };
        QCFF::Serialize(ar, inset);
        for (int i = 0; i < 8; ++i)
            ar.WriteObject(nullptr);
        CLtGeneral(1, 0, 10, 0, 1, 20).Serialize(ar);
        CString name(L"Old");
        QCFF::Serialize(ar, name);
        unsigned long flags = 8;
        QCFF::Serialize(ar, flags);
    });
    CBorderDo read;
    TestSupport::LoadArchive(older, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        read.Serialize(ar);
    });
    EXPECT_EQ(read.GetWidth(), 72000);
    EXPECT_EQ(read.GetBorderRect(), CRect(0, 0, 144000, 72000));
    EXPECT_EQ(read.GetBorderTransform().GetM13(), 500);
    EXPECT_EQ(read.GetBorderTransform().GetM23(), 1000);
    EXPECT_EQ(read.GetStyleFlags(), 8u);
}

TEST(Border, APieceThatHoldsItsBorderIsRefused)
{
    Kernel::CPtr<CBorderDo> border = MakeBorder(CRect(0, 0, 4000, 2000), 0);
    Kernel::CPtr<CGroupDo> holder = ObjectsTest::MakeGroup({ MakeRect(CRect(0, 0, 10, 10)).Get() });
    border->SetCornerPiece(holder.Get(), 0);
    // Drawing a clone of such a piece would clone the border again without end.
    holder->Add(border.Get());
    EXPECT_EQ(LoadCause(StoreObject(border.Get())), CArchiveException::badIndex);
    Kernel::CPtr<CBorderDo> other = MakeBorder(CRect(0, 0, 10, 10), 0);
    other->SetCornerPiece(holder.Get(), 0);
    holder->Add(other.Get());
    other->SetCornerPiece(holder.Get(), 1);
    EXPECT_EQ(other->GetCornerPiece(1), nullptr) << "a piece that holds the border is not taken";
    holder->Remove(border.Get());
    holder->Remove(other.Get());
    border->SetCornerPiece(nullptr, 0);
    other->SetCornerPiece(nullptr, 0);
}

TEST(Border, TheBorderOnThePaperLayerFollowsThePageAndKeepsItsWidth)
{
    Kernel::CPtr<CSpread> owner = new CSpread;
    auto* paper = new CLayer(L"Paper");
    owner->InsertLayer(0, paper);
    Kernel::CPtr<CBorderDo> border = MakeBorder(CRect(0, 0, 8000, 8000), 0);
    owner->AddObject(border.Get(), paper);
    const CRect page(-2 * w, -2 * w, 10000, 10000);
    ASSERT_EQ(border->GetBoundsRect(0), page);
    owner->AdaptPaperLayer(CRect(-2 * w, -2 * w, 22000, 10000), page);
    EXPECT_EQ(border->GetWidth(), w);
    // The rectangle through the middle of the pieces doubles in width
    // (from -w..9000 to 0..20000); the inset lies w inside it.
    EXPECT_EQ(border->GetBorderRect(), CRect(1000, 0, 19000, 8000));
}

TEST(Border, DrawsItsPiecesBehindTheChildren)
{
    Kernel::CPtr<CBorderDo> border = MakeBorder(CRect(0, 0, 8000, 6000), 0, true);
    border->Add(Coloured(CRect(0, 0, 8000, 6000), RGB(0, 160, 0)).Get());
    CCanvas canvas(CRect(-3000, -3000, 11000, 9000));
    border->RenderEffects(&canvas.stack);
    EXPECT_EQ(canvas.At(-500, -500), RGB(0, 0, 255)) << "top-left corner";
    EXPECT_EQ(canvas.At(8500, 6500), RGB(0, 0, 255)) << "bottom-right corner";
    EXPECT_EQ(canvas.At(4000, 3000), RGB(0, 160, 0)) << "the child";
    EXPECT_EQ(canvas.At(-2500, 3000), RGB(255, 255, 255)) << "outside the pieces";
}
