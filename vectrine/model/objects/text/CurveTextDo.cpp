/*
 * Sets text along a path and keeps the two fitted to each other. m_path and the text runs stay in
 * local coordinates; m_transform places them, and m_drawnPath is m_path already placed. Most
 * setters that alter the layout end in Relayout, which either refits a preset path or calls
 * UpdatePath and then SetupLayout, in that order, because the column widths come from the walker
 * that UpdatePath builds. Drawing, bounds, outlines and conversion all send the runs through
 * VisitRuns to a sink. m_layoutDepth holds Relayout off while the layout is being set up or an old
 * file is read.
 */
#include "model/objects/text/CurveTextDo.h"

#include "model/effects/DoFX.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextFieldExpander.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextRuns.h"
#include "model/tables/legacy/ReadOldTransform.h"

#include "Vectrine/TextRes.h"

#include <Common/FF.h>
#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DGeometry.h>
#include <Q2DLtScale.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <Story/Column.h>
#include <Story/Layout.h>

#include <cmath>
#include <utility>

IMPLEMENT_SERIAL(CCurveTextDo, CFilledDo, 10)

namespace {

constexpr int kCurveTextSchema = 17;
constexpr double kCurvePi = 3.14159265358979323846;
// A spiral's polyline never needs more points than this to reach any line
// on a page; the bound keeps a huge width from running away.
constexpr int kMaxSpiralPoints = 200000;

// Nearest integer, halves going upward: the sum of the nearest integers of
// v and v + 1, shifted right by one.
long RoundCurve(double v)
{
    const long a = std::lround(v), b = std::lround(v + 1);
    // The sum is odd, and the shift drops the extra one: 2.5 gives 3 and 4, and 7 >> 1 is 3.
    return (a + b) >> 1;
}

int ToHundredths(double radians)
{
    // Half a turn, pi, becomes 18000.
    return static_cast<int>(std::lround(radians * 18000.0 / kCurvePi));
}

// Wider than any line of text: the measure a line is composed at to learn its own width.
constexpr int kUnboundedMeasure = 1 << 28;

// Solid 1 pt: the line a shown path gets when it has none.
constexpr double kShownPathWidth = 1000;

} // namespace

// The path's attributes start as "none" objects rather than null pointers, since CopyFrom clones
// all three without a test.
CCurveTextDo::CCurveTextDo()
    : m_pPathLineStyle(std::make_unique<QuarnGDI::CLineStyleNone>()),
      m_pPathLineFill(std::make_unique<QuarnGDI::CFillNone>()),
      m_pPathTransparency(std::make_unique<QuarnGDI::CTransparencyNone>())
{
}

CCurveTextDo::CCurveTextDo(CArtTextDo* pArtText, CFilledDo* pCurve) : CCurveTextDo()
{
    BuildFrom(pArtText, pCurve);
}

CCurveTextDo::~CCurveTextDo() = default;

CString CCurveTextDo::GetTypeName() const
{
    // Loaded once, at the first call, and kept for the rest of the run.
    static const CString name = [] {
        CString s;
        if (!s.LoadString(IDS_TEXT_CURVETEXT_NAME))
            s = L"Curved Text";
        return s;
    }();
    return name;
}

int CCurveTextDo::GetContextId() const
{
    return IDS_TEXT_CURVETEXT_CONTEXT;
}

void CCurveTextDo::ConvertToCurves(CBaseDoVector& curves) const
{
    // m_pathHidden keeps a hidden path out of the result; the text's curves are added either way.
    if (!m_pathHidden)
        curves.push_back(CBaseDoPtr(PathToCurveObject().Get()));
    CTextRunCurvesGetter getter(curves, m_transform, *this, false);
    VisitRuns(getter);
}

void CCurveTextDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    curves.AddCurves(m_drawnPath);
    curves.AddRect(GetBoundsRect(0));
}

bool CCurveTextDo::IsDegenerate() const
{
    CTextAtt* pFrame = GetTextAtt();
    return !pFrame || pFrame->IsBlank() || m_path.IsEmpty();
}

