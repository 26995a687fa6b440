/*
 * Walks laid-out text and hands it on as runs: characters that share their drawing attributes,
 * with a start point and an advance each. VisitColumn drives the walk and calls hooks around each
 * line and glyph, through which the straight and the path-following enumerators place the runs;
 * AddChar gathers characters and Flush gives the finished run to the sink. The sinks draw runs,
 * outline them, box them or make curve objects, placing them by the same run transform. The run's
 * buffers are reused after OnRun returns, so a sink must copy what it wants to keep.
 */
#include "model/objects/text/TextRuns.h"

#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/TextFillAtt.h"
#include "model/objects/text/TextOutline.h"
#include "model/paths/PolyPathWalker.h"

#include <Common/AppRegistry.h>
#include <Q2DDblSize.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/contexts/DeviceSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/FontSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/TransformSession.h>
#include <vngdi.h>
#include <Story/Column.h>
#include <Story/FontMetrics.h>
#include <Story/GlyphAtts.h>
#include <Story/Layout.h>
#include <Story/Story.h>
#include <Story/TabStops.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <typeinfo>

namespace {

constexpr double kRunPi = 3.14159265358979323846;

// The device height up to which text on bitmaps is drawn as text: the
// preference, read once per process.
int BitmapTextAsCurvesHeight()
{
    static const int height = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetInt(
        L"Preferences", L"BitmapTextAsCurvesHeight", 25);
    return height;
}

// Nearest integer, halves going upward.
long RoundRun(double v)
{
    return static_cast<long>(std::floor(v + 0.5));
}

// Characters of the symbol area draw from a symbol face's own table.
bool IsSymbolKind(wchar_t ch)
{
    return ch >= 0xF000 && ch <= 0xF0FF;
}

} // namespace

// --- geometry -------------------------------------------------------------------

Q2DLtGeneral CTextRunHelper::GetRunTransform(const CTextRunData& run, const Q2DLtGeneral& toDoc)
{
    CPoint offset(0, 0);
    double angle = run.extraAngle;
    if (run.atts) {
        offset = run.atts->GetAbsOffset();
        // Rotation is in tenths of a degree: 900 becomes 900 * pi / 1800, a quarter turn. It adds
        // to the angle that a path gives the glyph.
        angle += run.atts->GetInt(Story::GlyphIntRotation) * kRunPi / 1800.0;
    }
    // y grows downward, so an upward offset is subtracted: baseline 500 with an offset of 30 gives
    // 470.
    const double px = run.x + offset.x, py = run.y - offset.y;
    // Most runs are not turned: no sine and cosine of nothing.
    const double c = angle == 0 ? 1.0 : std::cos(angle), s = angle == 0 ? angle : std::sin(angle);
    Q2DLtGeneral t(c, s, px, -s, c, py);
    // The run's own turn and shift come first and the way to the document after them, so run
    // coordinates start at the pen on the baseline.
    t += toDoc;
    return t;
}

void CTextRunHelper::GetFont(const Story::CGlyphAtts& atts, LOGFONTW& font)
{
    atts.GetLogFont(font);
    // The turn is already in GetRunTransform; left in the font it would be applied a second time.
    font.lfEscapement = font.lfOrientation = 0;
}

CRect CTextRunHelper::GetRunBox(const CTextRunData& run)
{
    if (run.text.IsEmpty() || !run.atts)
        return CRect(0, 0, 0, 0);
    const Story::CFontLineMetrics m = Story::CFontMetrics::GetLine(*run.atts);
    double width = 0;
    for (double a : run.advances)
        width += a;
    // The box is in run coordinates with the baseline at y 0. A width of at least 1 keeps a run
    // without advance from having an empty box, which CTextRunBoxer would skip.
    CRect box(0, -RoundRun(m.ascent), RoundRun(std::max(width, 1.0)), RoundRun(m.descent));
    if (run.atts->GetInt(Story::GlyphIntHidden) == 1 || run.atts->GetInt(Story::GlyphIntUnderline) != 0)
        box.UnionRect(box, UnderlineBand(run, width));
    return box;
}

