/*
 * Owns the list of line styles, supplies the built-in set and moves the list to and from an
 * archive. The single instance is loaded on first use, and styles are then addressed by their
 * position. Removing, resetting or loading deletes style objects, so pointers from a lookup are
 * good only until then.
 */
#include "model/tables/gallery/AppLineStyleTable.h"

#include <Common/FF.h>
#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <algorithm>

IMPLEMENT_SERIAL(CAppLineStyleTable, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

// More would be a damaged value, not a table someone made.
constexpr DWORD_PTR kMostStyles = 4096;

// The dash patterns, dash and gap lengths in document units; the first is a
// plain line. Each record: the count, then up to nine lengths; a negative
// count ends the list.
constexpr int kPatterns[][10] = {
    { 0 },
    { 2, 120, 120 },
    { 4, 120, 120, 240, 120 },
    { 4, 240, 240, 480, 240 },
    { 6, 120, 120, 120, 120, 480, 120 },
    { 2, 240, 240 },
    { -1 },
};

// A style of a pattern, 200 units wide, with its line ends.
QuarnGDI::CLineStyle* PatternStyle(const int* pattern, int startEnd, int finishEnd)
{
    QuarnGDI::CLineStyle* style;
    if (pattern[0] == 0) {
        style = new QuarnGDI::CLineStyleSolid(200);
    } else {
        auto* dashed = new QuarnGDI::CLineStyleDashed(200);
        // The leading count is passed separately, so the lengths start one place on: { 2, 240, 240
        // } hands over two lengths of 240.
        dashed->SetSegmentSpacing(pattern + 1, pattern[0]);
        style = dashed;
    }
    style->SetStartLineEnd(startEnd);
    style->SetFinishLineEnd(finishEnd);
    return style;
}

} // namespace

CAppLineStyleTable& CAppLineStyleTable::Instance()
{
    static CAppLineStyleTable table;
    // Initialising this static runs the load once, on the first call, after the table itself has
    // been constructed.
    static const bool loaded = [] {
        table.Load();
        return true;
    }();
    (void)loaded;
    return table;
}

QuarnGDI::CLineStyle* CAppLineStyleTable::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_styles[static_cast<size_t>(index)].get() : nullptr;
}

int CAppLineStyleTable::Add(QuarnGDI::CLineStyle* style)
{
    if (!style)
        return -1;
    m_styles.emplace_back(style);
    return GetCount() - 1;
}

// Styles after the removed one move down an index.
void CAppLineStyleTable::RemoveAt(int n)
{
    if (n >= 0 && n < GetCount())
        m_styles.erase(m_styles.begin() + n);
}

int CAppLineStyleTable::FindMatching(const QuarnGDI::CLineStyle* style, DWORD mask) const
{
    if (!style)
        return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (style->IsEqualMasked(*m_styles[static_cast<size_t>(i)], mask))
            return i;
    return -1;
}

// The order fixes each style's index. One empty line, six patterns, four preset solids and one
// calligraphic line make 12; six patterns times three times twelve end pairs add 216, giving 228.
void CAppLineStyleTable::SetDefaults()
{
    m_styles.clear();
    auto add = [this](QuarnGDI::CLineStyle* style) {
        style->SetIsInternalEnds(true);
        m_styles.emplace_back(style);
    };
    add(new QuarnGDI::CLineStyleNone);
    // The -1 record only marks the end of the list and must not become a style; the 0 record gives
    // the solid line.
    for (const auto& pattern : kPatterns)
        if (pattern[0] >= 0)
            add(PatternStyle(pattern, 0, 0));
    for (int id = 1; id <= 4; ++id) {
        auto* solid = new QuarnGDI::CLineStyleSolid(500);
        solid->SetStyleId(id);
        add(solid);
    }
    add(new QuarnGDI::CLineStyleCalligraphic(350.0));
    constexpr int kEnds[] = { 0, 21, 20, 19, 25, 24 };
    for (const auto& pattern : kPatterns) {
        if (pattern[0] < 0)
            break;
        // Each pass puts end b at the start with six finishes, then at the finish with six starts.
        // For the first pattern, index 12 has ends 1 and 0, and index 18 has 0 and 1.
        for (int b = 1; b <= 3; ++b) {
            for (int c : kEnds)
                add(PatternStyle(pattern, b, c));
            for (int d : kEnds)
                add(PatternStyle(pattern, d, b));
        }
    }
}

void CAppLineStyleTable::Serialize(CArchive& ar)
{
    // Schema 0; earlier copies of this program wrote 1, with the count in the
    // archive's own count form.
    int schema = 0;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && (schema < 0 || schema > 1))
        AfxThrowArchiveException(CArchiveException::badSchema);
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(m_styles.size());
        for (const auto& style : m_styles)
            ar.WriteObject(style.get());
        return;
    }
    LONG count = 0;
    // Capping at 4097 keeps an oversized count recognisable after narrowing to LONG. On a 64-bit
    // build 4294967297 would otherwise become 1 and pass the check below.
    if (schema == 1)
        count = static_cast<LONG>(std::min<DWORD_PTR>(ar.ReadCount(), kMostStyles + 1));
    else
        ar >> count;
    if (count < 0 || static_cast<DWORD_PTR>(count) > kMostStyles)
        AfxThrowArchiveException(CArchiveException::badIndex);
    std::vector<std::unique_ptr<QuarnGDI::CLineStyle>> styles;
    for (LONG i = 0; i < count; ++i) {
        using QuarnGDI::CLineStyle;
        // Asking for the line style class makes MFC refuse objects of unrelated classes, which the
        // static cast below relies on. A stored null comes back as null and is refused separately.
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CLineStyle));
        if (!object)
            AfxThrowArchiveException(CArchiveException::badClass);
        styles.emplace_back(static_cast<QuarnGDI::CLineStyle*>(object));
    }
    // The old styles leave with the local list, and only after every new one was read.
    m_styles.swap(styles);
}
