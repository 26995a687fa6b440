// Every effect container through the document file, and a picture of them
// all for people to look at.
#include "ContainersTestSupport.h"

#include "../../CoreTestSupport.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/containers/BorderDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/containers/PortholeDo.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/objects/containers/RoughenDo.h"

#include <Q2DEnvelope.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/contexts/FontSession.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <TestSupport/TempFolder.h>

#include <cmath>
#include <cwchar>
#include <filesystem>

using namespace ContainersTest;

namespace {

// Builds eight sample objects, one to a cell, and uses the same set for two checks: a save and
// reload through a document, and a rendered sheet with labels. The factories fill a container with
// children first, and those for envelope, porthole, perspective and roughening then call
// OnChildrenChanged. AllContainers fixes the order of the row, and both tests rely on it: the
// reloaded layer is matched to the entries by index, and the picture finds an object's cell from
// its index.
constexpr int kCell = 100000;  // document units a cell
// A cell is thus 250 pixels wide, and the picture of eight cells with its label strip is 2000 by
// 300.
constexpr int kUnitsPerPixel = 400;

Kernel::CPtr<CPolyCurveDo> Star(const CPoint& centre, int outer, int inner, COLORREF colour)
{
    Q2DArrayPoint points;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting at minus 90 degrees, which is straight up because
        // y grows downwards. Even indices use the outer radius and odd ones the inner: i = 0 gives
        // (centre.x, centre.y - outer), and i = 1 is the notch to its right.
        const double angle = -std::acos(-1.0) / 2 + i * std::acos(-1.0) / 5;
        const int r = i % 2 ? inner : outer;
        points.Add(CPoint(centre.x + LONG(std::lround(r * std::cos(angle))), centre.y + LONG(std::lround(r * std::sin(angle)))));
    }
    Q2DCurve curve;
    curve.AddPolyline(points);
    curve.AddClose();
    Kernel::CPtr<CPolyCurveDo> star = new CPolyCurveDo(curve);
    star->SetFill(QuarnGDI::CFillSolid(colour), false, true);
    star->SetLineStyle(QuarnGDI::CLineStyleSolid(800), QuarnGDI::CLineStyle::MaskAll);
    star->SetLineFill(QuarnGDI::CFillSolid(RGB(30, 30, 60)));
    return star;
}

// A picture-like child: stripes of colour in a frame, so warps show.
Kernel::CPtr<CGroupDo> Stripes(const CRect& r)
{
    const COLORREF colours[] = { RGB(230, 60, 50), RGB(250, 190, 40), RGB(60, 170, 80), RGB(50, 110, 220) };
    CBaseDoVector parts;
    // Integer division can leave up to three units below the last stripe. The frame is made from
    // the whole rectangle, so the group still spans it. In the 60000-unit cells used here each
    // stripe is exactly 15000 high.
    const int h = r.Height() / 4;
    for (int i = 0; i < 4; ++i)
        parts.emplace_back(Coloured(CRect(r.left, r.top + i * h, r.right, r.top + (i + 1) * h), colours[i]).Get());
    Kernel::CPtr<CPolyCurveDo> frame = ObjectsTest::MakeRect(r, 1500, false);
    parts.emplace_back(frame.Get());
    return new CGroupDo(parts, 0);
}

// The corner and edge pieces are drawn in small coordinates of their own, about 1000 to 2000 units
// across, and the border lays them out at its width of 8000. Only slot 0 of each is filled.
Kernel::CPtr<CBorderDo> MakeBorder(const CRect& inset)
{
    Kernel::CPtr<CBorderDo> border = new CBorderDo;
    border->SetWidth(8000);
    border->SetStyleFlags(CBorderDo::StyleRotateEdges | CBorderDo::StyleMirrorCorners);
    border->SetBorderRect(inset);
    border->SetCornerPiece(Star(CPoint(0, 0), 1000, 450, RGB(200, 40, 120)).Get(), 0);
    Q2DCurve leaf;
    leaf.StartCurve(CPoint(0, 500));
    leaf.AddCubic(CPoint(300, 0), CPoint(700, 0), CPoint(1000, 500));
    leaf.AddCubic(CPoint(700, 1000), CPoint(300, 1000), CPoint(0, 500));
    // The second cubic already ends at the starting point (0, 500), so the curve needs just the
    // closed flag, where Star calls AddClose to join its last point to the first.
    leaf.SetIsClosed(TRUE);
    Kernel::CPtr<CPolyCurveDo> edge = new CPolyCurveDo(leaf);
    edge->SetFill(QuarnGDI::CFillSolid(RGB(40, 150, 70)), false, true);
    border->SetEdgePiece(edge.Get(), 0);
    // The child stays 5000 units inside the inset, since a border grows on relayout to hold
    // children that reach beyond it.
    border->Add(Coloured(CRect(inset.left + 5000, inset.top + 5000, inset.right - 5000, inset.bottom - 5000),
                         RGB(250, 240, 200)).Get());
    return border;
}

