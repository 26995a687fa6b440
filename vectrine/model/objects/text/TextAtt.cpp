/*
 * Holds the text of one object: a story, the layout and column it flows in, and a transform that
 * places the column's box in the document. Column geometry stays upright and unturned, with
 * mirroring and rotation left to the transform. Measuring and outlining compose the layout first,
 * because line data is valid only after that. Attribute changes funnel through one replacing
 * routine that keeps shared sets shared, and a changed setting may make the owner lay itself out
 * again. Whenever the story or column is exchanged, Bind has to run so that column, frame and
 * selection agree.
 */
#include "model/objects/text/TextAtt.h"

#include "model/objects/DoRect.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/TextFillAtt.h"
#include "model/objects/text/TextRuns.h"

#include <Common/FF.h>
#include <Q2DDblSize.h>
#include <Q2DLtScale.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include <Story/Cmd.h>
#include <Story/Column.h>
#include <Story/FieldExpander.h>
#include <Story/Layout.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

IMPLEMENT_SERIAL(CTextAtt, CObject, 10)

namespace {

// Stories shorter than this outline their glyphs; longer ones their frame.
constexpr int kGlyphOutlineLimit = 10;

// Swaps the sides of a mirrored box so that left does not exceed right nor top bottom; the
// caller's rectangle stays as it is.
CRect NormalisedFrameRect(const CRect& r)
{
    CRect n = r;
    n.NormalizeRect();
    return n;
}

} // namespace

CTextAtt::CTextAtt(bool artistic, Story::CStory* pStory) : m_settings(artistic)
{
    // Without a story given, the frame starts one of its own. A given story gets this frame's
    // layout appended to those it has.
    m_story = pStory ? pStory : new Story::CStory;
    m_layout = new Story::CLayout;
    m_layout->SetColumnWrapping(artistic ? 1 : 0);
    m_layout->SetIsArtisticHeight(artistic);
    m_layout->SetArtisticAlignOveridesPara(false);
    m_layout->SetArtisticAlignType(m_settings.artisticAlign);
    m_column = new Story::CColumn;
    m_layout->ClientAppend(m_column);
    m_story->Append(m_layout);
    Bind();
}

CTextAtt::CTextAtt(const CTextAtt& other)
    : CObject(), Kernel::CRefCount(), Story::CFrame(), m_transform(other.m_transform), m_settings(other.m_settings)
{
    // The text is cloned, so later edits of one frame do not show in the other. The clone's first
    // layout is used, and one with a single column is made if there is none. The owner is not
    // taken over.
    m_story = other.m_story->Clone();
    m_layout = m_story->GetLayout(0);
    if (!m_layout) {
        m_layout = new Story::CLayout;
        m_layout->ClientAppend(new Story::CColumn);
        m_story->Append(m_layout);
    }
    m_column = m_layout->GetColumn(0);
    Bind();
    // The clone joins the root of the original, since outlining falls back to a plain box for a
    // story without a root.
    if (other.m_story->GetRoot())
        other.m_story->GetRoot()->Append(m_story);
}

CTextAtt::~CTextAtt()
{
    if (m_story)
        m_story->RemoveFromRoot();
    // The column may outlive this frame through other references; cutting both back pointers keeps
    // GetTextAttOfColumn from returning a destroyed frame.
    if (m_column) {
        m_column->SetClientData(nullptr);
        m_column->SetFrame(nullptr);
    }
}

void CTextAtt::Bind()
{
    // The client data is the way back from a column to its frame, used by GetTextAttOfColumn and
    // by the loading check for a column already taken.
    m_column->SetClientData(this);
    m_column->SetFrame(this);
    m_selection.SetStory(m_story);
}

CTextAtt* CTextAtt::GetTextAttOfColumn(const Story::CColumn* pColumn)
{
    // Client data of another class fails the cast and gives null, just as a null column does.
    return pColumn ? dynamic_cast<CTextAtt*>(pColumn->GetClientData()) : nullptr;
}

