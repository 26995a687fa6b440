// A picture of text for people to look at: artistic text in three faces
// with a solid, a graded and an outlined fill; text flowing inside a
// QuickShape; text on an open curve, the same curve reversed, a closed
// curve with upright glyphs, and the spiral and badge presets.
#include "TextTestSupport.h"

#include "model/objects/PolyCurveDo.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/text/CurveTextDo.h"

#include <Q2DCurve.h>
#include <Q2DOutline.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourIntPair.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <Story/Column.h>
#include <Story/GlyphAtts.h>
#include <Story/Layout.h>
#include <Story/ParaAtts.h>
#include <Story/Story.h>
#include <vngdi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace TextTest;

namespace {

void SetFace(CTextAtt& frame, const wchar_t* face, int size, int weight = 400)
{
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    delta->SetFace(face);
    delta->SetInt(Story::GlyphIntSize, size);
    delta->SetInt(Story::GlyphIntWeight, weight);
    Story::CStory& story = *frame.GetStory();
    story.ApplyGlyphDelta(0, story.GetClientGlyphCount() + 1, *delta);
    Kernel::CPtr<Story::CGlyphAtts> defaults(delta->Apply(story.GetDefaultGlyphAtts()));
    story.SetDefaultGlyphAtts(defaults);
}

Kernel::CPtr<CArtTextDo> Artistic(Story::CRoot& root, const wchar_t* text, const wchar_t* face, int size, int x, int y,
                                  int weight = 400)
{
    auto object = MakeArtText(root, text);
    SetFace(*object->GetTextAtt(), face, size, weight);
    object->MoveOriginTo(x, y);
    return object;
}

Kernel::CPtr<CCurveTextDo> OnCurve(Story::CRoot& root, const wchar_t* text, const Q2DCurve& curve, int size)
{
    auto art = MakeArtText(root, text);
    SetFace(*art->GetTextAtt(), L"DejaVu Sans", size);
    Kernel::CPtr<CPolyCurveDo> path(new CPolyCurveDo(curve));
    Kernel::CPtr<CCurveTextDo> object(new CCurveTextDo(art, path));
    object->SetDocumentRoot(&root);
    object->SetFill(QuarnGDI::CFillSolid(RGB(30, 30, 110)), true, false);
    return object;
}

Q2DCurve Wave(int x, int y)
{
    Q2DCurve c;
    c.StartCurve(CPoint(x, y));
    c.AddCubic(CPoint(x + 120000, y - 160000), CPoint(x + 240000, y + 160000), CPoint(x + 360000, y));
    return c;
}

// A bitmap that notes whether each text run came asking to be drawn as text.
class CRunFlagRecorder : public QuarnGDI::CBitmapRC
{
public:
    std::vector<bool> asText;

protected:
    bool DrawTextRun(const QuarnGDI::CTextRun& run, const QuarnGDI::CDrawState& state) override
    {
        asText.push_back((GetFlags() & QuarnGDI::RCFlag_TextAsText) != 0);
        return QuarnGDI::CBitmapRC::DrawTextRun(run, state);
    }
};

} // namespace

TEST(TextPicture, SmallTextOnBitmapsIsDrawnAsTextUnlessLowQuality)
{
    // 1000 document units a pixel: 12,000 units are 12 pixels, 72,000 are 72.
    const CRect sheet(0, 0, 400000, 200000);
    struct {
        int size;
        QuarnGDI::TagDrawQuality quality;
        bool asText;
    } cases[] = {
        { 12000, QuarnGDI::DrawQuality_High, true },
        { 25000, QuarnGDI::DrawQuality_High, true },
        { 72000, QuarnGDI::DrawQuality_High, false },
        { 12000, QuarnGDI::DrawQuality_Low, false },
    };
    CTextRoot root;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        CRunFlagRecorder target;
        ASSERT_TRUE(target.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
        target.SetFlags(0);
        QuarnGDI::CRenderContextStack stack(&target);
        stack.PushDrawQuality(c.quality);
        auto text = Artistic(root.root, L"Ab", L"DejaVu Sans", c.size, 20000, 100000);
        text->Render(&stack);
        stack.PopDrawQuality();
        ASSERT_EQ(target.asText.size(), 1u);
        EXPECT_EQ(target.asText[0], c.asText);
        EXPECT_EQ(target.GetFlags(), 0u) << "the flag is the context's own again";
    }
}