CRect CTextRunHelper::UnderlineBand(const CTextRunData& run, double width)
{
    const Story::CFontLineMetrics m = Story::CFontMetrics::GetLine(*run.atts);
    // At least one unit thick, so that a thin line still has an area.
    const int top = static_cast<int>(RoundRun(m.underlinePos));
    return CRect(0, top, RoundRun(width), std::max<int>(top + 1, RoundRun(m.underlinePos + m.underlineThickness)));
}

CRect CTextRunHelper::StrikeOutBand(const CTextRunData& run, double width)
{
    const Story::CFontLineMetrics m = Story::CFontMetrics::GetLine(*run.atts);
    // The line lies at three tenths of the ascent above the baseline and borrows the underline's
    // thickness: ascent 100 and thickness 5 give a band from -30 to -25.
    const double top = -0.3 * m.ascent;
    const int edge = static_cast<int>(RoundRun(top));
    return CRect(0, edge, RoundRun(width), std::max<int>(edge + 1, RoundRun(top + m.underlineThickness)));
}

// --- enumeration ---------------------------------------------------------------

namespace {

// The buffers of the last enumerator of the thread, lent to the next: a hit
// test over a crowd of texts makes one enumerator per text.
struct CSpareRunBuffers {
    CString text;
    std::wstring chars;
    std::vector<double> advances;
    // Set while an enumerator holds the buffers. A second one made meanwhile on the thread, say
    // from within a sink, then starts with buffers of its own.
    bool lent { false };
};
thread_local CSpareRunBuffers t_spareRun;

} // namespace

CTextRunEnumerator::CTextRunEnumerator(CTextRunSink& sink) : m_sink(sink)
{
    if (!t_spareRun.lent) {
        m_run.text = std::move(t_spareRun.text);
        m_chars = std::move(t_spareRun.chars);
        m_run.advances = std::move(t_spareRun.advances);
        if (!m_run.text.IsEmpty()) {
            // Sets the length to zero but keeps the allocation, which CString::Empty would give
            // up.
            m_run.text.GetBufferSetLength(0);
            m_run.text.ReleaseBufferSetLength(0);
        }
        m_chars.clear();
        m_run.advances.clear();
        t_spareRun.lent = true;
        m_borrowed = true;
    }
}

CTextRunEnumerator::~CTextRunEnumerator()
{
    // Only the borrower gives buffers back. The store is per thread, so an enumerator has to be
    // destroyed on the thread that made it.
    if (m_borrowed) {
        t_spareRun.text = std::move(m_run.text);
        t_spareRun.chars = std::move(m_chars);
        t_spareRun.advances = std::move(m_run.advances);
        t_spareRun.lent = false;
    }
}