// The record holds the story, two indexes, the transform, the settings and the owner, and loading
// must read them in that order. Loading fills locals first, so a damaged record throws before the
// frame's own story, transform and settings are replaced.
void CTextAtt::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, 10, 10);
    Kernel::CRefCount::Serialize(ar);
    if (ar.IsStoring()) {
        // The record carries the composed flow box, so a reopened frame is the same.
        Compose();
        ar.WriteObject(m_story.Get());
        ar << static_cast<DWORD>(0) << static_cast<DWORD>(0);  // the layout and column within the story
        m_transform.Serialize(ar);
        m_settings.Serialize(ar);
        ar.WriteObject(m_pOwner);
        return;
    }
    // Held at once, so a story read before damage further on goes with it.
    Kernel::CPtr<Story::CStory> story(static_cast<Story::CStory*>(ar.ReadObject(Story::CStory::GetThisClass())));
    DWORD layoutIndex = 0, columnIndex = 0;
    ar >> layoutIndex >> columnIndex;
    // The layout index is checked before it is used to ask for the column count. Comparing as
    // DWORD refuses an index such as 0xFFFFFFFF, which as an int would be -1 and pass a signed
    // test.
    if (!story || layoutIndex >= static_cast<DWORD>(story->GetLayoutCount()) ||
        columnIndex >= static_cast<DWORD>(story->GetLayout(static_cast<int>(layoutIndex))->GetColumnCount()))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    Story::CLayout* pLayout = story->GetLayout(static_cast<int>(layoutIndex));
    Story::CColumn* pColumn = pLayout->GetColumn(static_cast<int>(columnIndex));
    // A damaged file may hand one column to two frames: the second refuses it.
    if (pColumn->GetClientData() && pColumn->GetClientData() != this)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    Q2DLtGeneral transform;
    transform.Serialize(ar);
    CTextFrameSettings settings;
    settings.Serialize(ar);
    // The owner, which is being read and sets itself. Any other object read
    // here is damage that nobody takes: held a moment, a new one goes again.
    const CBaseDoPtr owner(static_cast<CBaseDo*>(ar.ReadObject(RUNTIME_CLASS(CBaseDo))));
    // The old column lets go of this frame before it is replaced; otherwise it would still name a
    // frame that no longer uses it.
    if (m_column) {
        m_column->SetClientData(nullptr);
        m_column->SetFrame(nullptr);
    }
    // The root has to be fetched before the old story leaves it, as it is needed below to take in
    // the new story.
    Story::CRoot* pRoot = m_story ? m_story->GetRoot() : nullptr;
    if (m_story)
        m_story->RemoveFromRoot();
    m_story = story;
    // Another story, perhaps where the last one was.
    m_pPlaceless = nullptr;
    m_layout = pLayout;
    m_column = pColumn;
    m_transform = transform;
    m_settings = settings;
    Bind();
    if (pRoot)
        pRoot->Append(m_story);
}

void CTextAtt::AddOutline(Q2DPolyPolyCurve& curves)
{
    // Composing can change the flow box of an artistic-height layout, so it comes before the box
    // is read below. The glyph branch composes by itself.
    if (m_layout->IsArtisticHeight() && m_story->GetRoot())
        Compose();
    if (m_story->GetClientGlyphCount() < kGlyphOutlineLimit) {
        AddTextOutline(curves);
        return;
    }
    auto* rect = new Q2DCurve;
    rect->AddRect(m_column->GetFlowBox());
    rect->Transform(m_transform);
    auto* pc = new Q2DPolyCurve;
    pc->Add(rect);
    curves.Add(pc);
}

// An empty story is blank too, as the loop then finds nothing. The reverse does not hold: glyphs
// that are no part of a word make a story blank but not empty.
bool CTextAtt::IsBlank() const
{
    const int n = m_story->GetClientGlyphCount();
    for (int g = 0; g < n; ++g)
        if (m_story->IsWordPart(g))
            return false;
    return true;
}

bool CTextAtt::IsEmpty() const
{
    return m_story->IsClientEmpty();
}

void CTextAtt::CopyFrom(const CTextAtt& other)
{
    m_settings = other.m_settings;
    m_transform = other.m_transform;
    // A frame that already has a root keeps it; only a rootless one joins the other's.
    if (!m_story->GetRoot() && other.m_story->GetRoot())
        other.m_story->GetRoot()->Append(m_story);
    // The root must not keep a current layout inside a story whose content is about to be
    // overwritten.
    if (Story::CRoot* root = m_story->GetRoot())
        if (root->GetCurrentLayout() && root->GetCurrentLayout()->GetStory() == m_story)
            root->SetCurrentLayout(nullptr);
    // The back pointer is cut while the story is assigned; Bind sets it again at the end.
    m_column->SetClientData(nullptr);
    *m_story = *other.m_story;
    // The story object keeps its address through the assignment, so the answer remembered by
    // HasFillsToTransform could be taken for one about the new text.
    m_pPlaceless = nullptr;
    // The frame's own layout keeps its columns; their settings follow the other's.
    m_layout->SetColumnWrapping(other.m_layout->GetColumnWrapping());
    m_layout->SetIsArtisticHeight(other.m_layout->IsArtisticHeight());
    m_layout->SetArtisticAlignType(other.m_layout->GetArtisticAlignType());
    m_layout->SetArtisticAlignOveridesPara(other.m_layout->GetArtisticAlignOveridesPara());
    m_column->SetFlowBox(other.m_column->GetFlowBox());
    m_column->SetMeasure(other.m_column->GetMeasure());
    m_column = m_layout->GetColumn(0);
    Bind();
}

// Null takes the story out of its root. Setting the same root again does nothing, so the story is
// not removed and appended for no reason.
void CTextAtt::SetRoot(Story::CRoot* pRoot)
{
    if (m_story->GetRoot() == pRoot)
        return;
    m_story->RemoveFromRoot();
    if (pRoot)
        pRoot->Append(m_story);
}