CRect CCurveTextDo::GetLocalBox(bool) const
{
    // The returned rectangle is dropped: the call is made so that CalcBounds, which also fills
    // m_localBox, has run.
    GetBoundsRect(2);
    return m_localBox;
}

bool CCurveTextDo::HasStoryPermission(int type) const
{
    // Type 0 is granted only while there is no text frame, type 4 never, and the other types only
    // while there is a frame.
    if (type == 0)
        return GetTextAtt() == nullptr;
    if (type == 4)
        return false;
    return GetTextAtt() != nullptr;
}

CBaseDo* CCurveTextDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CFilledDo::CopyFrom(other);
    // A source of another class gives only what the base class copies; the path and its attributes
    // stay as they were.
    const auto* p = dynamic_cast<const CCurveTextDo*>(&other);
    if (!p)
        return this;
    m_path = p->m_path;
    m_pPathLineStyle.reset(p->m_pPathLineStyle->Clone());
    m_pPathLineFill.reset(p->m_pPathLineFill->Clone());
    m_pPathTransparency.reset(p->m_pPathTransparency->Clone());
    m_usePreset = p->m_usePreset;
    m_pathHidden = p->m_pathHidden;
    m_reversed = p->m_reversed;
    m_upright = p->m_upright;
    m_preset = p->m_preset;
    m_transform = p->m_transform;
    // m_drawnPath and the walker are derived data, so they are rebuilt from the copied path,
    // transform and upright flag instead of being copied.
    UpdatePath();
    SetupLayout(0);
    return this;
}

bool CCurveTextDo::SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask)
{
    const bool changed = CFilledDo::SetLineStyle(style, mask);
    // A shown path follows the object's line. It clones the style the object has after the masked
    // change, not the argument, which the mask may let through only in part. A hidden path keeps
    // its own style.
    if (!m_pathHidden)
        m_pPathLineStyle.reset(std::as_const(*this).GetLineStyle()->Clone());
    return changed;
}

void CCurveTextDo::SetLineFill(const QuarnGDI::CFill& fill)
{
    CFilledDo::SetLineFill(fill);
    if (!m_pathHidden)
        m_pPathLineFill.reset(GetLineFill().Clone());
}

void CCurveTextDo::SetTransparency(const QuarnGDI::CFill& transparency)
{
    CFilledDo::SetTransparency(transparency);
    if (!m_pathHidden)
        m_pPathTransparency.reset(GetTransparency().Clone());
}

void CCurveTextDo::SetShade(int shade)
{
    CFilledDo::SetShade(shade);
    if (!m_pathHidden)
        m_pPathLineFill->SetShade(shade);
}

void CCurveTextDo::AdjustShade(int percent)
{
    CFilledDo::AdjustShade(percent);
    // The path's line follows the rule of the object's own line.
    if (!m_pathHidden) {
        const int shade = m_pPathLineFill->GetShade();
        // Moves the shade towards 100 by a percentage of the distance left: shade 40 with 50
        // percent becomes 40 + 30 = 70.
        m_pPathLineFill->SetShade(shade + MulDiv(100 - shade, percent, 100));
    }
}

void CCurveTextDo::SetBounds(const CRect& rect)
{
    const CRect box = GetBoundsRect(0);
    // A box without width or height cannot be scaled to the new rectangle, so the call changes
    // nothing.
    if (box.Width() == 0 || box.Height() == 0)
        return;
    Transform(Q2DLtGeneral(rect, box));
}

void CCurveTextDo::VisitRuns(CTextRunSink& sink) const
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame)
        return;
    // The columns' lines are read right after this, so they must be composed first. The walker
    // must already match m_path, which UpdatePath sees to.
    pFrame->Compose();
    CCurveTextRunEnumerator enumerator(sink, m_walker);
    for (int c = 0; c < pFrame->GetLayout()->GetColumnCount(); ++c)
        enumerator.VisitColumn(*pFrame->GetColumn(c));
}

void CCurveTextDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (!pStack || !IsVisibleIn(pStack))
        return;
    {
        // The inner block ends the text's brush and pen sessions before the path opens its own.
        QuarnGDI::CBrushSession brush(pStack, &GetFill(false, false), &GetTransparency());
        QuarnGDI::CPenSession pen(pStack, &GetLineFill(), &GetTransparency(), std::as_const(*this).GetLineStyle());
        CTextRunRenderer renderer(pStack, m_transform);
        VisitRuns(renderer);
    }
    if (!m_pathHidden) {
        QuarnGDI::CBrushSession brush(pStack, nullptr, m_pPathTransparency.get());
        QuarnGDI::CPenSession pen(pStack, m_pPathLineFill.get(), m_pPathTransparency.get(), m_pPathLineStyle.get());
        // m_drawnPath is already placed, so m_transform is not applied here as it is for the runs.
        pStack->DrawPolyCurve(m_drawnPath);
    }
}

void CCurveTextDo::Transform(const Q2DLtGeneral& t)
{
    CFilledDo::Transform(t);
    // The drawn path and m_transform take the same change, which keeps m_drawnPath equal to m_path
    // under m_transform. m_path and the walker stay as they are, so moving or scaling the object
    // does not reflow its text.
    m_drawnPath.Transform(t);
    m_transform += t;
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->TransformFills(t);
    InvalidateCaches();
}

void CCurveTextDo::TransformEffects(const Q2DLtGeneral& t)
{
    CFilledDo::TransformEffects(t);
    // Only the fills move here; m_transform and both paths are left alone.
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->TransformFills(t);
}

bool CCurveTextDo::IsCurveClosed() const
{
    for (INT_PTR i = 0; i < m_path.GetSize(); ++i)
        if (!m_path.GetAt(i)->IsClosed())
            return false;
    // The loop finds no open curve in an empty path either, so this test keeps an empty path from
    // counting as closed.
    return !m_path.IsEmpty();
}

void CCurveTextDo::GetCurves(Q2DPolyPolyCurve* pCurves) const
{
    if (!pCurves)
        return;
    if (!m_pathHidden)
        pCurves->AddCurves(m_drawnPath);
    // The runs are local and get m_transform here; the path added above is already placed.
    CTextRunOutliner outliner(*pCurves, m_transform);
    VisitRuns(outliner);
}

void CCurveTextDo::CalcBounds()
{
    CTextAtt* pFrame = GetTextAtt();
    if (pFrame)
        pFrame->Compose();
    CRect local(0, 0, 0, 0);
    bool any = false;
    if (!m_pathHidden && !m_path.IsEmpty()) {
        local = m_path.GetBBox();
        any = true;
    }
    // The identity transform keeps the runs' box in local coordinates, where it can be joined with
    // the box of m_path. m_transform is then applied once, to the joined box.
    CTextRunBoxer boxer { Q2DLtGeneral() };
    VisitRuns(boxer);
    if (!boxer.GetBox().IsRectEmpty()) {
        if (any)
            local.UnionRect(local, boxer.GetBox());
        else
            local = boxer.GetBox();
    }
    m_localBox = local;
    CRect kind0 = local;
    m_transform.ApplyToMaxRect(kind0);
    SetCachedBounds(0, kind0);
    // Each kind starts from the one before it: kind 1 adds the line of a shown path, and kind 2
    // adds what the effects put out for kind 1.
    CRect kind1 = kind0;
    if (!m_pathHidden && !m_drawnPath.IsEmpty() && !m_pPathLineStyle->IsNone()) {
        Q2DOutline outline;
        Q2DPolyPolyCurve drawn;
        drawn.AddCurves(m_drawnPath);
        drawn.ExpandAdaptive(outline, 1);
        if (!outline.IsEmpty())
            kind1.UnionRect(kind1, m_pPathLineStyle->GetBBox(outline));
    }
    SetCachedBounds(1, kind1);
    CRect kind2 = kind1;
    const CRect effects = GetEffectsHolder() ? GetEffectsHolder()->GetOutputRect(kind1) : CRect(0, 0, 0, 0);
    if (!effects.IsRectEmpty())
        kind2.UnionRect(kind2, effects);
    SetCachedBounds(2, kind2);
}