void CTextRunEnumerator::VisitColumn(const Story::CColumn& column)
{
    const Story::CLayout* pLayout = column.GetLayout();
    const Story::CStory* pStory = pLayout ? pLayout->GetStory() : nullptr;
    if (pStory) {
        const int clientGlyphs = pStory->GetClientGlyphCount();
        for (int l = 0; l < column.GetLineCount(); ++l) {
            const Story::CLine& line = column.GetLine(l);
            // With no attributes set, the first glyph of the line is sure to start a run.
            m_run.atts = nullptr;
            m_chars.reserve(static_cast<size_t>(std::max(line.count, 0)));
            BeginLine(line);
            // The line's glyphs are read walking the paragraphs from its
            // first glyph, not looked up one by one.
            Story::CLogPos pos = pStory->GetLogPos(line.first);
            for (int k = 0; k < line.count; ++k) {
                const int glyph = line.first + k;
                // A paragraph has one place more than its characters, for the end mark: with 3
                // characters the offsets run from 0 to 3, and 4 moves on to the next paragraph. In
                // the last paragraph the offset may run on, which the lookups below allow for.
                if (k > 0 && ++pos.offset > static_cast<int>(pStory->GetParagraph(pos.para).text.size()) &&
                    pos.para + 1 < pStory->GetParagraphCount()) {
                    ++pos.para;
                    pos.offset = 0;
                }
                // First not above last means that a range is set. The flush keeps the glyphs on
                // both sides of a gap out of one run.
                if (m_rangeFirst <= m_rangeLast && !InRange(glyph)) {
                    Flush();
                    continue;
                }
                const Story::CParagraph& para = pStory->GetParagraph(pos.para);
                // Glyphs outside the client count read as 0 and are dropped further down. The
                // place after a paragraph's last character reads as its end mark.
                wchar_t ch = glyph < 0 || glyph >= clientGlyphs ? 0
                    : pos.offset < static_cast<int>(para.text.size()) ? para.text[static_cast<size_t>(pos.offset)]
                                                                       : L'\r';
                // Attributes put in by the layout take precedence over those stored with the
                // paragraph.
                const Story::CGlyphAtts* pAtts = line.GetLaidAtts(k);
                if (pAtts == nullptr)
                    pAtts = para.atts[static_cast<size_t>(std::min(pos.offset, static_cast<int>(para.text.size())))].Get();
                if (ch == L'\r') {
                    // An end mark shows only the blank the layout added before it.
                    const auto added = std::find_if(line.addedBlanks.begin(), line.addedBlanks.end(),
                                                    [k](const auto& blank) { return blank.first == k; });
                    if (added == line.addedBlanks.end())
                        continue;
                    ch = L' ';
                    pAtts = added->second.Get();
                }
                if (ch == 0)
                    continue;
                const Story::CGlyphAtts& atts = *pAtts;
                // The pending run must go out before BeforeGlyph and the new attributes: the flush
                // still needs the old ones, and the plain enumerator takes an empty buffer as the
                // sign to set a new start.
                if (StartsRun(atts))
                    Flush();
                BeforeGlyph(column, line, k);
                m_run.atts = &atts;
                const double advance = line.advance[static_cast<size_t>(k)];
                if (ch == L'\t') {
                    AddTab(atts, line.GetTabStop(k), advance);
                } else {
                    AddChar(ch, advance);
                }
                AfterGlyph(line, k);
                // A rotated glyph ends its run, so that each one turns about its own pen position
                // and not about the start of a longer run.
                if (atts.GetInt(Story::GlyphIntRotation) != 0)
                    Flush();
            }
            Flush();
            EndLine(line);
        }
    }
    EndColumn();
}

void CTextRunEnumerator::VisitRange(const Story::CColumn& column, int first, int last)
{
    if (last <= first)
        return;
    m_rangeFirst = first;
    m_rangeLast = last;
    VisitColumn(column);
    // First above last stands for no range, so later calls of VisitColumn cover the whole column
    // again.
    m_rangeFirst = 0;
    m_rangeLast = -1;
}

bool CTextRunEnumerator::StartsRun(const Story::CGlyphAtts& atts) const
{
    const Story::CGlyphAtts* cur = m_run.atts;
    if (cur == &atts)
        return false;  // one set: one font, offset and colour
    // The colour attribute is compared by address. Two equal ones kept as separate objects split
    // the text into two runs, which changes the number of runs but not their look.
    return !cur || !cur->IsSameFont(atts) || cur->GetAbsOffset() != atts.GetAbsOffset() ||
           cur->GetInt(Story::GlyphIntRotation) != atts.GetInt(Story::GlyphIntRotation) ||
           cur->GetInt(Story::GlyphIntHidden) != atts.GetInt(Story::GlyphIntHidden) ||
           cur->GetInt(Story::GlyphIntUnderline) != atts.GetInt(Story::GlyphIntUnderline) ||
           cur->GetInt(Story::GlyphIntStrikeOut) != atts.GetInt(Story::GlyphIntStrikeOut) ||
           cur->GetColorAtt() != atts.GetColorAtt();
}