Kernel::CPtr<CEnvelopeDo> MakeEnvelope(const CRect& r)
{
    Kernel::CPtr<CEnvelopeDo> envelope = new CEnvelopeDo;
    envelope->Add(Stripes(r).Get());
    envelope->OnChildrenChanged();
    Q2DEnvelope shape;
    // The shape is described in a 1000-unit square of its own, not in document coordinates, so the
    // same numbers serve whatever rectangle the children fill.
    shape.SetUndistortedBBox(CRect(0, 0, 1000, 1000));
    // An arch above, a wave below, the right side drawn in.
    const Q2DDblPoint corners[4] = { { 100, 0 }, { 900, 0 }, { 1000, 1000 }, { 0, 1000 } };
    // Two controls a side, going round from the top-left corner: top, right, bottom, left. The
    // bottom and left pairs therefore run backwards, from 667 to 333. On the top side the curve's
    // middle lies at y = 6 * -450 / 8 = -337.5, well above the corners at 0.
    const Q2DDblPoint controls[8] = { { 350, -450 }, { 650, -450 }, { 800, 333 }, { 800, 667 },
                                      { 667, 1300 }, { 333, 700 },  { 0, 667 },   { 100, 333 } };
    shape.SetShape(corners, controls);
    envelope->SetEnvelope(shape);
    return envelope;
}

// The stripes are added first and the star that serves as the mask second, so their order tells
// content from mask. OnChildrenChanged waits until both are in.
Kernel::CPtr<CPortholeDo> MakePorthole(const CRect& r, int kind)
{
    Kernel::CPtr<CPortholeDo> porthole = new CPortholeDo;
    porthole->SetPortholeKind(kind);
    porthole->Add(Stripes(r).Get());
    Kernel::CPtr<CPolyCurveDo> mask = Star(r.CenterPoint(), r.Width() / 2, r.Width() / 5, RGB(180, 200, 255));
    mask->SetLineStyle(QuarnGDI::CLineStyleSolid(2500), QuarnGDI::CLineStyle::MaskAll);
    mask->SetLineFill(QuarnGDI::CFillSolid(RGB(120, 0, 160)));
    porthole->Add(mask.Get());
    porthole->OnChildrenChanged();
    return porthole;
}

Kernel::CPtr<CRotate3dDo> MakePerspective(const CRect& r, int preset)
{
    Kernel::CPtr<CRotate3dDo> turned = new CRotate3dDo;
    turned->Add(Stripes(r).Get());
    turned->OnChildrenChanged();
    // The preset is applied after the children are in and announced, so that there is something
    // with bounds to turn.
    turned->ApplyPreset(preset);
    return turned;
}

Kernel::CPtr<CRoughenDo> MakeRoughStar(const CPoint& centre)
{
    Kernel::CPtr<CRoughenDo> rough = new CRoughenDo;
    // The outer radius of 38000 makes the star larger than the 60000-unit box of the other
    // samples, yet it reaches at most 76000 across and leaves room in its cell for the roughened
    // edge.
    rough->Add(Star(centre, 38000, 16000, RGB(250, 200, 60)).Get());
    rough->OnChildrenChanged();
    rough->SetAmplitude(25000);
    return rough;
}

// The smart pointer keeps an object alive after the factory's temporary pointer is gone, and the
// label points to a string literal, which needs no owner.
struct CEntry
{
    const wchar_t* label;
    CBaseDoPtr object;
};

// One object of each kind, each in its own cell of a row.
std::vector<CEntry> AllContainers()
{
    // A 60000-unit square with 20000 free on either side, so cell(3) spans x 320000 to 380000. The
    // margins take what reaches outside the box, such as the border's pieces and the envelope's
    // arch.
    auto cell = [](int i) { return CRect(i * kCell + 20000, 25000, i * kCell + 80000, 85000); };
    return {
        { L"Border", MakeBorder(cell(0)).Get() },
        { L"Envelope", MakeEnvelope(cell(1)).Get() },
        { L"Cropped", MakePorthole(cell(2), CPortholeDo::KindCropped).Get() },
        { L"ClipView", MakePorthole(cell(3), CPortholeDo::KindClipView).Get() },
        { L"Porthole", MakePorthole(cell(4), CPortholeDo::KindPorthole).Get() },
        { L"Preset 2", MakePerspective(cell(5), 2).Get() },
        { L"Preset 8", MakePerspective(cell(6), 8).Get() },
        { L"Roughened", MakeRoughStar(cell(7).CenterPoint()).Get() },
    };
}

} // namespace