// Underlined text draws a line under its glyphs, on both drawing paths (as
// text and as outlines), and its outline holds that line as one more curve.
TEST(TextPicture, UnderlinedTextDrawsALineUnderItsGlyphs)
{
    const CRect sheet(0, 0, 400000, 200000);
    CTextRoot root;
    // Ink from the baseline's row down, under the word only ("mm" has no
    // descenders: plain, only the stems' feet stand there).
    const auto inkUnder = [&](int size, bool underline, Q2DPolyPolyCurve* pCurves) {
        QuarnGDI::CBitmapRC target;
        EXPECT_TRUE(target.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        const int baseline = 100000;
        auto text = Artistic(root.root, L"mm", L"DejaVu Sans", size, 20000, baseline);
        if (underline) {
            Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
            delta->SetInt(Story::GlyphIntUnderline, 1);
            Story::CStory& story = *text->GetTextAtt()->GetStory();
            story.ApplyGlyphDelta(0, story.GetClientGlyphCount(), *delta);
            text->Relayout();
        }
        text->Render(&stack);
        if (pCurves != nullptr)
            text->GetCurves(pCurves);
        const CRect box = text->GetBoundsRect(0);
        int ink = 0;
        for (int y = baseline / 1000; y < box.bottom / 1000 + 2; ++y)
            for (int x = box.left / 1000; x < box.right / 1000; ++x)
                ink += (target.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        return ink;
    };
    for (const int size : { 12000, 72000 }) {
        SCOPED_TRACE(size);
        Q2DPolyPolyCurve plainCurves, underlinedCurves;
        const int plain = inkUnder(size, false, &plainCurves);
        const int underlined = inkUnder(size, true, &underlinedCurves);
        // A line along the word: it fills the gaps between the stems too.
        EXPECT_GE(underlined - plain, size / 1000);
        EXPECT_EQ(underlinedCurves.GetSize(), plainCurves.GetSize() + 1);
    }
}

// A tab reaching an explicit stop draws the stop's leader across it: dots,
// or a line at the underline's place; a struck-out word is struck through
// along its own run only.
TEST(TextPicture, TabLeadersAndStrikeOutAreDrawn)
{
    const CRect sheet(0, 0, 400000, 200000);
    CTextRoot root;
    const int baseline = 100000;
    // Ink in a band of rows (relative to the baseline, in units) between two x.
    const auto ink = [&](int leader, bool strike, int fromY, int toY) {
        QuarnGDI::CBitmapRC target;
        EXPECT_TRUE(target.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        auto text = Artistic(root.root, L"m\tm", L"DejaVu Sans", 24000, 20000, baseline);
        Story::CStory& story = *text->GetTextAtt()->GetStory();
        Kernel::CPtr<Story::CTabStopsDelta> tabs(new Story::CTabStopsDelta);
        tabs->SetStop({ 200000, Story::TabLeft, leader, L'.' });
        Story::CParaAttsDelta para;
        para.SetTabStopsDelta(tabs);
        story.ApplyParaDelta(0, 1, para);
        if (strike) {
            Story::CGlyphAttsDelta delta;
            delta.SetInt(Story::GlyphIntStrikeOut, 1);
            story.ApplyGlyphDelta(0, 1, delta);
        }
        text->Relayout();
        text->Render(&stack);
        // The tab's stretch: from well after the first m to before the stop.
        int n = 0;
        for (int y = (baseline + fromY) / 1000; y <= (baseline + toY) / 1000; ++y)
            for (int x = 60; x < 200; ++x)
                n += (target.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        return n;
    };
    EXPECT_EQ(ink(Story::LeaderNone, false, -3000, 4000), 0) << "a plain tab is blank";
    EXPECT_GT(ink(Story::LeaderChars, false, -3000, 1000), 20) << "dots on the baseline";
    EXPECT_GT(ink(Story::LeaderLine, false, 0, 4000), 100) << "a line under the baseline";
    EXPECT_EQ(ink(Story::LeaderLine, false, -12000, -4000), 0) << "nothing above it";
    // Strike-out on the first m only: the tab's stretch stays blank above the baseline.
    EXPECT_EQ(ink(Story::LeaderNone, true, -12000, -2000), 0);
}

// Text made curves keeps the lines it draws: a struck-out word gains the
// strike as one more curve, across the word where the picture shows it, and
// a line leader its line.
TEST(TextPicture, CurvesOfTextKeepItsStrikeOutAndLeaderLines)
{
    const CRect sheet(0, 0, 400000, 200000);
    CTextRoot root;
    const int baseline = 100000, size = 24000;
    struct Made {
        int objects { 0 };
        CRect last;
        CRect text;
        std::vector<int> inkRows;  // rows with ink at the word's middle, between its two letters
    };
    const auto make = [&](const wchar_t* words, bool strike, int leader) {
        auto text = Artistic(root.root, words, L"DejaVu Sans", size, 20000, baseline);
        Story::CStory& story = *text->GetTextAtt()->GetStory();
        if (leader != Story::LeaderNone) {
            Kernel::CPtr<Story::CTabStopsDelta> tabs(new Story::CTabStopsDelta);
            tabs->SetStop({ 200000, Story::TabLeft, leader, L'.' });
            Story::CParaAttsDelta para;
            para.SetTabStopsDelta(tabs);
            story.ApplyParaDelta(0, 1, para);
        }
        if (strike) {
            Story::CGlyphAttsDelta delta;
            delta.SetInt(Story::GlyphIntStrikeOut, 1);
            story.ApplyGlyphDelta(0, story.GetClientGlyphCount(), delta);
        }
        text->Relayout();
        Made made;
        made.text = text->GetBoundsRect(0);
        CBaseDoVector curves;
        text->ConvertToCurves(curves);
        made.objects = static_cast<int>(curves.size());
        if (!curves.empty())
            made.last = curves.back()->GetBoundsRect(0);
        QuarnGDI::CBitmapRC target;
        EXPECT_TRUE(target.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        text->Render(&stack);
        const int middle = (made.text.left + made.text.right) / 2000;
        for (int y = made.text.top / 1000; y <= baseline / 1000; ++y)
            if ((target.GetPixel(middle, y) & 0xFFFFFF) != 0xFFFFFF)
                made.inkRows.push_back(y);
        return made;
    };

    const Made plain = make(L"ii", false, Story::LeaderNone);
    const Made struck = make(L"ii", true, Story::LeaderNone);
    ASSERT_EQ(struck.objects, plain.objects + 1) << "the strike is a curve of its own";
    EXPECT_LE(struck.last.left, struck.text.left + size / 10);
    EXPECT_GE(struck.last.right, struck.text.right - size / 10);
    EXPECT_LT(struck.last.bottom, baseline) << "above the baseline";
    EXPECT_GT(struck.last.top, baseline - size) << "below the top of the letters";
    EXPECT_LT(struck.last.Height(), size / 8);
    // The picture struck through the gap between the letters, on the rows of the curve.
    ASSERT_TRUE(plain.inkRows.empty()) << "the gap between the two letters is blank";
    ASSERT_FALSE(struck.inkRows.empty());
    EXPECT_GE(struck.inkRows.front() + 1, struck.last.top / 1000);
    EXPECT_LE(struck.inkRows.back() - 1, struck.last.bottom / 1000);

    const Made tabbed = make(L"m\tm", false, Story::LeaderNone);
    const Made led = make(L"m\tm", false, Story::LeaderLine);
    EXPECT_EQ(led.objects, tabbed.objects + 1) << "the leader line is a curve of its own";
}

// Underlined text on a curve draws its line too: every glyph stands on the
// path with its stretch of line under it, so an arched word shows a line
// along the arch, just inside it, under the whole word.
TEST(TextPicture, UnderlinedTextOnACurveDrawsALineUnderItsBaseline)
{
    const CRect sheet(0, 0, 600000, 400000);
    // An arch over the sheet's middle: the word stands on top of it.
    const CPoint from(60000, 320000), to(540000, 320000);
    const int top = 60000;
    Q2DCurve arch;
    arch.StartCurve(from);
    arch.AddCubic(CPoint(from.x, top), CPoint(to.x, top), to);
    CTextRoot root;
    const auto render = [&](int size, bool underline, QuarnGDI::CBitmapRC& target) {
        auto text = OnCurve(root.root, std::wstring(48, L'm').c_str(), arch, size);
        if (underline) {
            Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
            delta->SetInt(Story::GlyphIntUnderline, 1);
            Story::CStory& story = *text->GetTextAtt()->GetStory();
            story.ApplyGlyphDelta(0, story.GetClientGlyphCount(), *delta);
            text->Relayout();
        }
        ASSERT_TRUE(target.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        text->Render(&stack);
    };
    const auto darkness = [](COLORREF pixel) {
        return 255 - std::min({ pixel & 0xFF, (pixel >> 8) & 0xFF, (pixel >> 16) & 0xFF });
    };
    // 13,000 units is about the size of 24-point text at 42% on screen.
    for (const int size : { 13000, 24000, 48000 }) {
        SCOPED_TRACE(size);
        QuarnGDI::CBitmapRC plain, underlined;
        render(size, false, plain);
        render(size, true, underlined);
        // At points along the arch (1000 units a pixel), ink that only the
        // underline adds, from the baseline inward to a quarter of the size.
        int lined = 0, points = 0;
        for (int step = 10; step <= 90; ++step, ++points) {
            const double t = step / 100.0, u = 1 - t;
            const double x = (u * u * (u + 3 * t) * from.x + t * t * (3 * u + t) * to.x) / 1000;
            const double y = (u * u * u * from.y + 3 * u * t * top + t * t * t * to.y) / 1000;
            const double dx = 6 * u * t * (to.x - from.x), dy = 3 * u * u * (top - from.y) + 3 * t * t * (to.y - top);
            const double length = std::hypot(dx, dy);
            const double nx = -dy / length, ny = dx / length;  // inward, away from the letters
            bool found = false;
            for (double d = -1; d <= size / 4000.0 && !found; d += 0.5) {
                const int px = static_cast<int>(std::lround(x + nx * d)), py = static_cast<int>(std::lround(y + ny * d));
                found = darkness(underlined.GetPixel(px, py)) >= darkness(plain.GetPixel(px, py)) + 40;
            }
            lined += found ? 1 : 0;
        }
        EXPECT_GE(lined, points * 9 / 10) << "the underline follows the arch under the whole word";
    }
}

TEST(TextPicture, ArtisticFrameAndCurveText)
{
    const CRect sheet(0, 0, 1600000, 1250000);
    QuarnGDI::CBitmapRC target;
    ASSERT_TRUE(target.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
    target.Clear(RGB(250, 250, 245));
    QuarnGDI::CRenderContextStack stack(&target);
    CTextRoot root;

    // Row 1: three faces, solid, graded and outlined.
    auto solid = Artistic(root.root, L"Solid serif", L"DejaVu Serif", 80000, 40000, 120000);
    solid->SetFill(QuarnGDI::CFillSolid(RGB(200, 30, 30)), true, false);
    auto graded = Artistic(root.root, L"Graded", L"Nimbus Sans", 110000, 560000, 130000, 700);
    QuarnGDI::CFillLinear ramp;
    ramp.Clear();
    ramp.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(20, 60, 220)), 0));
    ramp.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(250, 160, 20)), 10000));
    ramp.SetControls(CPoint(560000, 0), CPoint(960000, 0));
    graded->SetFill(ramp, true, false);
    auto outlined = Artistic(root.root, L"Outlined", L"URW Gothic", 110000, 1000000, 130000, 700);
    outlined->SetFill(QuarnGDI::CFillNone(), true, false);
    outlined->SetLineStyle(QuarnGDI::CLineStyleSolid(2500), QuarnGDI::CLineStyle::MaskAll);
    outlined->SetLineFill(QuarnGDI::CFillSolid(RGB(20, 120, 40)));
    for (CArtTextDo* p : { solid.Get(), graded.Get(), outlined.Get() })
        p->Render(&stack);

    // Row 2: a star QuickShape with text flowing inside it, and a turned line.
    Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
    shape->SetKind(8);
    shape->SetBounds(CRect(40000, 200000, 520000, 640000));
    shape->SetFill(QuarnGDI::CFillSolid(RGB(210, 230, 250)), false, true);
    shape->SetLineStyle(QuarnGDI::CLineStyleSolid(1500), QuarnGDI::CLineStyle::MaskAll);
    shape->SetLineFill(QuarnGDI::CFillSolid(RGB(20, 40, 90)));
    shape->Render(&stack);
    Kernel::CPtr<CTextAtt> frame(new CTextAtt(false));
    frame->SetRoot(&root.root);
    frame->SetText(L"Text flows inside the shape: every line keeps to the outline, "
                   L"wrapping at blanks where the edges close in, narrower near the points and wider "
                   L"across the middle, until the shape is full or the story ends here.");
    SetFace(*frame, L"DejaVu Sans", 15000);
    frame->SetMargins(4000, 4000, 4000, 4000);
    Q2DOutline outline;
    shape->GetOutline(&outline, 100);
    ASSERT_GT(outline.GetSize(), 0);
    frame->SetWrapOutline(*outline.GetAt(0), Q2DLtGeneral());
    frame->SetFill(QuarnGDI::CFillSolid(RGB(10, 10, 10)), false);
    frame->Compose();
    {
        QuarnGDI::CTransparencyNone none;
        QuarnGDI::CBrushSession brush(&stack, nullptr, nullptr);
        CPlainTextRenderer renderer(&stack, frame->GetTransform());
        renderer.VisitColumn(*frame->GetColumn(0));
    }
    EXPECT_GE(frame->GetColumn(0)->GetLineCount(), 4);

    auto turned = Artistic(root.root, L"T u r n e d", L"DejaVu Sans Mono", 50000, 620000, 330000);
    {
        Kernel::CPtr<Story::CGlyphAttsDelta> rotate(new Story::CGlyphAttsDelta);
        rotate->SetInt(Story::GlyphIntRotation, 300);
        turned->GetTextAtt()->GetStory()->ApplyGlyphDelta(2, 3, *rotate);
        turned->GetTextAtt()->GetStory()->ApplyGlyphDelta(6, 7, *rotate);
    }
    turned->SetFill(QuarnGDI::CFillSolid(RGB(120, 20, 120)), true, false);
    turned->Render(&stack);
    auto rotated = Artistic(root.root, L"Rotated object", L"DejaVu Serif", 45000, 0, 0);
    rotated->Transform(Q2DLtGeneral(0.866, -0.5, 1000000, 0.5, 0.866, 420000));
    rotated->Render(&stack);

    // Row 3: text on curves.
    auto open = OnCurve(root.root, L"Along an open curve", Wave(40000, 820000), 36000);
    open->SetPathHidden(false);
    auto reversed = OnCurve(root.root, L"The same, reversed", Wave(440000, 820000), 36000);
    reversed->SetReversed(true);
    reversed->SetPathHidden(false);
    Q2DCurve circle;
    circle.AppendEllipse(150000, 150000, 18000, -36000, 1000000, 820000);
    circle.AddClose();
    auto upright = OnCurve(root.root, L"Upright letters on a closed curve, all the way round", circle, 30000);
    upright->SetUpright(true);
    upright->SetPathHidden(false);
    for (CCurveTextDo* p : { open.Get(), reversed.Get(), upright.Get() })
        p->Render(&stack);

    // Row 4: presets made from the text.
    auto spiral = OnCurve(root.root, L"A spiral grows as long as its line of text", Wave(0, 0), 24000);
    spiral->SetPresetPath(CCurveTextDo::PresetSpiral);
    spiral->SetUsePresetPath(true);
    spiral->Relayout();
    spiral->Transform(Q2DLtGeneral(1, 0, 300000, 0, 1, 1080000));
    auto badge = OnCurve(root.root, L"TOP OF THE BADGE\nmiddle line\nbottom of the badge", Wave(0, 0), 28000);
    badge->SetPresetPath(CCurveTextDo::PresetBadge);
    badge->SetUsePresetPath(true);
    badge->Relayout();
    badge->SetPathHidden(false);
    badge->Transform(Q2DLtGeneral(1, 0, 1000000, 0, 1, 1080000));
    for (CCurveTextDo* p : { spiral.Get(), badge.Get() })
        p->Render(&stack);
    ASSERT_EQ(badge->GetPath().GetSize(), 3);

    // Every piece drew ink in its own area.
    const CRect areas[] = { { 40, 50, 500, 140 }, { 560, 40, 960, 140 }, { 1000, 40, 1560, 140 }, { 100, 260, 460, 600 },
                            { 40, 700, 400, 900 }, { 440, 700, 800, 900 }, { 850, 660, 1150, 980 },
                            { 180, 960, 420, 1200 }, { 850, 940, 1150, 1220 } };
    for (const CRect& a : areas) {
        int inked = 0;
        for (int y = a.top; y < a.bottom; y += 2)
            for (int x = a.left; x < a.right; x += 2)
                inked += (target.GetPixel(x, y) & 0xFFFFFF) != 0xFAFAF5 ? 1 : 0;
        EXPECT_GT(inked, 50) << a.left << "," << a.top;
    }

    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "text.png").string();
    EXPECT_TRUE(target.GetBitmap()->Save(CString(path.c_str()))) << path;
}