void CTextRunEnumerator::AddTab(const Story::CGlyphAtts& atts, const Story::CTabStop* stop, double advance)
{
    const int leader = stop ? stop->leader : Story::LeaderNone;
    if (leader == Story::LeaderChars) {
        double left = advance;
        for (double piece : Story::SplitLeader(advance, Story::CFontMetrics::GetAdvance(atts, stop->leaderChar))) {
            AddChar(stop->leaderChar, piece);
            left -= piece;
        }
        // A blank makes up what the leader characters leave over, so the tab keeps its full
        // advance: pieces of 96 in an advance of 100 leave 4. The small bound ignores rounding
        // residue.
        if (left > 1e-9)
            AddChar(L' ', left);
        return;
    }
    if ((leader == Story::LeaderLine || leader == Story::LeaderThickLine) && advance > 0) {
        // The underlined copy is made once and used again for following tabs with the same
        // attribute set.
        if (m_leaderBase != &atts) {
            m_leaderAtts = new Story::CGlyphAtts(atts);
            m_leaderAtts->SetInt(Story::GlyphIntUnderline, 1);
            m_leaderAtts->SetInt(Story::GlyphIntStrikeOut, 0);
            m_leaderBase = &atts;
        }
        // In a run of its own, which the font underlines across the tab.
        Flush();
        m_run.atts = m_leaderAtts.Get();
        AddChar(L' ', advance);
        Flush();
        // The next glyph is to be compared with the tab's real attributes, not with the underlined
        // copy.
        m_run.atts = &atts;
        return;
    }
    if (advance > 0)
        AddChar(L' ', advance);
}

void CTextRunEnumerator::AddChar(wchar_t ch, double advance)
{
    const bool kind = IsSymbolKind(ch);
    // The flag holds for a whole run, so symbol and ordinary characters cannot share one. Changing
    // over flushes what was gathered under the old kind.
    if (kind != m_run.kindFlag) {
        const Story::CGlyphAtts* atts = m_run.atts;
        Flush();
        m_run.atts = atts;
        m_run.kindFlag = kind;
    }
    m_chars.push_back(ch);
    m_run.advances.push_back(advance);
    m_runWidth += advance;
}

void CTextRunEnumerator::Flush()
{
    if (!m_chars.empty()) {
        // The run's text is made once it is whole, not a character at a time.
        m_run.text.SetString(m_chars.data(), static_cast<int>(m_chars.size()));
        m_run.x = m_runX;
        m_run.y = m_runY;
        m_sink.OnRun(m_run);
    }
    // Moves the start past the run just sent: from 100 with advances 20 and 30 to 150. Tabs and
    // changes of symbol kind flush in the middle of a glyph, with no BeforeGlyph to set the start
    // again, and depend on this.
    m_runX += m_runWidth;
    m_runWidth = 0;
    // The buffers stay for the next run (a sink that kept the text has its own).
    if (!m_run.text.IsEmpty()) {
        m_run.text.GetBufferSetLength(0);
        m_run.text.ReleaseBufferSetLength(0);
    }
    m_chars.clear();
    m_run.advances.clear();
}

void CPlainTextRunEnumerator::BeginLine(const Story::CLine& line)
{
    m_runX = line.startX;
    m_runY = line.baseline;
    m_runWidth = 0;
}

void CPlainTextRunEnumerator::BeforeGlyph(const Story::CColumn&, const Story::CLine& line, int index)
{
    // A run starts at its first glyph's place (glyphs before it may have
    // been left out of the visited range).
    const double penX = line.startX + line.x[static_cast<size_t>(index)];
    if (m_chars.empty()) {
        m_runX = penX;
        m_runWidth = 0;
    }
    const bool inRange = InRange(line.first + index);
    // Remembers where the highlight begins, at the first glyph in range after one outside it or
    // after the line's start.
    if (inRange && !m_inRange)
        m_highlightX = penX;
    m_inRange = inRange;
}

void CPlainTextRunEnumerator::AfterGlyph(const Story::CLine& line, int index)
{
    const double advance = line.advance[static_cast<size_t>(index)];
    if (m_inRange && advance > 0)
        m_highlightWidth += advance;
}