// Any message the document shows is counted and answered, never waited on.
static int g_messages = 0;
static int CountMessage(HWND, LPCWSTR, LPCWSTR, UINT)
{
    ++g_messages;
    return IDOK;
}

// The counter is static and shared between tests, so it is reset before the hook goes in. The
// former hook returns before the base class tears down.
class ContainersDocumentTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        g_messages = 0;
        m_previous = VnSetMessageBoxHook(&CountMessage);
    }
    void TearDown() override
    {
        VnSetMessageBoxHook(m_previous);
        CoreTest::TearDown();
    }

    VN_MESSAGEBOX_HOOK m_previous { nullptr };
};

TEST_F(ContainersDocumentTest, EveryContainerComesBackFromTheDocumentFile)
{
    const std::vector<CEntry> entries = AllContainers();
    CVectrineDoc saved;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    // The sheet is sized for eight cells, so another entry in AllContainers needs a wider one
    // here.
    model.SetDocSheetSize(CSize(8 * kCell, kCell));
    saved.SetDocModel(model);
    for (const CEntry& entry : entries)
        saved.GetSpread(0)->AddObject(entry.object.Get());
    TestSupport::TempFolder folder;
    const CString path = Win(folder.Native("containers.vnd"));
    ASSERT_TRUE(saved.OnSaveDocument(path));

    CVectrineDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    EXPECT_EQ(g_messages, 0);
    const CLayer* layer = opened.GetSpread(0)->GetCurrentLayer();
    // This must stop the test on a mismatch, because the loop uses the layer's index to look up
    // entries.
    ASSERT_EQ(layer->GetCount(), static_cast<int>(entries.size()));
    for (int i = 0; i < layer->GetCount(); ++i) {
        SCOPED_TRACE(CStringA(entries[i].label).GetString());
        const CBaseDo* pRead = layer->GetAt(i);
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(CString(pRead->GetRuntimeClass()->m_lpszClassName),
                  CString(entries[i].object->GetRuntimeClass()->m_lpszClassName));
        EXPECT_EQ(pRead->GetTypeName(), entries[i].object->GetTypeName());
        EXPECT_EQ(pRead->GetBoundsRect(0), entries[i].object->GetBoundsRect(0));
        // Equal bounds could hide a lost warp or a changed outline inside them, so the converted
        // curves are compared point by point as well.
        EXPECT_EQ(CurvePoints(*pRead), CurvePoints(*entries[i].object));
    }
}

TEST(ContainersPicture, EachContainerInALabelledRow)
{
    const std::vector<CEntry> entries = AllContainers();
    const CRect sheet(0, 0, static_cast<int>(entries.size()) * kCell, kCell + 20000);
    QuarnGDI::CBitmapRC target;
    ASSERT_TRUE(target.Create(sheet.Width() / kUnitsPerPixel, sheet.Height() / kUnitsPerPixel, &sheet));
    target.Clear(RGB(245, 245, 240));
    QuarnGDI::CRenderContextStack stack(&target);
    LOGFONTW font {};
    // A negative height asks for the character height without internal leading, here 12000
    // document units or 30 pixels.
    font.lfHeight = -12000;
    // The structure starts zeroed and one element is held back, so the face name is terminated
    // even if the copy fills the rest.
    std::wcsncpy(font.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].object->RenderEffects(&stack);
        // The font and brush sessions last for one pass of the loop and end in reverse order,
        // before the next object is rendered.
        QuarnGDI::CFontSession fontSession(&stack, font);
        const QuarnGDI::CFillSolid ink(RGB(0, 0, 0));
        QuarnGDI::CBrushSession brush(&stack, &ink, nullptr);
        const CString label(entries[i].label);
        stack.TextOutW(int(i) * kCell + 6000, kCell + 12000, label, label.GetLength());
    }
    // Each cell shows something of its own.
    for (size_t i = 0; i < entries.size(); ++i) {
        // Takes 30 by 30 samples from the middle of the cell and wants more than 100 of the 900 to
        // differ from the background. The label's baseline is at y 112000, below the sampled
        // range, so text cannot make an empty cell pass. GetPixel has red in the high byte, so
        // RGB(245, 245, 240) reads as 0xF5F5F0.
        int inked = 0;
        for (int dx = 20000; dx < 80000; dx += 2000)
            for (int dy = 25000; dy < 85000; dy += 2000)
                inked += (target.GetPixel((int(i) * kCell + dx) / kUnitsPerPixel, dy / kUnitsPerPixel) & 0xFFFFFF) != 0xF5F5F0;
        EXPECT_GT(inked, 100) << CStringA(entries[i].label).GetString();
    }
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "containers.png").string();
    EXPECT_TRUE(target.GetBitmap()->Save(CString(path.c_str()))) << path;
}