void CCurveTextDo::ApplyEditedPath()
{
    // The preset is dropped first, or Relayout would fit a preset path over the edit.
    m_preset = 0;
    m_usePreset = false;
    Q2DPolyCurve path = m_drawnPath;
    // The edit was made on the placed path, so it is taken back to local coordinates; UpdatePath
    // places it again. With a shift of 100, a drawn x of 150 is stored as 50.
    if (m_transform.HasInverse())
        path.Transform(m_transform.GetInverse());
    m_path = path;
    Relayout();
}

void CCurveTextDo::BuildFrom(CArtTextDo* pArtText, CFilledDo* pCurve)
{
    if (!pArtText || !pCurve)
        return;
    CopyAttributes(pArtText);
    // The frame is taken over, not copied: this pointer holds it while the text object lets go of
    // it. pArtText is left without a frame.
    Kernel::CPtr<CTextAtt> frame(pArtText->GetTextAtt());
    pArtText->SetTextAtt(nullptr);
    // Cancels the frame's own placement, because from here on the path and m_transform place the
    // text.
    if (frame && frame->GetTransform().HasInverse())
        frame->Transform(frame->GetTransform().GetInverse());
    SetTextAtt(frame);
    // A curve may have no line style at all; the "none" style from the constructor then stays.
    if (pCurve->GetLineStyle())
        m_pPathLineStyle.reset(pCurve->GetLineStyle()->Clone());
    m_pPathLineFill.reset(pCurve->GetLineFill().Clone());
    m_pPathTransparency.reset(pCurve->GetTransparency().Clone());
    if (const auto* pEdit = dynamic_cast<const CCurveEditInterface*>(pCurve))
        if (const Q2DPolyCurve* pCurves = pEdit->GetEditCurves())
            m_path = *pCurves;
    // Set here too, because Relayout returns at once while Serialize, reading an old file, holds
    // m_layoutDepth up.
    m_drawnPath = m_path;
    Relayout();
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->Compose();
}

Kernel::CPtr<CArtTextDo> CCurveTextDo::ToArtText() const
{
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    // The new object gets its own copy of the frame, so this one keeps its text.
    if (CTextAtt* pFrame = GetTextAtt())
        text->SetTextAtt(new CTextAtt(*pFrame));
    text->CopyAttributes(this);
    text->Transform(m_transform);
    // The fills and effects were copied as already placed, and Transform has just moved them along
    // with the text. The inverse takes that part back and leaves the text where it is.
    if (m_transform.HasInverse())
        text->TransformEffects(m_transform.GetInverse());
    const CRect mine = GetBoundsRect(0), theirs = text->GetBoundsRect(0);
    // Shifts the straight text so that its top left corner meets that of the curved text: lefts of
    // 300 and 120 give a shift of 180.
    text->Transform(Q2DLtGeneral(1, 0, mine.left - theirs.left, 0, 1, mine.top - theirs.top));
    return text;
}

Kernel::CPtr<CPolyCurveDo> CCurveTextDo::PathToCurveObject() const
{
    Kernel::CPtr<CPolyCurveDo> curve(new CPolyCurveDo(m_path));
    // Placed before the attributes are set, so that the line fill and transparency, which are
    // given as they stand, are not transformed with the curve.
    curve->Transform(m_transform);
    curve->SetLineStyle(*m_pPathLineStyle, static_cast<unsigned long>(-1));
    curve->SetLineFill(*m_pPathLineFill);
    curve->SetTransparency(*m_pPathTransparency);
    return curve;
}

void CCurveTextDo::AlignTo(const CBaseDo& other)
{
    const CRect mine = GetBoundsRect(0), theirs = other.GetBoundsRect(0);
    Transform(Q2DLtGeneral(1, 0, theirs.left - mine.left, 0, 1, theirs.top - mine.top));
}

void CCurveTextDo::SetPresetPath(int preset)
{
    // Worked out before m_preset is overwritten. The alignment is set only on the change to a
    // badge, so choosing the badge again keeps an alignment set since. The path itself is not
    // refitted until the next Relayout.
    const bool toBadge = preset == PresetBadge && m_preset != PresetBadge;
    m_preset = preset;
    if (toBadge)
        if (CTextAtt* pFrame = GetTextAtt())
            pFrame->SetArtisticAlign(1);
}