void CTextAtt::NotifyOwner()
{
    // m_suspend is a counter rather than a flag, so suspended stretches can nest; the owner is
    // told again once it is back at zero.
    if (m_pOwner && m_suspend == 0)
        m_pOwner->Relayout();
}

void CTextAtt::SetOwner(CFilledDo* pOwner)
{
    // Losing the owner also ends the root's hold on this layout as the current one.
    if (!pOwner && m_story->GetRoot() && m_story->GetRoot()->GetCurrentLayout() == m_layout)
        m_story->GetRoot()->SetCurrentLayout(nullptr);
    m_pOwner = pOwner;
}

void CTextAtt::SetArtisticAlign(int align)
{
    m_settings.artisticAlign = align;
    m_layout->SetArtisticAlignType(align);
    m_column->SetFlowBox(m_column->GetFlowBox());
}

void CTextAtt::SetVAlign(int align)
{
    if (m_settings.vAlign == align)
        return;
    m_settings.vAlign = align;
    if (m_story->GetRoot())
        m_story->Uncompose(true);
    // Nothing is composed here; the lines are made anew by the next call that composes.
    m_layout->Uncompose();
}

void CTextAtt::SetScaleWithFrame(bool on)
{
    m_settings.scaleWithFrame = on;
}

void CTextAtt::SetWrapping(int type)
{
    if (m_settings.wrapping != type) {
        // Composed under the old wrapping first, so that the measure used for the box below is
        // that of the current text.
        Compose();
        m_layout->SetColumnWrapping(type);
        Uncompose();
        m_settings.wrapping = type;
        if (type == 1) {
            CRect box = m_column->GetFlowBox();
            // Wrapping 1 makes the box as wide as the measure: left 100 and measure 5000 give
            // right 5100.
            box.right = box.left + m_column->GetMeasure();
            m_column->SetFlowBox(box);
        }
    }
    // Told even when the wrapping was already of this type, unlike SetMargins, which returns
    // early.
    NotifyOwner();
}

void CTextAtt::SetMargins(double left, double top, double right, double bottom)
{
    if (left == m_settings.marginLeft && top == m_settings.marginTop && right == m_settings.marginRight &&
        bottom == m_settings.marginBottom)
        return;
    // Margins are just stored here; SetWrapOutline passes them to the column as the borders of the
    // wrap shape the next time it runs.
    m_settings.marginLeft = left;
    m_settings.marginTop = top;
    m_settings.marginRight = right;
    m_settings.marginBottom = bottom;
    NotifyOwner();
}

void CTextAtt::SetMeasure(int measure)
{
    // Wrapped to a width, the lines break at the column's measure.
    if (m_settings.wrapping == CTextFrameSettings::WrapMeasure)
        m_column->SetMeasure(measure);
    // In an artistic-height layout the right edge follows the measure whatever the wrapping, with
    // the left edge fixed.
    if (m_layout->IsArtisticHeight()) {
        CRect box = m_column->GetFlowBox();
        box.right = box.left + measure;
        m_column->SetFlowBox(box);
    }
    m_settings.measure = measure;
    NotifyOwner();
}

// Each chosen setting goes through its setter, so that layout and owner follow. Wrapping comes
// before measure because SetMeasure asks which wrapping is in force. With wrapping, margins and
// measure all in the mask, the owner may be told three times.
void CTextAtt::ApplySettings(const CTextFrameSettings& s, int mask)
{
    if (mask & MaskArtisticAlign)
        SetArtisticAlign(s.artisticAlign);
    if (mask & MaskVAlign)
        SetVAlign(s.vAlign);
    if (mask & MaskScaleWithFrame)
        SetScaleWithFrame(s.scaleWithFrame);
    if (mask & MaskWrapping)
        SetWrapping(s.wrapping);
    if (mask & MaskMargins)
        SetMargins(s.marginLeft, s.marginTop, s.marginRight, s.marginBottom);
    if (mask & MaskMeasure)
        SetMeasure(s.measure);
}

// The reverse of SetMeasure: the width that composing arrived at is taken into the settings,
// without telling the owner.
void CTextAtt::UpdateMeasure()
{
    Compose();
    m_settings.measure = m_column->GetMeasure();
}

int CTextAtt::GetMeasure()
{
    // Only an artistic-height layout is composed for this; otherwise the column's measure is
    // returned as it stands.
    if (m_layout->IsArtisticHeight())
        Compose();
    return m_column->GetMeasure();
}

void CTextAtt::Compose()
{
    m_layout->ComposeClient(true);
}

void CTextAtt::Uncompose()
{
    m_story->Uncompose(true);
}

bool CTextAtt::IsLayoutCurrent() const
{
    return m_layout->IsCurrent();
}

bool CTextAtt::IsOverflowed()
{
    // Asked first, so an empty frame answers without being composed.
    if (IsEmpty())
        return false;
    Compose();
    return m_layout->IsOverflowed();
}

