#include "Story/Layout.h"

#include "Story/Column.h"
#include "Story/FieldExpander.h"
#include "Story/FontMetrics.h"
#include "Story/ParaAtts.h"
#include "Story/Frame.h"
#include "Story/Root.h"
#include "Story/Story.h"

#include <Common/FF.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace Story {

namespace {

constexpr DWORD kMaxColumns = 4096;

// What the layout needs of one attribute set, looked up once per composition
// rather than once a glyph: its line metrics and the advances of the
// characters met so far (Latin-1 in a table, the rest in a map).
class CSetMeasures
{
public:
    explicit CSetMeasures(const CGlyphAtts& atts) : m_atts(atts), m_line(CFontMetrics::GetLine(atts)) {}
    const CFontLineMetrics& Line() const { return m_line; }
    double Advance(wchar_t ch);

private:
    const CGlyphAtts& m_atts;
    CFontLineMetrics m_line;
    std::array<double, 256> m_latin;
    std::bitset<256> m_known;
    std::unordered_map<wchar_t, double> m_other;
};

struct CItem
{
    int glyph;
    wchar_t ch;
    const CGlyphAtts* atts;
    CSetMeasures* measures;
    double advance;
    bool eop;     // a paragraph end that breaks the line
    int para;
    Kernel::CPtr<CGlyphAtts> addedBlank;  // a blank the layout put before this end mark
    Kernel::CPtr<CGlyphAtts> laid;        // the field expander's set in place of the story's
    const CTabStop* tabStop { nullptr };  // the explicit stop a tab reached
};

// The advance that takes a tab at x (from the line's start) to its stop:
// the text after it, up to the next tab or the paragraph's end (for a
// decimal stop up to its decimal point), starts at, centres on or ends at
// the stop. Text too wide for that starts at the tab.
double TabAdvance(const CTabStop& stop, double x, const std::vector<CItem>& items, size_t tab)
{
    double segment = 0;
    if (stop.kind != TabLeft)
        for (size_t k = tab + 1; k < items.size() && !items[k].eop && items[k].ch != L'\t'; ++k) {
            if (stop.kind == TabDecimal && items[k].ch == L'.')
                break;
            segment += items[k].advance;
        }
    const double before = stop.kind == TabCentre ? segment / 2 : segment;
    return std::max(stop.pos - x - before, 0.0);
}

// A composed edge, kept to the coordinate range (a damaged story may be huge).
int ClampCoord(double v)
{
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(v >= lo ? (v <= hi ? v : hi) : lo);  // NaN gives lo
}

double Advance(const CGlyphAtts& atts, wchar_t ch)
{
    return CFontMetrics::GetAdvance(atts, ch);
}

double CSetMeasures::Advance(wchar_t ch)
{
    const auto index = static_cast<size_t>(ch);
    if (index < m_latin.size()) {
        if (!m_known[index]) {
            m_latin[index] = Story::Advance(m_atts, ch);
            m_known[index] = true;
        }
        return m_latin[index];
    }
    auto found = m_other.find(ch);
    if (found == m_other.end())
        found = m_other.emplace(ch, Story::Advance(m_atts, ch)).first;
    return found->second;
}

using Span = std::pair<double, double>;

void AddSpan(std::vector<Span>& spans, double left, double right)
{
    if (right - left >= 1)
        spans.emplace_back(left, right);
}

// Where a horizontal band lies wholly inside the wrap shapes: the stretches
// of x whose whole height, from the band's top to its bottom widened by the
// shape's top and bottom margins, is inside, each narrowed by the left and
// right margins; left to right.
std::vector<Span> BandSpans(const std::vector<CWrapShape>& shapes, double top, double bottom)
{
    std::vector<Span> result;
    for (const CWrapShape& s : shapes) {
        const double t = top - s.borders.top, b = bottom + s.borders.bottom;
        std::vector<double> xs;      // where the edges cross the band's top
        std::vector<Span> blocked;   // what the edges inside the band cover
        size_t base = 0;
        for (int count : s.counts) {
            for (int i = 0; i < count; ++i) {
                const POINT& p = s.points[base + static_cast<size_t>(i)];
                const POINT& q = s.points[base + static_cast<size_t>((i + 1) % count)];
                auto xAt = [&](double y) { return p.x + (y - p.y) * (double(q.x) - p.x) / (double(q.y) - p.y); };
                if ((p.y <= t && q.y > t) || (q.y <= t && p.y > t))
                    xs.push_back(xAt(t));
                const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
                if (hi < t || lo > b)
                    continue;
                if (p.y == q.y) {
                    blocked.emplace_back(std::min(p.x, q.x), std::max(p.x, q.x));
                } else {
                    const double x0 = xAt(std::max(lo, t)), x1 = xAt(std::min(hi, b));
                    blocked.emplace_back(std::min(x0, x1), std::max(x0, x1));
                }
            }
            base += static_cast<size_t>(count);
        }
        std::sort(xs.begin(), xs.end());
        std::sort(blocked.begin(), blocked.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Inside at the top, less wherever an edge runs through the band.
            double from = xs[i];
            const double to = xs[i + 1];
            for (const Span& k : blocked) {
                if (k.first >= to)
                    break;
                if (k.second <= from)
                    continue;
                if (k.first > from)
                    AddSpan(result, from + s.borders.left, k.first - s.borders.right);
                from = std::max(from, k.second);
            }
            AddSpan(result, from + s.borders.left, to - s.borders.right);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

// The spans less the stretches of lines already placed across the band.
struct Taken
{
    double top, bottom, left, right;
};

std::vector<Span> FreeSpans(std::vector<Span> spans, const std::vector<Taken>& taken, double top, double bottom)
{
    for (const Taken& t : taken) {
        if (t.bottom <= top || t.top >= bottom)
            continue;
        std::vector<Span> left;
        for (const Span& s : spans) {
            AddSpan(left, s.first, std::min(s.second, t.left));
            AddSpan(left, std::max(s.first, t.right), s.second);
        }
        spans = std::move(left);
    }
    return spans;
}

double ShapesBottom(const std::vector<CWrapShape>& shapes)
{
    double b = -std::numeric_limits<double>::infinity();
    for (const CWrapShape& s : shapes)
        for (const POINT& p : s.points)
            b = std::max(b, double(p.y));
    return b;
}

// How far a line steps down to look for room in the shapes: half a line, but
// never so little that crossing the shapes' whole height takes more than a
// few thousand tries.
double ShapesStep(const std::vector<CWrapShape>& shapes, double lineHeight)
{
    double top = std::numeric_limits<double>::infinity();
    for (const CWrapShape& s : shapes)
        for (const POINT& p : s.points)
            top = std::min(top, double(p.y));
    const double extent = ShapesBottom(shapes) - top;
    return std::max(lineHeight / 2, std::isfinite(extent) ? extent / 4000 : 0.0);
}

} // namespace

CLayout::CLayout() = default;

CLayout::~CLayout()
{
    for (auto& column : m_columns)
        column->m_pLayout = nullptr;
}

void CLayout::ClientAppend(CColumn* pColumn)
{
    if (!pColumn)
        return;
    pColumn->m_pLayout = this;
    m_columns.emplace_back(pColumn);
    Uncompose();
}

void CLayout::RemoveColumnsFrom(int index)
{
    while (static_cast<int>(m_columns.size()) > std::max(index, 0)) {
        m_columns.back()->m_pLayout = nullptr;
        m_columns.pop_back();
    }
    Uncompose();
}

CColumn* CLayout::GetColumn(int i) const
{
    return i >= 0 && i < GetColumnCount() ? m_columns[static_cast<size_t>(i)].Get() : nullptr;
}

void CLayout::SetColumnWrapping(int type)
{
    m_wrapping = type;
    Uncompose();
}

void CLayout::SetIsArtisticHeight(bool on)
{
    m_artisticHeight = on;
    Uncompose();
}

void CLayout::SetArtisticAlignType(int type)
{
    m_artisticAlign = type;
    Uncompose();
}

void CLayout::SetArtisticAlignOveridesPara(bool on)
{
    m_alignOverrides = on;
    Uncompose();
}

void CLayout::SetFieldExpander(CFieldExpander* pExpander)
{
    m_expander = pExpander;
    Uncompose();
}

bool CLayout::IsCurrent() const
{
    return m_pStory && m_composedVersion == m_pStory->GetVersion();
}

bool CLayout::IsOverflowed()
{
    ComposeClient(true);
    return m_overflowed;
}

bool CLayout::FindGlyph(int glyph, int& column, int& line)
{
    ComposeClient(true);
    for (int c = 0; c < GetColumnCount(); ++c) {
        const CColumn& col = *m_columns[static_cast<size_t>(c)];
        for (int l = 0; l < col.GetLineCount(); ++l) {
            const CLine& ln = col.GetLine(l);
            if (glyph >= ln.first && glyph < ln.first + ln.count) {
                column = c;
                line = l;
                return true;
            }
        }
    }
    return false;
}

void CLayout::ComposeClient(bool)
{
    if (IsCurrent())
        return;
    // Lines composed before: what they covered and what the new ones cover
    // is drawn again. A first composition draws nothing: whoever shows the
    // text draws it whole.
    const bool again = std::any_of(m_columns.begin(), m_columns.end(), [](const auto& c) { return c->GetLineCount() > 0; });
    struct Before { Kernel::CPtr<CColumn> column; bool had; CRect box; };
    std::vector<Before> before;
    if (again)
        for (const auto& column : m_columns)
            before.push_back({ column, column->GetLineCount() > 0, column->GetBBox() });
    ComposeLines();
    CRoot* pRoot = again && m_pStory ? m_pStory->GetRoot() : nullptr;
    if (pRoot == nullptr)
        return;
    for (const auto& [column, had, old] : before) {
        const bool has = column->GetLineCount() > 0;
        if (!had && !has)
            continue;
        CRect area = has ? column->GetBBox() : old;
        if (had && has)
            area = CRect(std::min(old.left, area.left), std::min(old.top, area.top), std::max(old.right, area.right),
                         std::max(old.bottom, area.bottom));
        pRoot->GetEventRouter().SendDraw(*column, area);
    }
}

namespace {

// Spreads the slack of a line over its blanks between words (trailing blanks
// keep their width); a line without such a blank stays as it is.
void Justify(const CStory& story, CLine& line, double slack)
{
    int lastUsed = -1;
    for (int k = 0; k < line.count; ++k) {
        const wchar_t ch = story.GetChar(line.first + k);
        if (ch != L' ' && ch != L'\r' && ch != L'\t')
            lastUsed = k;
    }
    int blanks = 0;
    for (int k = 0; k < lastUsed; ++k)
        blanks += story.GetChar(line.first + k) == L' ' ? 1 : 0;
    if (blanks == 0 || slack <= 0)
        return;
    const double extra = slack / blanks;
    double shift = 0;
    for (int k = 0; k < line.count && static_cast<size_t>(k) < line.x.size(); ++k) {
        line.x[static_cast<size_t>(k)] += shift;
        if (k < lastUsed && story.GetChar(line.first + k) == L' ') {
            line.advance[static_cast<size_t>(k)] += extra;
            shift += extra;
        }
    }
    line.width += slack;
}

} // namespace

void CLayout::ComposeLines()
{
    for (auto& column : m_columns)
        column->m_lines.clear();
    m_overflowed = false;
    if (!m_pStory)
        return;
    m_composedVersion = m_pStory->GetVersion();
    if (m_columns.empty())
        return;
    const CStory& story = *m_pStory;

    // The story as one flow; hidden paragraph ends let lines run on.
    std::vector<CItem> items;
    // Sets the field expander replaced, each made once for the runs sharing it.
    std::map<const CGlyphAtts*, Kernel::CPtr<CGlyphAtts>> laidSets;
    bool anyLaid = false;
    const auto laidAtts = [&](const CGlyphAtts* pAtts) -> Kernel::CPtr<CGlyphAtts> {
        if (!m_expander)
            return nullptr;
        auto found = laidSets.find(pAtts);
        if (found == laidSets.end())
            found = laidSets.emplace(pAtts, Kernel::CPtr<CGlyphAtts>(m_expander->LayoutAtts(*pAtts))).first;
        anyLaid = anyLaid || found->second.Get() != nullptr;
        return found->second;
    };
    // The measures of each set met, kept for this composition only: the story
    // and the items hold every set they name until it ends.
    std::unordered_map<const CGlyphAtts*, std::unique_ptr<CSetMeasures>> measures;
    const CGlyphAtts* pLastSet = nullptr;
    CSetMeasures* pLastMeasures = nullptr;
    const auto measuresOf = [&](const CGlyphAtts* pAtts) {
        if (pAtts != pLastSet) {
            std::unique_ptr<CSetMeasures>& slot = measures[pAtts];
            if (!slot)
                slot = std::make_unique<CSetMeasures>(*pAtts);
            pLastSet = pAtts;
            pLastMeasures = slot.get();
        }
        return pLastMeasures;
    };
    size_t glyphs = 0;
    for (int p = 0; p < story.GetParagraphCount(); ++p)
        glyphs += story.GetParagraph(p).text.size() + 1;
    items.reserve(glyphs);
    int glyph = 0;
    for (int p = 0; p < story.GetParagraphCount(); ++p) {
        const CParagraph& para = story.GetParagraph(p);
        for (size_t i = 0; i < para.text.size(); ++i) {
            const wchar_t ch = para.text[i];
            CItem item { glyph++, ch, para.atts[i].Get(), nullptr, 0, false, p, nullptr, laidAtts(para.atts[i].Get()) };
            if (item.laid.Get() != nullptr)
                item.atts = item.laid.Get();
            item.measures = measuresOf(item.atts);
            item.advance = item.measures->Advance(ch);
            items.push_back(std::move(item));
        }
        const bool last = p + 1 == story.GetParagraphCount();
        const bool hidden = !last && m_expander && m_expander->IsHiddenEop(story, p);
        CItem end { glyph++, L'\r', para.atts.back().Get(), nullptr, 0, !hidden, p, nullptr, laidAtts(para.atts.back().Get()) };
        if (end.laid.Get() != nullptr)
            end.atts = end.laid.Get();
        if (m_expander && m_expander->AddsBlankBeforeEop(story, p)) {
            // The blank stands in the end mark's place, a break like any blank.
            CGlyphAttsDelta added;
            added.SetInt(GlyphIntHidden, 1);
            end.addedBlank = added.Apply(*end.atts);
            end.atts = end.addedBlank.Get();
            end.measures = measuresOf(end.atts);
            end.advance = end.measures->Advance(L' ');
        } else {
            end.measures = measuresOf(end.atts);
        }
        items.push_back(std::move(end));
    }

    // Kerning: a glyph set to kern moves its neighbour in the same font by
    // the face's pair.
    for (size_t k = 0; k + 1 < items.size(); ++k) {
        CItem& item = items[k];
        const CItem& next = items[k + 1];
        if (item.eop || next.eop || item.ch == L'\r' || next.ch == L'\r' || item.addedBlank || next.addedBlank ||
            item.atts->GetInt(GlyphIntKerning) == 0 || next.para != item.para ||
            (next.atts != item.atts && !next.atts->IsSameFont(*item.atts)))
            continue;
        const double width = item.atts->GetFloat(GlyphFloatWidth) > 0 ? item.atts->GetFloat(GlyphFloatWidth) : 1.0;
        item.advance += CFontMetrics::GetKerning(*item.atts, item.ch, next.ch) * width;
    }

    size_t columnIndex = 0;
    CColumn* col = m_columns.front();
    double y = col->m_flowBox.top;
    const double infinite = std::numeric_limits<double>::infinity();
    size_t i = 0;
    int guard = 0;
    // Inside wrap shapes the lines fill one lobe top to bottom before the
    // next: the stretch the lobe's last line took, the stretches with room
    // in that line's band, the lobes met beside the line and left for later
    // (the latest last), the lowest place where a lobe ran into one left for
    // later, and the stretches lines took.
    struct Fork
    {
        double y;
        Span span;
    };
    std::optional<Span> lobe;
    std::vector<Span> lastSpans;
    std::vector<Fork> forks;
    double mergeY = -infinite;
    std::vector<Taken> taken;
    double bandHeight = 0;  // a line found taller than its first guess
    auto overlap = [](const Span& a, const Span& b) { return a.first < b.second && b.first < a.second; };
    // The next lobe waiting, or the place below lobes that met; false when
    // none is left.
    auto nextLobe = [&] {
        lobe.reset();
        lastSpans.clear();
        if (!forks.empty()) {
            y = forks.back().y;
            lobe = forks.back().span;
            forks.pop_back();
            return true;
        }
        if (mergeY == -infinite)
            return false;
        y = mergeY;
        mergeY = -infinite;
        return true;
    };
    // No room at this height: step down, and below the shapes go on with a
    // lobe left for later; false when the story overflows.
    auto stepDown = [&](double lineHeight) {
        y += ShapesStep(col->m_wrapShapes, lineHeight);
        if (++guard > 20000 || (y > ShapesBottom(col->m_wrapShapes) && !nextLobe())) {
            m_overflowed = true;
            return false;
        }
        return true;
    };
    while (i < items.size()) {
        const CParaAtts& paraAtts = story.GetParaAtts(items[i].para);
        const CRect& box = col->m_flowBox;
        const bool paraStart = i == 0 || items[i - 1].para != items[i].para;
        double left = static_cast<double>(box.left) + paraAtts.GetInt(ParaIntLeftIndent) +
                      (paraStart ? paraAtts.GetInt(ParaIntFirstIndent) : 0);
        double right = m_wrapping == 0 ? static_cast<double>(box.right) - paraAtts.GetInt(ParaIntRightIndent) : infinite;
        if (m_wrapping == 2)
            right = static_cast<double>(box.left) + col->m_measure;
        const CFontLineMetrics& firstMetrics = items[i].measures->Line();
        const double guessHeight = std::max({ firstMetrics.ascent + firstMetrics.descent, bandHeight, 1.0 });
        const bool inShapes = m_wrapping == 0 && !col->m_wrapShapes.empty();
        std::vector<Span> roomy;  // the stretches with room for the line's first item
        Span chosen;
        if (inShapes) {
            const double bottom = y + guessHeight;
            bool lobeGoesOn = false;
            for (const Span& sp : FreeSpans(BandSpans(col->m_wrapShapes, y, bottom), taken, y, bottom)) {
                lobeGoesOn = lobeGoesOn || (lobe && overlap(sp, *lobe));
                if (sp.second - sp.first >= items[i].advance)
                    roomy.push_back(sp);
            }
            if (lobe && !lobeGoesOn) {
                if (!nextLobe()) {
                    m_overflowed = true;
                    break;
                }
                continue;
            }
            // The lobe goes on below its last line; without one, the leftmost.
            auto goesOn = std::find_if(roomy.begin(), roomy.end(), [&](const Span& sp) { return !lobe || overlap(sp, *lobe); });
            if (goesOn == roomy.end()) {
                if (!stepDown(guessHeight))
                    break;
                continue;
            }
            chosen = *goesOn;
            // Running into a lobe left for later: that one comes first.
            if (lobe && std::any_of(forks.begin(), forks.end(), [&](const Fork& f) { return overlap(f.span, chosen); })) {
                mergeY = std::max(mergeY, y);
                nextLobe();
                continue;
            }
            left = std::max(left, chosen.first);
            right = std::min(right, chosen.second);
        }

        // Fill the line: at least one item, breaking after the last blank.
        size_t j = i;
        double width = 0;
        size_t lastBlank = SIZE_MAX;
        bool hard = false;
        bool splitWord = false;
        const double tabSpacing = paraAtts.GetInt(ParaIntTabSpacing);
        while (j < items.size()) {
            CItem& item = items[j];
            if (item.eop) {
                ++j;
                hard = true;
                break;
            }
            // A tab reaches the next stop from the line's start: an explicit
            // stop, else the next of the even spacing.
            if (item.ch == L'\t') {
                item.tabStop = paraAtts.GetTabStops().FindAfter(width);
                if (item.tabStop)
                    item.advance = TabAdvance(*item.tabStop, width, items, j);
                else if (tabSpacing > 0)
                    item.advance = tabSpacing - std::fmod(width, tabSpacing);
            }
            const bool blank = item.ch == L' ' || item.ch == L'\t' || item.addedBlank;
            if (j > i && width + item.advance > right - left + 1e-6 && !blank) {
                if (lastBlank != SIZE_MAX)
                    j = lastBlank + 1;
                else
                    splitWord = true;
                break;
            }
            width += item.advance;
            if (blank)
                lastBlank = j;
            ++j;
        }
        // Inside a shape a word that does not fit here may fit lower down.
        if (splitWord && inShapes) {
            if (!stepDown(guessHeight))
                break;
            continue;
        }

        CLine line;
        line.para = items[i].para;
        line.first = items[i].glyph;
        line.count = static_cast<int>(j - i);
        line.hardEnd = hard;
        line.left = left;
        line.rightIndent = paraAtts.GetInt(ParaIntRightIndent);
        double asc = 0, desc = 0, pen = 0, used = 0;
        for (size_t k = i; k < j; ++k) {
            const CFontLineMetrics& m = items[k].measures->Line();
            asc = std::max(asc, m.ascent);
            desc = std::max(desc, m.descent);
            line.x.push_back(pen);
            line.advance.push_back(items[k].advance);
            if (anyLaid)
                line.laidAtts.push_back(items[k].laid);
            if (items[k].addedBlank)
                line.addedBlanks.emplace_back(static_cast<int>(k - i), items[k].addedBlank);
            if (items[k].ch == L'\t' && items[k].tabStop)
                line.tabStops.emplace_back(static_cast<int>(k - i), *items[k].tabStop);
            pen += items[k].advance;
            if (items[k].ch != L' ' && items[k].ch != L'\r')
                used = pen;
        }
        line.width = used;
        line.ascent = asc;
        line.descent = desc;
        const int type = paraAtts.GetInt(ParaIntLeadingType);
        double height;
        if (type == 1)
            height = paraAtts.GetInt(ParaIntLeading);
        else if (type == 2)
            height = asc + desc + paraAtts.GetInt(ParaIntLeading);
        else
            height = (asc + desc) * (paraAtts.GetFloat(ParaFloatLeading) > 0 ? paraAtts.GetFloat(ParaFloatLeading) : 1.0);
        height = std::max(height, 1.0);
        // The whole line, top to bottom, lies inside the shape: a line
        // taller than the band looked at looks again with its own height.
        if (inShapes && height > guessHeight + 1e-6) {
            bandHeight = height;
            continue;
        }

        auto nextColumn = [&] {
            if (++columnIndex >= m_columns.size()) {
                m_overflowed = true;
                return false;
            }
            col = m_columns[columnIndex];
            y = col->m_flowBox.top;
            lobe.reset();
            lastSpans.clear();
            forks.clear();
            taken.clear();
            mergeY = -infinite;
            return true;
        };
        // A paragraph that does not start the column has its space above.
        const double above = paraStart && !col->m_lines.empty() && !inShapes
                                 ? std::max(paraAtts.GetInt(ParaIntSpaceAbove), 0)
                                 : 0.0;
        if (m_wrapping == 0 && !col->m_lines.empty() && y + above + height > box.bottom) {
            if (!nextColumn())
                break;
            continue;
        }
        y += above;
        line.top = y;
        line.bottom = y + height;
        line.baseline = line.bottom - desc;
        if (inShapes) {
            taken.push_back({ line.top, line.bottom, left, right });
            // Lobes beside this one that part from it here, or that start
            // here, wait their turn, the leftmost first.
            for (auto it = roomy.rbegin(); it != roomy.rend(); ++it) {
                const Span& sp = *it;
                if (sp == chosen || overlap(sp, chosen))
                    continue;
                const bool parts = lobe && overlap(sp, *lobe);
                const bool starts = std::none_of(lastSpans.begin(), lastSpans.end(), [&](const Span& l) { return overlap(l, sp); });
                const bool waiting = std::any_of(forks.begin(), forks.end(), [&](const Fork& f) { return overlap(f.span, sp); });
                if ((parts || starts) && !waiting)
                    forks.push_back({ line.top, sp });
            }
            lobe = chosen;
            lastSpans = roomy;
        }
        bandHeight = 0;
        y = line.bottom;
        if (line.hardEnd && !inShapes)
            y += std::max(paraAtts.GetInt(ParaIntSpaceBelow), 0);
        col->m_lines.push_back(std::move(line));
        i = j;
        if (col->m_singleLine && i < items.size() && !nextColumn())
            break;
    }

    // Alignment, the measure of artistic text and vertical placement.
    for (auto& column : m_columns) {
        CColumn& c = *column;
        if (m_wrapping == 1) {
            c.m_measure = std::max(1, ClampCoord(std::ceil(c.GetTextWidthUsed())));
            c.m_flowBox.right = ClampCoord(static_cast<double>(c.m_flowBox.left) + c.m_measure);
        }
        if (m_artisticHeight && !c.m_lines.empty())
            c.m_flowBox.bottom = ClampCoord(c.m_flowBox.top + std::ceil(c.GetTextHeightUsed()));
        for (CLine& line : c.m_lines) {
            double avail;
            if (m_wrapping == 1)
                avail = c.m_measure - (line.left - c.m_flowBox.left);
            else if (m_wrapping == 2)
                avail = c.m_measure - (line.left - c.m_flowBox.left);
            else
                avail = c.m_flowBox.right - line.rightIndent - line.left;
            const int align = m_alignOverrides ? m_artisticAlign : story.GetParaAtts(line.para).GetInt(ParaIntAlign);
            const double slack = std::max(avail - line.width, 0.0);
            line.startX = line.left + (align == 1 ? slack / 2 : align == 2 ? slack : 0);
            if (align == ParaAlignForceJustify || (align == ParaAlignJustify && !line.hardEnd))
                Justify(story, line, slack);
        }
        // Lines inside wrap shapes stay where the outline put them.
        if (m_wrapping == 0 && c.m_pFrame && !c.m_lines.empty() && c.m_wrapShapes.empty()) {
            const int v = c.m_pFrame->GetVAlign(&c);
            const double slack = c.m_flowBox.Height() - c.GetTextHeightUsed();
            const double dy = slack <= 0 ? 0 : v == 1 ? slack / 2 : v == 2 ? slack : 0;
            for (CLine& line : c.m_lines) {
                line.top += dy;
                line.bottom += dy;
                line.baseline += dy;
            }
        }
    }
}

void CLayout::Serialize(CArchive& ar)
{
    // Justified alignments came with schema 11: a layout without one keeps the
    // first form, in which an alignment past right was laid out left.
    int schema = m_artisticAlign == ParaAlignJustify || m_artisticAlign == ParaAlignForceJustify ? 11 : 10;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && (schema < 10 || schema > 11))
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    QCFF::Serialize(ar, m_wrapping);
    QCFF::Serialize(ar, m_artisticHeight);
    QCFF::Serialize(ar, m_artisticAlign);
    if (ar.IsLoading() && schema == 10 && (m_artisticAlign < 0 || m_artisticAlign > 2))
        m_artisticAlign = 0;
    QCFF::Serialize(ar, m_alignOverrides);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_columns.size());
        for (auto& column : m_columns)
            column->Serialize(ar);
        return;
    }
    DWORD columns = 0;
    ar >> columns;
    if (columns > kMaxColumns || columns > ar.GetAvailableBound() / 16)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    RemoveColumnsFrom(0);
    for (DWORD i = 0; i < columns; ++i) {
        Kernel::CPtr<CColumn> column(new CColumn);
        column->Serialize(ar);
        ClientAppend(column);
    }
    Uncompose();
}

} // namespace Story