void CCurveTextDo::SetReversed(bool on)
{
    // Only a real change reverses the curves; setting the same value twice would otherwise turn
    // them back.
    if (on != m_reversed) {
        m_reversed = on;
        for (INT_PTR i = 0; i < m_path.GetSize(); ++i)
            m_path.GetAt(i)->Reverse();
    }
    Relayout();
}

void CCurveTextDo::SetUpright(bool on)
{
    m_upright = on;
    Relayout();
}

void CCurveTextDo::SetPathHidden(bool hidden)
{
    // A path about to be shown gets a line if nothing of it could be seen: it has no line, and its
    // fill is none or its curves are not all closed. The colour is the path's own line fill, else
    // the object's line fill, else black.
    if (!hidden && m_pathHidden && m_pPathLineStyle->IsNone() && (m_pPathLineFill->IsNone() || !IsCurveClosed())) {
        m_pPathLineStyle = std::make_unique<QuarnGDI::CLineStyleSolid>(kShownPathWidth);
        if (m_pPathLineFill->IsNone())
            m_pPathLineFill.reset(GetLineFill().IsNone() ? new QuarnGDI::CFillSolid(RGB(0, 0, 0))
                                                         : GetLineFill().Clone());
    }
    m_pathHidden = hidden;
    Relayout();
}

void CCurveTextDo::SetPath(Q2DPolyCurve* pPath)
{
    if (!pPath)
        return;
    m_path = *pPath;
    // SetPath takes ownership of the path it is given, so the caller must not use it afterwards.
    delete pPath;
    // These two steps are called directly, not through Relayout: the spiral and badge builders
    // reach SetPath from within Relayout, and going back there would refit the preset without end.
    UpdatePath();
    SetupLayout(0);
}

void CCurveTextDo::Relayout()
{
    if (m_layoutDepth != 0)
        return;
    if (m_usePreset) {
        // The preset builders call UpdatePath and SetupLayout themselves once they have a path.
        FitToPresetPath();
    } else {
        UpdatePath();
        SetupLayout(0);
    }
    InvalidateAll();
}

void CCurveTextDo::UpdatePath()
{
    m_drawnPath = m_path;
    m_drawnPath.Transform(m_transform);
    m_walker.SetUpright(m_upright);
    // Built from the local path, so distances along it are in the same units as the column widths,
    // whatever m_transform does.
    m_walker.Build(m_path);
}

void CCurveTextDo::SetupLayout(int lines)
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame)
        return;
    // Keeps Relayout from starting again while the frame is being changed.
    ++m_layoutDepth;
    // A positive count asks for that many columns before any path fits them, which the spiral and
    // badge need to measure their text. Otherwise there is one column for each curve, and at least
    // one.
    const int count = lines > 0 ? lines : std::max(1, static_cast<int>(m_path.GetSize()));
    pFrame->SetWrapping(lines > 0 ? 1 : 2);
    pFrame->SetColumnCount(count);
    pFrame->GetLayout()->SetFieldExpander(new CCurveTextFieldExpander(count));
    for (int i = 0; i < count; ++i) {
        Story::CColumn* pColumn = pFrame->GetColumn(i);
        pColumn->SetIsSingleLineOnly(true);
        // Each column is as wide as its curve is long, rounded up so that text that just fits is
        // not cut: 1234.2 becomes 1235.
        if (lines <= 0)
            pColumn->SetMeasure(static_cast<int>(std::ceil(m_walker.GetDistance(i, -1))));
    }
    --m_layoutDepth;
}

void CCurveTextDo::FitToPresetPath()
{
    if (m_preset == PresetSpiral)
        MakeSpiralPath();
    else if (m_preset == PresetBadge)
        MakeBadgePath();
    else
        FitPathToText();
}