void CTextAtt::SetColumnCount(int n)
{
    // A count of 0 or less becomes 1, so a layout is not left without columns.
    n = std::max(n, 1);
    if (m_layout->GetColumnCount() > n)
        m_layout->RemoveColumnsFrom(n);
    while (m_layout->GetColumnCount() < n)
        m_layout->ClientAppend(new Story::CColumn);
}

Story::CColumn* CTextAtt::GetColumn(int n) const
{
    return m_layout->GetColumn(n);
}

void CTextAtt::MakeSingleFrame()
{
    m_column->RemoveWrapShapes();
    m_layout->SetArtisticAlignOveridesPara(false);
    m_layout->SetIsArtisticHeight(true);
    // A plain expander replaces the one in place, for instance that of text on a curve, which
    // hides paragraph ends.
    m_layout->SetFieldExpander(new Story::CFieldExpander);
    m_settings.scaleWithFrame = true;
    SetColumnCount(1);
    m_column->SetIsSingleLineOnly(false);
    // Wrapping 2 turns into 1. It is written directly instead of through SetWrapping, so no
    // composing, box change or call to the owner happens here.
    if (m_settings.wrapping == 2) {
        m_settings.wrapping = 1;
        m_layout->SetColumnWrapping(1);
    }
}

void CTextAtt::SetText(const CString& text)
{
    m_story->SetText(text);
    // The old selection may reach past the end of the new text, so it is set up afresh.
    m_selection.SetStory(m_story);
}

// Runs a command over the whole story. The frame's selection stays on the whole text afterwards,
// which later calls with selectionOnly will see. A command that cannot act on the selection is
// dropped without a sign.
void CTextAtt::ApplyCommand(QCCmd* pCmd)
{
    if (!pCmd)
        return;
    m_selection.SetStory(m_story);
    m_selection.SelectAll();
    if (pCmd->CanBaseDo(&m_selection))
        pCmd->BaseDo(&m_selection);
}

void CTextAtt::ApplyGlyphDelta(Story::CGlyphAttsDelta* pDelta)
{
    // The counted pointer releases the command when the method ends.
    Kernel::CPtr<QCCmd> cmd(new Story::CCmdApplyGlyphDelta(pDelta));
    ApplyCommand(cmd);
}

void CTextAtt::ApplyParaDelta(Story::CParaAttsDelta* pDelta)
{
    Kernel::CPtr<QCCmd> cmd(new Story::CCmdApplyParaDelta(pDelta));
    ApplyCommand(cmd);
}

// Meant to be called with steps 1, 2 and then higher, because each step follows pointers that the
// one before has fetched: the first 192 bytes of this object, then story, layout and column, then
// their first line and paragraph. These are hints to the processor, so leaving them out costs time
// but changes no result.
void CTextAtt::PrefetchForRender(int step) const
{
    if (step == 1) {
        for (int line = 0; line < 3; ++line)
            __builtin_prefetch(reinterpret_cast<const char*>(this) + 64 * line);
    } else if (step == 2) {
        __builtin_prefetch(m_story.Get());
        __builtin_prefetch(m_layout.Get());
        __builtin_prefetch(m_column.Get());
    } else {
        if (m_column)
            m_column->PrefetchFirstLine();
        if (m_story)
            m_story->PrefetchFirstParagraph();
    }
}

CRect CTextAtt::GetColumnRect() const
{
    return m_column->GetFlowBox();
}

// The point is in column units; unlike GetBaselinePoint this does not apply the transform.
CPoint CTextAtt::GetOrigin()
{
    Compose();
    return m_column->GetArtisticOrigin();
}

CPoint CTextAtt::GetBaselinePoint()
{
    Compose();
    const CRect box = m_column->GetFlowBox();
    CPoint p(box.left, box.bottom);
    // The last line of the column counts; with no lines the bottom of the box stands in for the
    // baseline.
    if (m_column->GetLineCount() > 0)
        p.y = static_cast<int>(std::lround(m_column->GetLine(m_column->GetLineCount() - 1).baseline));
    m_transform.ApplyTo(p);
    return p;
}

CRect CTextAtt::GetBBox()
{
    Compose();
    CRect box = m_column->GetBBox();
    m_transform.ApplyToMaxRect(box);
    return box;
}

// The point is carried back into column units instead of the box being carried out, so a turned
// frame is tested along its own edges. A transform without an inverse has no such way back and
// hits nothing. The edges themselves count as hits.
bool CTextAtt::HitTest(const CPoint& point, int tolerance) const
{
    if (!m_transform.HasInverse())
        return false;
    CPoint local = point;
    m_transform.GetInverse().ApplyTo(local);
    // The tolerance is a document distance: measured back into column units.
    Q2DDblSize t(tolerance, tolerance);
    m_transform.GetInverse().ApplyTo(t);
    // Any tolerance, however large once measured back, keeps the box in range.
    const auto grow = [](double v) {
        // A turn or a mirroring can make the size negative, hence fabs. With a scale of 2, a
        // tolerance of 10 becomes 5. Infinity and NaN fail the comparison and end as 4.0e9.
        const double a = std::fabs(v);
        return static_cast<long long>(a < 4.0e9 ? std::ceil(a) : 4.0e9);
    };
    const CRect box = DoRect::Inflated(NormalisedFrameRect(m_column->GetFlowBox()), grow(t.cx), grow(t.cy));
    return local.x >= box.left && local.x <= box.right && local.y >= box.top && local.y <= box.bottom;
}