void CPlainTextRunEnumerator::EndLine(const Story::CLine& line)
{
    // Each line reports at most one stretch, and the reset keeps its width from running into the
    // next line.
    if (m_highlightWidth > 0)
        m_sink.OnHighlight(line, m_highlightX, m_highlightWidth);
    m_highlightWidth = 0;
    m_inRange = false;
}

void CCurveTextRunEnumerator::BeginLine(const Story::CLine& line)
{
    // The distance along the path starts with the line's indent: startX 30 and left 10 begin 20
    // units along.
    m_distance = line.startX - line.left;
}

void CCurveTextRunEnumerator::BeforeGlyph(const Story::CColumn& column, const Story::CLine& line, int index)
{
    const Story::CStory* pStory = column.GetLayout()->GetStory();
    const Story::CGlyphAtts* pLaid = line.GetLaidAtts(index);
    const Story::CGlyphAtts& atts = pLaid != nullptr ? *pLaid : pStory->GetGlyphAtts(line.first + index);
    const Story::CGlyphMetrics m = Story::CFontMetrics::GetGlyph(atts, pStory->GetChar(line.first + index));
    const double scale = atts.GetFloat(Story::GlyphFloatWidth) > 0 ? atts.GetFloat(Story::GlyphFloatWidth) : 1.0;
    // The distance from the pen to the point of the glyph that is set on the path: 10 and 40 at
    // scale 1 give 30. A width factor of zero or less counts as 1.
    const double h = (m.a + m.b * 0.5) * scale;
    CPoint q;
    double theta = 0;
    m_walker.PointAt(q, theta, m_distance + h, m_subPath);
    // The previous glyph has to leave with its own angle and place before both are overwritten. On
    // a path each glyph thus becomes a run of its own.
    Flush();
    m_run.extraAngle = theta;
    // Steps back from the path point to the pen, along the turned baseline. At a quarter turn with
    // h 30 the pen lies at q.x and q.y + 30, below the point, as y grows downward and the text
    // climbs.
    m_runX = q.x - RoundRun(std::cos(theta) * h);
    m_runY = q.y + RoundRun(std::sin(theta) * h);
}

void CCurveTextRunEnumerator::AfterGlyph(const Story::CLine& line, int index)
{
    m_distance += line.advance[static_cast<size_t>(index)];
}

// --- consumers -----------------------------------------------------------------

namespace {

// A solid fill of the colour, one per colour and thread, kept: texts drawn
// by the thousand make none of their own.
const QuarnGDI::CFill* SolidFillOf(COLORREF colour)
{
    // The map owns the fills until the thread ends, so the plain pointer returned may be kept by a
    // renderer, but only for use on this thread.
    thread_local std::map<COLORREF, std::unique_ptr<QuarnGDI::CFillSolid>> fills;
    std::unique_ptr<QuarnGDI::CFillSolid>& fill = fills[colour];
    if (!fill)
        fill = std::make_unique<QuarnGDI::CFillSolid>(colour);
    return fill.get();
}

} // namespace

CTextRunRenderer::CTextRunRenderer(QuarnGDI::CRenderContextStack* pStack, const Q2DLtGeneral& toDoc)
    : m_pStack(pStack), m_toDoc(toDoc)
{
}

CTextRunRenderer::~CTextRunRenderer() = default;

void CTextRunRenderer::ReadPreferences()
{
    // Called for its side effect: the first call reads and keeps the value, so that drawing need
    // not go to the registry later.
    BitmapTextAsCurvesHeight();
}