void CCurveTextDo::FitPathToText()
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame)
        return;
    UpdatePath();
    SetupLayout(0);
    // Each line at its own width: measured against the path as it is, a line
    // longer than the path would be cut there and the path never grow to it.
    for (int c = 0; c < pFrame->GetLayout()->GetColumnCount(); ++c)
        pFrame->GetColumn(c)->SetMeasure(kUnboundedMeasure);
    pFrame->Compose();
    double s = 0;
    const Story::CLayout& layout = *pFrame->GetLayout();
    for (int c = 0; c < layout.GetColumnCount() && c < m_walker.GetCount(); ++c) {
        const Story::CColumn& column = *layout.GetColumn(c);
        const double length = m_walker.GetDistance(c, -1);
        // Takes the largest ratio of text width to curve length, so the tightest line just fits.
        // Lines of 3000 and 1000 on curves of 2000 and 1000 give 1.5 and 1, and the whole path is
        // scaled by 1.5. A ratio below 1 shrinks it. Columns without lines and curves without
        // length are passed over.
        if (column.GetLineCount() > 0 && length > 0)
            s = std::max(s, column.GetLine(0).width / length);
    }
    if (s == 0)
        return;
    const CRect box = m_path.GetBBox();
    // Scaled from the top left corner of its box, so that corner stays in place.
    m_path.Transform(Q2DLtGeneral(CPoint(box.left, box.top), Q2DLtScale(s, s)));
    UpdatePath();
    SetupLayout(0);
    InvalidateAll();
}

bool CCurveTextDo::MakeSpiralPoints(double width, double height, Q2DArrayPoint& points)
{
    points.RemoveAll();
    // Written as "not greater" so that a NaN is turned away as well.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return false;
    double a = kCurvePi / 2, c = 0;
    CPoint previous;
    // c is the summed length of the straight steps so far. The loop ends with the first point that
    // brings it to the text's width, or at the point limit.
    while (c < width && points.GetSize() < kMaxSpiralPoints) {
        // The radius grows by one line height per full turn, so neighbouring windings lie one line
        // apart. At height 1200 the first point, a quarter turn in, has radius 300, and one turn
        // later it is 1500.
        const double r = a * height / (2 * kCurvePi);
        const CPoint p(RoundCurve(std::cos(a) * r), RoundCurve(std::sin(a) * r));
        if (points.GetSize() > 0)
            c += std::hypot(double(p.x) - previous.x, double(p.y) - previous.y);
        points.Add(p);
        previous = p;
        // Twenty points to a turn.
        a += kCurvePi / 10;
    }
    return true;
}

void CCurveTextDo::MakeSpiralPath()
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame)
        return;
    // The text is first composed in a single column, since its width and height decide the spiral.
    SetupLayout(1);
    pFrame->Compose();
    const Story::CColumn& column = *pFrame->GetColumn(0);
    if (column.GetLineCount() == 0)
        return;
    const Story::CLine& line = column.GetLine(0);
    Q2DArrayPoint points;
    if (!MakeSpiralPoints(line.width, line.ascent + line.descent, points))
        return;
    auto* curve = new Q2DCurve;
    Q2DGeometry::FitCurve(*curve, points, 0, 1000, TRUE, FALSE, -1);
    auto* path = new Q2DPolyCurve;
    path->Add(curve);
    // Called last: it sets the columns up again, and line refers into one of them.
    SetPath(path);
}