// Wrapped text is measured by the column. Unwrapped text is measured as if no paragraph had been
// broken: its lines are added up until one with a hard end.
int CTextAtt::GetWidthUsed()
{
    Compose();
    if (m_settings.wrapping != 0)
        return static_cast<int>(std::ceil(m_column->GetTextWidthUsed(false)));
    // The sum lives outside the column loop, so a paragraph that runs on into the next column
    // keeps adding up.
    double best = 0, sum = 0;
    for (int c = 0; c < m_layout->GetColumnCount(); ++c) {
        const Story::CColumn& col = *m_layout->GetColumn(c);
        for (int l = 0; l < col.GetLineCount(); ++l) {
            const Story::CLine& line = col.GetLine(l);
            sum += line.width;
            if (line.hardEnd) {
                // Lines of 300 and 200, the second with a hard end and set in by 10, give 510 with
                // no right indent; the method then returns 511. The indents are those of the
                // paragraph's last line.
                best = std::max(best, sum + (line.left - col.GetFlowBox().left) + line.rightIndent);
                sum = 0;
            }
        }
    }
    return static_cast<int>(std::ceil(best)) + 1;
}

void CTextAtt::AddTextOutline(Q2DPolyPolyCurve& curves, const CRect* pNear)
{
    // A story outside a root is not composed here; the transformed flow box stands in for its
    // glyphs.
    if (!m_story->GetRoot()) {
        auto* rect = new Q2DCurve;
        rect->AddRect(m_column->GetFlowBox());
        rect->Transform(m_transform);
        auto* pc = new Q2DPolyCurve;
        pc->Add(rect);
        curves.Add(pc);
        return;
    }
    Compose();
    CPlainTextOutlineGetter getter(curves, m_transform, pNear);
    for (int c = 0; c < m_layout->GetColumnCount(); ++c)
        getter.VisitColumn(*m_layout->GetColumn(c));
}

// The shape is in column units, as m_transform is not applied. A glyph that the layout does not
// place adds nothing.
void CTextAtt::AddGlyphShape(Q2DPolyPolyCurve& curves, int glyph, bool boxOnly)
{
    Compose();
    int columnIndex = 0, lineIndex = 0;
    if (!m_layout->FindGlyph(glyph, columnIndex, lineIndex))
        return;
    const Story::CLine& line = m_layout->GetColumn(columnIndex)->GetLine(lineIndex);
    // Line arrays start at the line's first glyph: glyph 25 in a line starting at 20 has index 5.
    const auto k = static_cast<size_t>(glyph - line.first);
    const double x = line.startX + line.x[k];
    if (boxOnly) {
        auto* rect = new Q2DCurve;
        // Rounded outward so that the box covers the glyph: x 10.4 with advance 5.2 gives 10 to
        // 16.
        rect->AddRect(CRect(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(line.top)),
                            static_cast<int>(std::ceil(x + line.advance[k])), static_cast<int>(std::ceil(line.bottom))));
        auto* pc = new Q2DPolyCurve;
        pc->Add(rect);
        curves.Add(pc);
        return;
    }
    const wchar_t ch = m_story->GetChar(glyph);
    // These characters have no outline. The test comes after the box branch, so a blank or a
    // paragraph end still gives a box.
    if (ch == 0 || ch == L'\r' || ch == L'\t' || ch == L' ')
        return;
    CTextRunData run;
    run.atts = &m_story->GetGlyphAtts(glyph);
    run.x = x;
    run.y = line.baseline;
    run.text = CString(ch);
    run.advances.push_back(line.advance[k]);
    CTextRunOutliner(curves, Q2DLtGeneral()).OnRun(run);
}

namespace {

// A vertical advance of older text as a vertical offset of its run (a
// fraction of the font height); the same set when it has none.
Kernel::CPtr<Story::CGlyphAtts> AdvanceAsOffset(const Story::CGlyphAtts& atts)
{
    const int advance = atts.GetInt(Story::GlyphIntAdvanceY);
    const int size = atts.GetInt(Story::GlyphIntSize);
    // A size of 0 could not be divided by below. Returning the same pointer lets the caller see
    // that nothing changed.
    if (advance == 0 || size == 0)
        return Kernel::CPtr<Story::CGlyphAtts>(const_cast<Story::CGlyphAtts*>(&atts));
    Story::CGlyphAttsDelta delta;
    delta.SetInt(Story::GlyphIntAdvanceY, 0);
    // The advance joins the offset the run already has: advance 200 and offset 100 at size 1000
    // give 0.3. The advance is set to 0 above, so that it does not count twice.
    delta.SetFloat(Story::GlyphFloatOffsetY, (advance + atts.GetAbsOffset().y) / static_cast<double>(size));
    return Kernel::CPtr<Story::CGlyphAtts>(delta.Apply(atts));
}

} // namespace