TEST(TextPicture, TextFlowedInAShapeStaysInsideAndReadsDownOneLobeAtATime)
{
    // The wave's lower edge rises to a peak, the star's legs part and the
    // ring has a hole: each leaves bands with two stretches inside.
    const CRect sheet(0, 0, 560000, 500000);
    const COLORREF paper = RGB(255, 255, 255), ink = RGB(0, 0, 0), inside = RGB(120, 160, 240);
    struct {
        int kind;
        const char* name;
    } shapes[] = { { 8, "wave" }, { 5, "star" }, { 10, "ring" } };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        CTextRoot root;
        Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
        shape->SetKind(s.kind);
        shape->SetBounds(CRect(40000, 30000, 520000, 470000));
        shape->SetFill(QuarnGDI::CFillSolid(inside), false, true);
        shape->SetLineFill(QuarnGDI::CFillNone());
        QuarnGDI::CBitmapRC mask;
        ASSERT_TRUE(mask.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
        mask.Clear(paper);
        {
            QuarnGDI::CRenderContextStack stack(&mask);
            shape->Render(&stack);
        }

        Kernel::CPtr<CTextAtt> frame(new CTextAtt(false));
        frame->SetRoot(&root.root);
        frame->SetText(L"Text flows inside the shape: every line keeps to the outline, wrapping at blanks where the "
                       L"edges close in, narrower near the points and wider across the middle, until the shape is "
                       L"full or the story ends here. Then it goes on, line after line, down one side before the "
                       L"other, and never crosses the edge of the shape it was poured into.");
        SetFace(*frame, L"DejaVu Sans", 15000);
        frame->SetMargins(4000, 4000, 4000, 4000);
        Q2DOutline outline;
        shape->GetOutline(&outline, 100);
        ASSERT_GT(outline.GetSize(), 0);
        frame->SetWrapOutline(*outline.GetAt(0), Q2DLtGeneral());
        frame->SetFill(QuarnGDI::CFillSolid(ink), false);
        frame->Compose();
        auto drawText = [&](QuarnGDI::CBitmapRC& target) {
            QuarnGDI::CRenderContextStack stack(&target);
            QuarnGDI::CTransparencyNone none;
            QuarnGDI::CBrushSession brush(&stack, nullptr, nullptr);
            CPlainTextRenderer renderer(&stack, frame->GetTransform());
            renderer.VisitColumn(*frame->GetColumn(0));
        };
        QuarnGDI::CBitmapRC text;
        ASSERT_TRUE(text.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
        text.Clear(paper);
        drawText(text);

        // No ink outside the shape's fill.
        int inked = 0, outside = 0;
        for (int y = 0; y < sheet.Height() / 1000; ++y)
            for (int x = 0; x < sheet.Width() / 1000; ++x) {
                if ((text.GetPixel(x, y) & 0xFFFFFF) == (paper & 0xFFFFFF))
                    continue;
                ++inked;
                if ((mask.GetPixel(x, y) & 0xFFFFFF) == (paper & 0xFFFFFF))
                    ++outside;
            }
        EXPECT_GT(inked, 2000);
        EXPECT_EQ(outside, 0);

        // Each lobe read top to bottom in one run of lines: a line either
        // goes on below the one before, or starts a lobe not visited yet
        // (going back up is fine, going back to a lobe left is not).
        const Story::CColumn& column = *frame->GetColumn(0);
        ASSERT_GE(column.GetLineCount(), 8);
        auto across = [](const Story::CLine& a, const Story::CLine& b) {
            return a.startX < b.startX + b.width && b.startX < a.startX + a.width;
        };
        std::vector<const Story::CLine*> runEnds { &column.GetLine(0) };
        for (int k = 1; k < column.GetLineCount(); ++k) {
            const Story::CLine& line = column.GetLine(k);
            if (across(*runEnds.back(), line)) {
                EXPECT_GE(line.top, runEnds.back()->bottom - 1e-6) << "line " << k << " goes up within its lobe";
            } else {
                for (const Story::CLine* end : runEnds)
                    EXPECT_FALSE(across(*end, line) && line.top >= end->bottom - 1e-6) << "line " << k << " goes back to a lobe";
                runEnds.push_back(&line);
                continue;
            }
            runEnds.back() = &line;
        }
        EXPECT_LE(runEnds.size(), 3u);

        // The text over its shape, for people to look at.
        drawText(mask);
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / (std::string("text_in_") + s.name + ".png")).string();
        EXPECT_TRUE(mask.GetBitmap()->Save(CString(path.c_str()))) << path;
    }
}