void CCurveTextDo::MakeBadgePath()
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame)
        return;
    SetupLayout(3);
    pFrame->Compose();
    // Lines of the first three columns, leading empty ones skipped.
    std::vector<const Story::CLine*> lines;
    for (int c = 0; c < pFrame->GetLayout()->GetColumnCount(); ++c) {
        const Story::CColumn& column = *pFrame->GetColumn(c);
        for (int l = 0; l < column.GetLineCount(); ++l)
            if (!lines.empty() || column.GetLine(l).width > 0)
                lines.push_back(&column.GetLine(l));
    }
    if (lines.empty())
        return;
    const Story::CLine* l1 = lines[0];
    const Story::CLine* l2 = lines.size() > 1 ? lines[1] : nullptr;
    const Story::CLine* l3 = lines.size() > 2 ? lines[2] : nullptr;
    const double H = l1->ascent + l1->descent;
    const double w1 = l1->width, w2 = l2 ? l2->width : 0, w3 = l3 ? l3->width : 0;
    // The lower arc carries the third line, or the second when the third is missing or empty.
    const double f = w3 != 0 ? w3 : w2;
    const Story::CLine* bottom = l3 ? l3 : l2;
    double d = 0, g = 2 * kCurvePi;
    if (f != 0) {
        d = l1->ascent - (bottom ? bottom->descent : 0);
        // Solves for two arcs that fill one full turn, each as long as its text, with R2 = R1 + d.
        // Here o, the root of o * o + m * o = f * w1, is the length of the top arc measured at
        // radius R2. With w1 3000, f 1000 and d 0, m is -2000, o is 3000 and g is three quarters
        // of a turn; both radii are then about 637.
        const double m = f - 2 * kCurvePi * d - w1;
        const double o = (std::sqrt(m * m + 4 * f * w1) - m) / 2;
        g = o + f != 0 ? 2 * kCurvePi * o / (o + f) : 2 * kCurvePi;
    }
    // The angle left for the lower arc. Without a lower line g is the full turn, so l and R2 are 0
    // and no lower arc is added.
    const double l = 2 * kCurvePi - g;
    double R1 = g > 0 ? w1 / g : 0;
    double R2 = l > 0 ? f / l : 0;
    double p = 0;
    if (w3 > 0) {
        // With a third line the second runs straight across the middle, and p is half its length.
        // If the text needs more, both radii grow and keep their difference d: with H 400, w2 2000
        // and R1 900, p is 700, so p becomes 1000 and R1 1200.
        p = R1 - H / 2;
        if (p < w2 / 2) {
            p = w2 / 2;
            R1 = H / 2 + w2 / 2;
            R2 = H / 2 + w2 / 2 + d;
        }
    }
    auto* path = new Q2DPolyCurve;
    auto* top = new Q2DCurve;
    const int r1 = static_cast<int>(std::lround(R1));
    // The top arc is centred on a quarter turn and runs backwards. With g at three quarters of a
    // turn it starts at 22500 and sweeps -27000.
    top->AppendEllipse(r1, r1, ToHundredths(kCurvePi / 2 + g / 2), -ToHundredths(g), 0, 0);
    path->Add(top);
    if (p > 0) {
        auto* middle = new Q2DCurve;
        const int hp = static_cast<int>(std::lround(p)), hy = static_cast<int>(std::lround(H / 2));
        middle->StartCurve(CPoint(-hp, hy));
        middle->AddLine(CPoint(hp, hy));
        path->Add(middle);
    }
    if (R2 > 0) {
        auto* low = new Q2DCurve;
        const int r2 = static_cast<int>(std::lround(R2));
        // Centred on three quarters of a turn, the lower arc starts at the same angle as the top
        // one and sweeps the other way: 22500 and 9000 in the same example.
        low->AppendEllipse(r2, r2, ToHundredths(3 * kCurvePi / 2 - l / 2), ToHundredths(l), 0, 0);
        path->Add(low);
    }
    SetPath(path);
}

void CCurveTextDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, kCurveTextSchema);
    if (ar.IsStoring()) {
        CFilledDo::Serialize(ar);
        m_path.Serialize(ar);
        ar.WriteObject(m_pPathLineStyle.get());
        ar.WriteObject(m_pPathLineFill.get());
        ar.WriteObject(m_pPathTransparency.get());
    } else if (schema >= 16) {
        CFilledDo::Serialize(ar);
        m_path.Serialize(ar);
        // Each read object is this object's own the first time; a damaged
        // archive handing one out again gets a copy.
        auto readStyle = [&]() {
            auto* p = static_cast<QuarnGDI::CLineStyle*>(ar.ReadObject(QuarnGDI::CLineStyle::GetThisClass()));
            if (!p)
                AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
            return std::unique_ptr<QuarnGDI::CLineStyle>(p->AdoptFromArchive() ? p : p->Clone());
        };
        auto readFill = [&]() {
            auto* p = static_cast<QuarnGDI::CFill*>(ar.ReadObject(QuarnGDI::CFill::GetThisClass()));
            if (!p)
                AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
            return std::unique_ptr<QuarnGDI::CFill>(p->AdoptFromArchive() ? p : p->Clone());
        };
        // Read in the order in which they are stored: line style, line fill, transparency.
        std::unique_ptr<QuarnGDI::CLineStyle> style = readStyle();
        std::unique_ptr<QuarnGDI::CFill> fill = readFill();
        std::unique_ptr<QuarnGDI::CFill> transparency = readFill();
        if (schema == 16) {
            // Schema 16 kept the path's attributes as the object's own.
            m_pPathLineStyle.reset(std::as_const(*this).GetLineStyle()->Clone());
            m_pPathLineFill.reset(GetLineFill().Clone());
            m_pPathTransparency.reset(GetTransparency().Clone());
            // The base class setters are named outright, because this class's own would also copy
            // the values to the path while it is not marked hidden.
            CFilledDo::SetLineStyle(*style, static_cast<unsigned long>(-1));
            CFilledDo::SetLineFill(*fill);
            CFilledDo::SetTransparency(*transparency);
        } else {
            m_pPathLineStyle = std::move(style);
            m_pPathLineFill = std::move(fill);
            m_pPathTransparency = std::move(transparency);
        }
    } else {
        CBaseDo::Serialize(ar);
        // A list of the artistic text and the curve it was made from.
        const DWORD_PTR count = ar.ReadCount();
        if (count != 2)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // The smart pointers hold both objects, so they are released if a check below throws.
        CBaseDoPtr text = static_cast<CBaseDo*>(ar.ReadObject(RUNTIME_CLASS(CArtTextDo)));
        CBaseDoPtr curve = static_cast<CBaseDo*>(ar.ReadObject(RUNTIME_CLASS(CFilledDo)));
        auto* pText = dynamic_cast<CArtTextDo*>(text.Get());
        auto* pCurve = dynamic_cast<CFilledDo*>(curve.Get());
        if (!pText || !pCurve || !dynamic_cast<CCurveEditInterface*>(pCurve))
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        if (pCurve->GetLineStyle() && pCurve->GetLineStyle()->IsNone())
            pCurve->SetFill(QuarnGDI::CFill::GetNull(), false, false);
        // Holds Relayout off in BuildFrom: the preset, the flags and the transform have not been
        // read yet. The end of the load lays the text out instead.
        ++m_layoutDepth;
        BuildFrom(pText, pCurve);
        --m_layoutDepth;
    }
    QCFF::SerializeAsWord(ar, m_preset);
    QCFF::SerializeAsBool(ar, m_usePreset);
    if (ar.IsStoring() || schema >= 12) {
        QCFF::SerializeAsBool(ar, m_reversed);
        QCFF::SerializeAsBool(ar, m_upright);
    } else {
        m_reversed = m_upright = false;
    }
    // Schema 13 and those after 16 store the flag. For the others a path counts as hidden when
    // nothing of it could be seen, the same test as in SetPathHidden.
    if (ar.IsStoring() || schema == 13 || schema > 16)
        QCFF::SerializeAsBool(ar, m_pathHidden);
    else
        m_pathHidden = m_pPathLineStyle->IsNone() && (m_pPathLineFill->IsNone() || !IsCurveClosed());
    if (ar.IsStoring() || schema >= 15)
        m_transform.Serialize(ar);
    else
        ReadOldTransform(ar, &m_transform, 2);
    if (ar.IsLoading()) {
        // Before schema 16 the fill was stored without the object's placement, so a copy is
        // transformed and set.
        if (schema < 16 && GetTextAtt()) {
            std::unique_ptr<QuarnGDI::CFill> fill(GetFill(false, false).Clone());
            fill->Transform(m_transform);
            SetFill(*fill, true, false);
        }
        // The word is taken as a signed 16-bit number, so 65535 becomes -1.
        m_preset = static_cast<short>(m_preset & 0xFFFF);
        // Rebuilds the derived data directly rather than through Relayout, so a preset path is
        // kept as stored and not fitted again on loading.
        UpdatePath();
        SetupLayout(0);
        InvalidateAll();
    }
}