void CTextAtt::ConvertAdvances()
{
    // Runs of equal attributes share one set, so each set is converted once.
    ReplaceGlyphAtts(AdvanceAsOffset, false);
}

// Works on a story that need not belong to a frame. It leaves the default attributes alone, while
// the member form converts those as well.
void CTextAtt::ConvertAdvances(Story::CStory& story)
{
    story.Uncompose(true);
    std::map<const Story::CGlyphAtts*, Kernel::CPtr<Story::CGlyphAtts>> made;
    // One more than the glyph count, to take in the story's end mark.
    const int last = story.GetClientGlyphCount() + 1;
    for (int g = 0; g < last; ++g) {
        const Story::CGlyphAtts* old = &story.GetGlyphAtts(g);
        auto it = made.find(old);
        if (it == made.end())
            it = made.emplace(old, AdvanceAsOffset(*old)).first;
        if (it->second.Get() != old)
            story.SetGlyphAtts(g, it->second);
    }
}

CTextAtt* CTextAtt::GetTextAttOfPosition(bool valid, const Story::CStory* pStory)
{
    // Looks at the first column of the first layout alone; a story without either gives null.
    if (!valid || !pStory || pStory->GetLayoutCount() == 0)
        return nullptr;
    const Story::CLayout* pLayout = pStory->GetLayout(0);
    return pLayout->GetColumnCount() > 0 ? GetTextAttOfColumn(pLayout->GetColumn(0)) : nullptr;
}

void CTextAtt::SetColumnRect(const CRect& rect, const Q2DLtGeneral& transform)
{
    Compose();
    const CRect normal = NormalisedFrameRect(rect);
    // Must run before the new box is set, since the text is scaled by the ratio of the new box to
    // the old one.
    ScaleToRect(normal, m_column->GetFlowBox());
    m_column->SetFlowBox(normal);
    // Maps the normal box onto the given one, so a mirrored rectangle keeps its flip in the
    // transform. With sides given as 100 to 0, the column gets 0 to 100 and its left edge lands on
    // 100. The caller's transform is applied after that.
    Q2DLtGeneral t(rect, normal);
    t += transform;
    m_transform = t;
}

void CTextAtt::SetWrapOutline(const Q2DPolyPolygon& outline, const Q2DLtGeneral& transform)
{
    SetColumnRect(outline.GetBBox(), transform);
    m_column->RemoveWrapShapes();
    // An empty outline leaves the column without a shape, after the old ones have been removed.
    if (outline.IsEmpty())
        return;
    Story::CWrapShape shape;
    shape.borders = m_settings.GetMarginRect();
    const Q2DArrayPoint& points = outline.GetPoints();
    // The points of all polygons lie in one array, one after another; the counts tell where each
    // ends.
    shape.points.assign(points.GetData(), points.GetData() + points.GetSize());
    for (INT_PTR i = 0; i < outline.GetPolygonCount(); ++i)
        shape.counts.push_back(outline.GetPolygonSize(i));
    m_column->AddWrapShape(shape);
}

void CTextAtt::Transform(const Q2DLtGeneral& t)
{
    Q2DLtGeneral whole = m_transform;
    whole += t;
    m_transform = whole;
    // The transform is already stored by now, so a frame squeezed flat keeps it while its text and
    // box stay as they were.
    if (!whole.HasInverse())
        return;
    if (!t.IsIdentity())
        TransformFills(t);
    const Q2DLtScale scale = t.IsRotateOrShear() ? whole.GetScale() : t.GetScale();
    Compose();
    const CRect r = NormalisedFrameRect(m_column->GetFlowBox());
    // Widths are taken in 64 bits: a box from a file may span more than an int.
    const long long width = static_cast<long long>(r.right) - r.left;
    const long long height = static_cast<long long>(r.bottom) - r.top;
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return;
    Q2DDblSize size(static_cast<double>(width), static_cast<double>(height));
    scale.ApplyTo(size);
    // A frame scaled past the coordinates (or by no number) keeps its box.
    const double right = r.left + std::fabs(size.cx), bottom = r.top + std::fabs(size.cy);
    // Written as negated comparisons because NaN fails each of them and so ends here too.
    if (!(right <= INT_MAX && bottom <= INT_MAX) || !(std::fabs(size.cx) < INT_MAX && std::fabs(size.cy) < INT_MAX))
        return;
    const CRect scaled(r.left, r.top, r.left + static_cast<int>(std::lround(std::fabs(size.cx))),
                       r.top + static_cast<int>(std::lround(std::fabs(size.cy))));
    // A side can round to nothing: 3 units scaled by 0.1 give 0. The box then stays, and the
    // transform stored at the start carries the whole scale.
    if (scaled.right <= scaled.left || scaled.bottom <= scaled.top)
        return;
    // The lines are laid out again in the scaled box at the scaled size; the
    // transform takes that box back onto the old one before the whole
    // transform places it, so the scale counts once.
    Q2DLtGeneral back(r, scaled);
    back += m_transform;
    if (scaled == m_column->GetFlowBox()) {
        // A move (or a turn) keeps the column's box: the lines laid out in it
        // stay as they are and only the transform that places them changes.
        Q2DLtGeneral placed(scaled, scaled);
        placed += back;
        m_transform = placed;
        return;
    }
    SetColumnRect(scaled, back);
}

