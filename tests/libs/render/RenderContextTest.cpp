// The bitmap render context and the stack: curves filled and stroked with
// line styles, sessions, and what shows.
#include <vngdi.h>
#include "RenderCheck.h"
#include <cwchar>
#include <gtest/gtest.h>

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

struct Scene {
    CBitmapRC rc;
    CRenderContextStack stack { &rc };
    Scene(int w, int h) { EXPECT_TRUE(rc.Create(w, h)); }
    bool Dark(int x, int y) const { return Green(rc.GetPixel(x, y)) < 60; }
    bool Light(int x, int y) const { return Green(rc.GetPixel(x, y)) > 195; }
    // Coverage of black over white, summed along a row or a column (pixels).
    double InkAlongColumn(int x, int y0, int y1) const
    {
        double sum = 0;
        for (int y = y0; y < y1; ++y) sum += (255 - Green(rc.GetPixel(x, y))) / 255.0;
        return sum;
    }
    double InkAlongRow(int y, int x0, int x1) const
    {
        double sum = 0;
        for (int x = x0; x < x1; ++x) sum += (255 - Green(rc.GetPixel(x, y))) / 255.0;
        return sum;
    }
};

Q2DPolyCurve Line(int x0, int y0, int x1, int y1)
{
    Q2DPolyCurve path;
    auto *c = new Q2DCurve;
    c->StartCurve(CPoint(x0, y0));
    c->AddLine(CPoint(x1, y1));
    path.Add(c);
    return path;
}

const CFillSolid kBlack(RGB(0, 0, 0));

}  // namespace

TEST(QuarnGDIRenderContext, DashedLineLeavesItsGaps)
{
    Scene s(200, 40);
    CLineStyleDashed dashed(10);
    dashed.SetSegmentSpacing({ 40, 20 });
    CPenSession pen(&s.stack, &kBlack, nullptr, &dashed);
    s.stack.DrawPolyCurve(Line(10, 20, 190, 20));
    // Dashes at 10..50, 70..110, 130..170; gaps between; flat ends.
    for (int x : { 12, 30, 48, 72, 90, 108, 132, 150, 168 }) EXPECT_TRUE(s.Dark(x, 20)) << x;
    for (int x : { 5, 52, 60, 68, 112, 120, 128, 172, 180, 195 }) EXPECT_TRUE(s.Light(x, 20)) << x;
    // Ten pixels wide across the line.
    EXPECT_TRUE(s.Dark(30, 15) && s.Dark(30, 24));
    EXPECT_TRUE(s.Light(30, 13) && s.Light(30, 26));
    EXPECT_NEAR(s.InkAlongColumn(30, 0, 40), 10, 0.1);
}

TEST(QuarnGDIRenderContext, CalligraphicStrokeWidthFollowsTheNib)
{
    Scene s(200, 200);
    CLineStyleCalligraphic nib(20);
    nib.SetNibAngle(3000);  // 30 degrees
    CPenSession pen(&s.stack, &kBlack, nullptr, &nib);
    s.stack.DrawPolyCurve(Line(20, 50, 120, 50));    // along 0 degrees: 20 |sin 30| = 10 across
    s.stack.DrawPolyCurve(Line(160, 190, 160, 90));  // along 90 degrees: 20 |sin 60| = 17.3 across
    EXPECT_NEAR(s.InkAlongColumn(70, 0, 100), 10.0, 0.3);
    EXPECT_NEAR(s.InkAlongRow(140, 130, 200), 20 * std::sin(60 * Q2D_PI / 180), 0.3);
}