void CTextRunRenderer::OnRun(const CTextRunData& run)
{
    if (!m_pStack || !run.atts)
        return;
    const Q2DLtGeneral t = CTextRunHelper::GetRunTransform(run, m_toDoc);
    // A transform without inverse squeezes the run to a line or point, and the fill below needs
    // the inverse.
    if (!t.HasInverse())
        return;
    QuarnGDI::CTransformSession transform(m_pStack, t);
    const QuarnGDI::CFill* pFill = nullptr;
    if (m_useTextFills)
        if (const auto* pText = dynamic_cast<const CTextFillAtt*>(run.atts->GetColorAtt()))
            pFill = &pText->GetFill();
    if (pFill == nullptr) {
        if (m_pDefaultFill == nullptr)
            m_pDefaultFill = SolidFillOf(::GetSysColor(COLOR_WINDOWTEXT));
        pFill = m_pDefaultFill;
    }
    // A fill with a place of its own is taken into the run's space; a solid
    // colour has none, and is used as it is.
    std::unique_ptr<QuarnGDI::CFill> clone;
    // Compares the exact type: a class derived from the solid fill is cloned and transformed like
    // any other.
    if (typeid(*pFill) != typeid(QuarnGDI::CFillSolid)) {
        clone.reset(pFill->Clone());
        // Drawing goes through t, so the inverse cancels it for the fill, which keeps its place in
        // the document while the runs move and turn.
        clone->Transform(t.GetInverse());
        pFill = clone.get();
    }
    const QuarnGDI::CFill* pTransparency = m_useTextFills ? m_pStack->GetBrush().GetTransparency() : nullptr;
    QuarnGDI::CBrushSession brush(m_pStack, pFill, pTransparency);
    LOGFONTW font;
    CTextRunHelper::GetFont(*run.atts, font);
    QuarnGDI::CFontSession fontSession(m_pStack, font);
    QuarnGDI::CTextRun out;
    out.x = 0;
    out.y = 0;
    out.text = run.text.GetString();
    out.count = run.text.GetLength();
    // Lent for the TextOutW call below; the enumerator reuses the buffer once OnRun returns.
    out.advances = run.advances.data();
    out.box = CTextRunHelper::GetRunBox(run);
    out.options = QuarnGDI::TextRun_Advances | QuarnGDI::TextRun_Decorations;
    out.kindFlag = run.kindFlag;
    // Small text on bitmaps is drawn as text (hinted glyphs read better than
    // exact outlines there), unless the draft quality asks for speed.
    QuarnGDI::CRenderContext* pContext = m_pStack->GetContext();
    const DWORD savedFlags = pContext != nullptr ? pContext->GetFlags() : 0;
    if (pContext != nullptr) {
        // Follows an upright vector of the text size to the device. Its length is the same
        // whichever way the text is turned: (15, 20) measures 25, which still counts as text under
        // the default limit of 25.
        Q2DDblSize size(0, run.atts->GetInt(Story::GlyphIntSize));
        m_pStack->GetTransform().ApplyTo(size);
        pContext->GetViewTransform().ApplyTo(size);
        const double height = std::hypot(size.cx, size.cy);
        const bool asText = m_pStack->GetDrawQuality() != QuarnGDI::DrawQuality_Low &&
                            pContext->IsBitmapContext() && height <= BitmapTextAsCurvesHeight();
        // The flag is set or cleared for this run alone, and the context gets its former flags
        // back after the text is out.
        pContext->SetFlags(asText ? savedFlags | QuarnGDI::RCFlag_TextAsText : savedFlags & ~DWORD(QuarnGDI::RCFlag_TextAsText));
    }
    m_pStack->TextOutW(out);
    if (pContext != nullptr)
        pContext->SetFlags(savedFlags);
}

void CTextRunRenderer::OnHighlight(const Story::CLine& line, double x, double width)
{
    if (!m_pStack || m_pStack->GetDrawMode() != 0 || !m_toDoc.HasInverse())
        return;
    const CRect stretch(RoundRun(x), RoundRun(line.top), RoundRun(x + width), RoundRun(line.bottom));
    if (stretch.IsRectEmpty())
        return;
    HBRUSH hBrush = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
    {
        // The inner block ends both sessions before the brush is deleted, since a brush still
        // selected into a device context cannot be. R2_NOT inverts what is already drawn, so a
        // second pass over the same stretch restores it.
        QuarnGDI::CTransformSession transform(m_pStack, m_toDoc);
        QuarnGDI::CDeviceSession device(m_pStack, nullptr, hBrush, R2_NOT);
        m_pStack->DrawRectangle(stretch);
    }
    ::DeleteObject(hBrush);
}