void CTextAtt::ScaleToRect(const CRect& newRect, const CRect& oldRect)
{
    // An old box without width or height gives no ratio, so nothing is scaled.
    if (!m_settings.scaleWithFrame || oldRect.Width() == 0 || oldRect.Height() == 0)
        return;
    const double sx = double(newRect.Width()) / oldRect.Width();
    const double sy = double(newRect.Height()) / oldRect.Height();
    if (sx == 1 && sy == 1)
        return;
    // Margins scale by their own axis: a box going from 1000 to 1500 wide turns a left margin of
    // 20 into 30. This happens for an empty story too.
    m_settings.marginLeft *= sx;
    m_settings.marginRight *= sx;
    m_settings.marginTop *= sy;
    m_settings.marginBottom *= sy;
    if (IsEmpty())
        return;
    // The box is still the old one while the text changes size, so the owner must not be laid out
    // in between.
    ++m_suspend;
    // A selection of its own covers the story, so the range in m_selection is not moved; just its
    // attributes are refreshed afterwards.
    Story::CSelection all(m_story);
    all.SelectAll();
    // Mirroring shows in the transform, so text sizes take the ratio without its sign.
    const Kernel::CPtr<Story::CCmdScaleText> cmd(new Story::CCmdScaleText(std::fabs(sx), std::fabs(sy)));
    cmd->BaseDo(&all);
    // The story's end mark and the attributes an emptied story types with
    // lie outside every selection: they scale with the glyphs, so that text
    // typed at the end, or after everything was deleted, has the scaled size.
    const int end = m_story->GetClientGlyphCount();
    m_story->SetGlyphAtts(end, cmd->Scale(m_story->GetGlyphAtts(end)));
    m_story->SetDefaultGlyphAtts(cmd->Scale(m_story->GetDefaultGlyphAtts()));
    m_selection.UpdateAtts();
    --m_suspend;
}

// The make function gets an attribute set and returns the one to use instead. It runs once for
// each distinct set in the range, and once more when the default attributes are changed, so its
// result should depend on the set alone.
template <class Make> void CTextAtt::ReplaceGlyphAtts(Make make, bool selectionOnly)
{
    m_story->Uncompose(true);
    // Runs that share a set keep sharing the new one.
    const int first = selectionOnly ? m_selection.GetFirst() : 0;
    // The range ends before this index; for the whole story the extra one includes the end mark.
    const int last = selectionOnly ? m_selection.GetLast() : m_story->GetClientGlyphCount() + 1;
    std::map<const Story::CGlyphAtts*, Kernel::CPtr<Story::CGlyphAtts>> made;
    for (int g = first; g < last; ++g) {
        const Story::CGlyphAtts* old = &m_story->GetGlyphAtts(g);
        auto it = made.find(old);
        if (it == made.end())
            it = made.emplace(old, make(*old)).first;
        m_story->SetGlyphAtts(g, it->second);
    }
    // An empty story has no glyphs to carry the change, so even a change to the selection goes
    // into the attributes that new text will start with.
    if (!selectionOnly || m_story->IsClientEmpty())
        m_story->SetDefaultGlyphAtts(make(m_story->GetDefaultGlyphAtts()));
    m_selection.UpdateAtts();
}

template <class Change> void CTextAtt::ChangeFills(Change change, bool selectionOnly)
{
    ReplaceGlyphAtts(
        [&](const Story::CGlyphAtts& atts) {
            auto* pFill = dynamic_cast<CTextFillAtt*>(atts.GetColorAtt());
            // The fill attribute may be shared with other sets, so the change is made in a copy. A
            // run without one starts from a default fill.
            Kernel::CPtr<CTextFillAtt> copy(pFill ? static_cast<CTextFillAtt*>(pFill->MakeMutableCopy()) : new CTextFillAtt);
            change(copy->GetMutableFill());
            Story::CGlyphAttsDelta delta;
            delta.SetColorAtt(copy);
            return Kernel::CPtr<Story::CGlyphAtts>(delta.Apply(atts));
        },
        selectionOnly);
}