TEST(QuarnGDIRenderContext, LineEndsSitInsideOrBeyondTheEnd)
{
    for (const bool internal : { true, false }) {
        SCOPED_TRACE(internal);
        Scene s(200, 60);
        CLineStyleSolid style(4);
        style.SetCap(CLineStyle::CapFlat);
        style.SetFinishLineEnd(1);  // an arrow three widths long, three wide
        style.SetIsInternalEnds(internal);
        CPenSession pen(&s.stack, &kBlack, nullptr, &style);
        s.stack.DrawPolyCurve(Line(20, 30, 150, 30));
        EXPECT_TRUE(s.Dark(140, 30));
        EXPECT_EQ(s.Light(155, 30), internal);  // an outside arrow reaches 12 beyond
        EXPECT_TRUE(s.Dark(internal ? 145 : 156, 28));  // the head is wider than the line
        EXPECT_FALSE(s.Dark(100, 27));                  // the line itself is not
    }
}

TEST(QuarnGDIRenderContext, FillAndLineDrawInTheStylesOrder)
{
    for (const bool behind : { false, true }) {
        SCOPED_TRACE(behind);
        Scene s(100, 100);
        Q2DPolyCurve square;
        square.AddRect(CRect(20, 20, 80, 80));
        const CFillSolid red(RGB(255, 0, 0)), blue(RGB(0, 0, 255));
        CLineStyleSolid wide(10);
        wide.SetBehindFill(behind);
        CBrushSession brush(&s.stack, &red, nullptr);
        CPenSession pen(&s.stack, &blue, nullptr, &wide);
        s.stack.DrawPolyCurve(square);
        EXPECT_EQ(s.rc.GetPixel(50, 50), 0xFFFF0000u);
        EXPECT_EQ(s.rc.GetPixel(17, 50), 0xFF0000FFu);                                // outer half of the line
        EXPECT_EQ(s.rc.GetPixel(22, 50), behind ? 0xFFFF0000u : 0xFF0000FFu);         // inner half
    }
}

TEST(QuarnGDIRenderContext, SessionsNestAndUnwind)
{
    Scene s(100, 100);
    const CFillSolid green(RGB(0, 255, 0));
    const CTransparencyFlat half(128);
    {
        CTransformSession zoom(&s.stack, Q2DLtGeneral(10, 0, 0, 0, 10, 0));
        EXPECT_EQ(s.stack.GetVisibleRect(), CRect(0, 0, 10, 10));
        CBrushSession brush(&s.stack, &green, &half);
        s.stack.DrawRectangle(CRect(1, 1, 5, 5));  // 10..50 on the device
        EXPECT_TRUE(s.stack.IsVisible(CRect(9, 9, 20, 20)));
        EXPECT_FALSE(s.stack.IsVisible(CRect(11, 0, 20, 5)));
    }
    EXPECT_EQ(s.stack.GetVisibleRect(), CRect(0, 0, 100, 100));
    EXPECT_EQ(s.stack.GetBrush().GetFill(), nullptr);
    const DWORD p = s.rc.GetPixel(30, 30);
    EXPECT_TRUE(Near(Red(p), 127, 1) && Green(p) == 255 && Near(Blue(p), 127, 1)) << std::hex << p;
    EXPECT_EQ(s.rc.GetPixel(55, 30), 0xFFFFFFFFu);
    // Pops beyond the pushes change nothing.
    s.stack.PopTransform();
    s.stack.PopBrush();
    EXPECT_TRUE(s.stack.GetTransform().IsIdentity());
    // A clip keeps drawing inside it.
    {
        CClipSession clip(&s.stack, CRect(0, 0, 50, 100));
        CBrushSession brush(&s.stack, &kBlack, nullptr);
        s.stack.DrawRectangle(CRect(0, 60, 100, 70));
    }
    EXPECT_TRUE(s.Dark(20, 65));
    EXPECT_TRUE(s.Light(70, 65));
}

TEST(QuarnGDIRenderContext, BitmapsStretchOverTheirRectangle)
{
    Scene s(40, 40);
    Kernel::CPtr<CLtBitmap> picture(new CLtBitmap(2, 1, 24));
    picture->GetBits(CPoint(0, 0))[2] = 255;  // left pixel red (blue, green, red in memory)
    picture->GetBits(CPoint(0, 0))[3] = 255;  // right pixel blue
    s.stack.DrawBitmap(*picture, CRect(0, 0, 40, 20));
    EXPECT_EQ(s.rc.GetPixel(2, 10), 0xFFFF0000u);
    EXPECT_EQ(s.rc.GetPixel(37, 10), 0xFF0000FFu);
    EXPECT_EQ(s.rc.GetPixel(20, 30), 0xFFFFFFFFu);
}