void CTextRunOutliner::OnRun(const CTextRunData& run)
{
    if (!run.atts)
        return;
    LOGFONTW font;
    CTextRunHelper::GetFont(*run.atts, font);
    const Q2DLtGeneral runToDoc = CTextRunHelper::GetRunTransform(run, m_toDoc);
    CTextOutline::AddRun(font, run.text.GetString(), run.text.GetLength(), run.advances.data(), runToDoc, m_curves,
                         m_pNear);
    // An underlined or struck-out run's lines are part of its outline, as
    // they are of its picture.
    if (run.text.IsEmpty())
        return;
    // The lines span the sum of the advances, blanks included, though blanks add no outlines.
    double width = 0;
    for (double a : run.advances)
        width += a;
    if (run.atts->GetInt(Story::GlyphIntUnderline) != 0)
        AddBand(CTextRunHelper::UnderlineBand(run, width), runToDoc);
    if (run.atts->GetInt(Story::GlyphIntStrikeOut) != 0)
        AddBand(CTextRunHelper::StrikeOutBand(run, width), runToDoc);
}

void CTextRunOutliner::AddBand(const CRect& band, const Q2DLtGeneral& runToDoc)
{
    const auto map = [&](int x, int y) {
        Q2DDblPoint q(x, y);
        runToDoc.ApplyTo(q);
        return CPoint(static_cast<int>(std::lround(q.x)), static_cast<int>(std::lround(q.y)));
    };
    const CPoint corners[4] = { map(band.left, band.top), map(band.right, band.top), map(band.right, band.bottom),
                                map(band.left, band.bottom) };
    if (m_pNear != nullptr) {
        // The corners may be turned, so their enclosing box is tested. A slanted band can pass
        // without touching the rectangle, but one that touches it is not lost.
        const auto [left, right] = std::minmax({ corners[0].x, corners[1].x, corners[2].x, corners[3].x });
        const auto [top, bottom] = std::minmax({ corners[0].y, corners[1].y, corners[2].y, corners[3].y });
        if (right < m_pNear->left || left > m_pNear->right || bottom < m_pNear->top || top > m_pNear->bottom)
            return;
    }
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(corners[0]);
    pCurve->AddLine(corners[1]);
    pCurve->AddLine(corners[2]);
    pCurve->AddLine(corners[3]);
    pCurve->AddClose();
    auto* pCurves = new Q2DPolyCurve;
    pCurves->Add(pCurve);
    m_curves.Add(pCurves);
}

void CTextRunBoxer::OnRun(const CTextRunData& run)
{
    CRect box = CTextRunHelper::GetRunBox(run);
    if (box.IsRectEmpty())
        return;
    // A turned box grows to the upright rectangle around it, so the result may be larger than the
    // run.
    CTextRunHelper::GetRunTransform(run, m_toDoc).ApplyToMaxRect(box);
    // The first box is taken as it is, so whatever m_box held before does not widen the result.
    if (m_any)
        m_box.UnionRect(m_box, box);
    else
        m_box = box;
    m_any = true;
}

void CTextRunCurvesGetter::OnRun(const CTextRunData& run)
{
    if (!run.atts)
        return;
    Q2DPolyPolyCurve outlines;
    CTextRunOutliner(outlines, m_toDoc).OnRun(run);
    const auto* pFill = dynamic_cast<const CTextFillAtt*>(run.atts->GetColorAtt());
    // One object is made for each poly-curve: one per glyph with contours, and one for each
    // underline or strike-out band.
    for (INT_PTR i = 0; i < outlines.GetSize(); ++i) {
        Kernel::CPtr<CPolyCurveDo> curve(new CPolyCurveDo(*outlines.GetAt(i)));
        if (m_transparencyOnly)
            curve->SetTransparency(m_source.GetTransparency());
        else
            curve->CopyAttributes(&m_source);
        // Set after the source's attributes, so that the run's own fill wins over what was copied
        // from the source.
        if (pFill)
            curve->SetFill(pFill->GetFill(), false, false);
        m_objects.emplace_back(curve.Get());
    }
}