void CTextAtt::SetFill(const QuarnGDI::CFill& given, bool selectionOnly)
{
    // The fill may be one of this story's own, which replacing releases.
    const std::unique_ptr<QuarnGDI::CFill> copy(given.Clone());
    ReplaceGlyphAtts(
        [&](const Story::CGlyphAtts& atts) {
            Story::CGlyphAttsDelta delta;
            delta.SetColorAtt(new CTextFillAtt(*copy));
            return Kernel::CPtr<Story::CGlyphAtts>(delta.Apply(atts));
        },
        selectionOnly);
}

void CTextAtt::SetShade(int shade, bool selectionOnly)
{
    ChangeFills([&](QuarnGDI::CFill& f) { f.SetShade(shade); }, selectionOnly);
}

void CTextAtt::AdjustShade(int percent, bool selectionOnly)
{
    // Moves the shade by a share of its distance to 100: shade 40 at 50 percent gives 40 + 30 =
    // 70, and 100 percent gives 100.
    ChangeFills([&](QuarnGDI::CFill& f) { f.SetShade(f.GetShade() + MulDiv(100 - f.GetShade(), percent, 100)); },
                selectionOnly);
}

bool CTextAtt::HasFillsToTransform() const
{
    auto moves = [](const Story::CGlyphAtts& atts) {
        // A run without a fill of its own is given one by the change.
        const auto* pFill = dynamic_cast<const CTextFillAtt*>(atts.GetColorAtt());
        if (pFill == nullptr)
            return true;
        const QuarnGDI::CFill& fill = pFill->GetFill();
        // A solid fill or none, without control points, has no position that a transform could
        // move.
        return fill.GetControlCount() != 0 || !(fill.IsSolid() || fill.IsNone());
    };
    // A negative answer is remembered for this story at this version, so repeated moves of
    // unchanged text skip the scan. A positive one is not kept, as the scan stops at its first
    // find.
    if (m_pPlaceless == m_story.Get() && m_placelessVersion == m_story->GetVersion())
        return false;
    if (moves(m_story->GetDefaultGlyphAtts()))
        return true;
    const Story::CGlyphAtts* pChecked = nullptr;
    for (int g = 0, last = m_story->GetClientGlyphCount() + 1; g < last; ++g) {
        const Story::CGlyphAtts* pAtts = &m_story->GetGlyphAtts(g);
        // Neighbouring glyphs often share a set, so one just checked is not examined again.
        if (pAtts != pChecked && moves(*pAtts))
            return true;
        pChecked = pAtts;
    }
    m_pPlaceless = m_story.Get();
    m_placelessVersion = m_story->GetVersion();
    return false;
}

void CTextAtt::TransformFills(const Q2DLtGeneral& t)
{
    // Replacing the fills would lay the story out again for nothing.
    if (!HasFillsToTransform())
        return;
    ChangeFills([&](QuarnGDI::CFill& f) { f.Transform(t); }, false);
}

// The first glyph speaks for the whole text even when fills differ. Null means that the attributes
// carry no such fill. The pointer leads into the story's attributes, so do not keep it across a
// change of fills.
const QuarnGDI::CFill* CTextAtt::GetFill(bool selectionOnly) const
{
    const Story::CGlyphAtts& atts = selectionOnly ? m_selection.GetCurrentGlyphAtts()
                                    : m_story->IsClientEmpty() ? m_story->GetDefaultGlyphAtts()
                                                                : m_story->GetGlyphAtts(0);
    const auto* pFill = dynamic_cast<const CTextFillAtt*>(atts.GetColorAtt());
    return pFill ? &pFill->GetFill() : nullptr;
}

int CTextAtt::ReplaceAll(const CString& find, const CString& replacement)
{
    // Line ends in the searched text stand for paragraph ends.
    CString needle = find;
    // Pairs go first; replacing single line feeds before them would turn one line end into two.
    needle.Replace(L"\r\n", L"\r");
    needle.Replace(L'\n', L'\r');
    // An empty needle would match at each position without using up any text.
    if (needle.IsEmpty())
        return 0;
    Story::CSelection selection(m_story);
    int replaced = 0;
    int from = 0;
    for (;;) {
        // Read again in each round, because a replacement can change the length of the story.
        const int count = m_story->GetClientGlyphCount();
        int match = -1;
        for (int g = from; g + needle.GetLength() <= count && match < 0; ++g) {
            int k = 0;
            while (k < needle.GetLength() && m_story->GetChar(g + k) == needle[k])
                ++k;
            if (k == needle.GetLength())
                match = g;
        }
        if (match < 0)
            break;
        selection.Select(match, match + needle.GetLength());
        Kernel::CPtr<QCCmd> cmd(new Story::CCmdInsertGlyphs(replacement));
        cmd->BaseDo(&selection);
        // The search goes on after the inserted text, so a replacement that contains the needle is
        // not matched again: a to aa turns aba into aabaa with 2 replacements.
        from = selection.GetLast();
        ++replaced;
    }
    m_selection.UpdateAtts();
    return replaced;
}