TEST(QuarnGDIRenderContext, AlphaContextKeepsCoverageAsAlpha)
{
    CAlphaBitmapRC rc;
    ASSERT_TRUE(rc.Create(20, 20));
    CRenderContextStack stack(&rc);
    const CFillSolid red(RGB(255, 0, 0));
    CBrushSession brush(&stack, &red, nullptr);
    stack.DrawRectangle(CRect(5, 5, 15, 15));
    Kernel::CPtr<CLtBitmap> out;
    out.Attach(rc.GetAlphaBitmap());
    EXPECT_EQ(out->GetPixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(out->GetPixel(1, 1) >> 24, 0u);
}

namespace {

// Records what reaches a vector context.
class CRecorder : public CVectorRC {
public:
    std::vector<CRect> curves;
    std::vector<COLORREF> fills;

protected:
    void Curve(const Q2DCurve &c) override
    {
        curves.push_back(c.GetBBox());
        const CFill *f = CurrentBrush().GetFill();
        fills.push_back(f && f->IsSolid() ? static_cast<const CFillSolid *>(f)->GetRGB() : COLORREF(-1));
    }
};

}  // namespace

TEST(QuarnGDIRenderContext, VectorContextReceivesDeviceCurvesWithTheBrush)
{
    CRecorder rec;
    rec.SetViewTransform(Q2DLtGeneral(0.5, 0, 0, 0, 0.5, 0));
    CRenderContextStack stack(&rec);
    const CFillSolid red(RGB(255, 0, 0));
    CBrushSession brush(&stack, &red, nullptr);
    Q2DPolyCurve two;
    two.AddRect(CRect(0, 0, 100, 100));
    two.AddRect(CRect(200, 200, 300, 400));
    stack.DrawPolyCurve(two);
    ASSERT_EQ(rec.curves.size(), 2u);
    EXPECT_EQ(rec.curves[1], CRect(100, 100, 150, 200));
    EXPECT_EQ(rec.fills[0], RGB(255, 0, 0));

    // Text arrives as glyph outlines in device units; feedback drawn in a
    // device session is no drawing of the page and never arrives.
    LOGFONTW lf {};
    lf.lfHeight = -80;
    std::wcsncpy(lf.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
    {
        CFontSession font(&stack, lf);
        rec.curves.clear();
        ASSERT_TRUE(stack.TextOutW(100, 200, L"O", 1));
        ASSERT_EQ(rec.curves.size(), 2u);  // the O's outer and inner rings
        CRect all;
        all.UnionRect(&rec.curves[0], &rec.curves[1]);
        // Round letters reach a little past the baseline (y 100 on the device).
        EXPECT_NEAR(all.bottom, 100, 2);
        EXPECT_GT(all.Width(), 20);
    }
    rec.curves.clear();
    {
        CDeviceSession feedback(&stack, nullptr, nullptr, 10);
        EXPECT_EQ(feedback.GetDC(), nullptr);
        stack.DrawPolyCurve(two);
        CFontSession font(&stack, lf);
        stack.TextOutW(0, 0, L"O", 1);
    }
    EXPECT_TRUE(rec.curves.empty());
}

TEST(QuarnGDILineStyle, GenerateGivesClosedPiecesInDocumentUnits)
{
    struct Collect : CObjectsLineVisitor {
        int pieces = 0;
        CRect box;
        void OnPiece(const Q2DPolyPolygon &p) override
        {
            ++pieces;
            box = p.GetBBox();
        }
    } collect;
    CLineStyleSolid style(100);
    style.SetCap(CLineStyle::CapFlat);
    const POINT pts[2] = { { 0, 0 }, { 1000, 0 } };
    style.Generate(pts, 2, false, collect, 1.0);
    EXPECT_EQ(collect.pieces, 1);
    EXPECT_EQ(collect.box, CRect(0, -50, 1000, 50));
    EXPECT_EQ(style.GetBBox(CRect(0, 0, 1000, 0)), CRect(-50, -50, 1050, 50));
    // Masked copies take only the chosen parts.
    CLineStyleDashed dashed(7);
    std::unique_ptr<CLineStyle> merged(CLineStyle::SetMasked(&style, dashed, CLineStyle::MaskWidth));
    EXPECT_EQ(merged->GetRuntimeClass(), style.GetRuntimeClass());
    EXPECT_EQ(merged->GetWidth(), 7);
    EXPECT_TRUE(merged->IsEqualMasked(style, CLineStyle::MaskAll & ~CLineStyle::MaskWidth));
    std::unique_ptr<CLineStyle> kind(CLineStyle::SetMasked(&style, dashed, CLineStyle::MaskKind));
    EXPECT_TRUE(kind->IsKindOf(RUNTIME_CLASS(CLineStyleDashed)));
    EXPECT_EQ(kind->GetWidth(), 100);
}

namespace {

// A chain of two elements that notes where it is asked to draw them.
class CNotingChain : public CChain {
public:
    struct Placed {
        int index;
        double x, y, xx;
    };
    explicit CNotingChain(std::vector<Placed> *log, double spacing) : CChain(spacing), m_log(log) {}
    CNotingChain(const CNotingChain &o) : CChain(o), m_log(o.m_log) {}
    int GetCount() const override { return 2; }
    CChain *Clone() const override { return new CNotingChain(*this); }
    void RenderItem(CRenderContextStack *pStack, const Q2DLtGeneral &t, int n) const override
    {
        // Drawn in world units: the stack's transform applies on top.
        m_log->push_back({ n, t.GetM13(), t.GetM23(), t.GetM11() });
        EXPECT_NE(pStack, nullptr);
    }

private:
    std::vector<Placed> *m_log;
};

}  // namespace

TEST(QuarnGDILineStyle, ChainPlacesItsElementsAlongThePath)
{
    std::vector<CNotingChain::Placed> log;
    CNotingChain chain(&log, 200);
    chain.SetOffset(10);
    const CLineStyleChain style(chain);
    Scene s(20, 20);
    CPenSession pen(&s.stack, &kBlack, nullptr, &style);
    s.stack.DrawPolyCurve(Line(0, 0, 1000, 0));
    ASSERT_EQ(log.size(), 5u);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].index, int(i % 2));
        EXPECT_DOUBLE_EQ(log[i].x, 100 + 200.0 * i);
        EXPECT_DOUBLE_EQ(log[i].y, -10);  // left of travel, up the page
        EXPECT_DOUBLE_EQ(log[i].xx, 1);   // along the path, unscaled
    }
}

TEST(QuarnGDILineStyle, HitTestCoversTheLineAndItsEnds)
{
    CLineStyleSolid style(20);
    style.SetCap(CLineStyle::CapFlat);
    style.SetFinishLineEnd(3);  // a wide arrow: 100 across at width 20
    style.SetIsInternalEnds(true);
    const Q2DPolyCurve line = Line(0, 0, 1000, 0);
    const struct {
        POINT p;
        int tolerance;
        bool hit;
    } cases[] = {
        { { 500, 10 }, 0, true },   // on the edge
        { { 500, 14 }, 4, true },   // within the tolerance
        { { 500, 15 }, 4, false },
        { { 960, 30 }, 0, true },   // inside the arrow head (33 across there), off the line
        { { 960, 36 }, 0, false },
        { { 500, 45 }, 0, false },
    };
    for (const auto &c : cases) EXPECT_EQ(style.HitTest(line, c.p, c.tolerance), c.hit) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(CLineStyleNone().HitTest(line, POINT { 500, 0 }, 10));
}
