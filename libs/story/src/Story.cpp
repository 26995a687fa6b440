/*
 * Stores a text as paragraphs, each with its characters, one paragraph attribute set, and one
 * glyph attribute set per character plus one for its end mark. Callers use a flat glyph index in
 * which a paragraph end counts as one glyph; GetLogPos turns it into paragraph and offset, and
 * reading and editing go on from there. Attribute sets are shared by pointer, so an edit puts
 * another set in place and leaves the old one as it was. Text and attribute edits end in Changed,
 * which raises the version and uncomposes the attached layouts.
 */
#include "Story/Story.h"

#include "Story/Column.h"
#include "Story/FieldExpander.h"
#include "Story/Layout.h"
#include "Story/Root.h"

#include <Common/FF.h>

#include <algorithm>
#include <cwctype>
#include <map>

namespace Story {

IMPLEMENT_SERIAL(CStory, CObject, 10)

namespace {

constexpr int kStorySchema = 10;
constexpr DWORD kMaxLayouts = 64;

// Insert splits paragraphs at these and Serialize refuses them inside one, so both must keep to
// the same test.
bool IsLineEnd(wchar_t c)
{
    return c == L'\r' || c == L'\n';
}

// Reads a count and refuses one that could not fit in the bytes left, each
// item taking at least minBytes.
DWORD ReadBoundedCount(CArchive& ar, ULONGLONG minBytes, DWORD limit = 0xFFFFFFFFu)
{
    DWORD count = 0;
    ar >> count;
    const ULONGLONG bound = ar.GetAvailableBound();
    // With 1000 bytes left and minBytes 100, a count of 11 is refused before a caller reserves
    // memory for it.
    if (count > limit || (minBytes > 0 && ULONGLONG(count) > bound / minBytes))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    return count;
}

// The sets every new story starts with, one pair for all: a set never
// changes once a story holds it (a change makes a new set), and a drawing
// may hold a great many short texts. Held for the program's life.
CGlyphAtts* NewStoryGlyphAtts()
{
    static CGlyphAtts* const pAtts = [] {
        auto* p = new CGlyphAtts;
        p->AddRef();
        return p;
    }();
    return pAtts;
}

CParaAtts* NewStoryParaAtts()
{
    static CParaAtts* const pAtts = [] {
        auto* p = new CParaAtts;
        p->AddRef();
        return p;
    }();
    return pAtts;
}

} // namespace

// An empty story still has one paragraph, whose atts hold one set, the end mark's. The other
// methods count on both rules: m_paras has at least one paragraph, and atts is one longer than the
// text.
CStory::CStory() : m_defaultAtts(NewStoryGlyphAtts())
{
    CParagraph p;
    p.atts.emplace_back(m_defaultAtts);
    p.para = NewStoryParaAtts();
    m_paras.push_back(std::move(p));
}

// Layouts may be held elsewhere and outlive the story, so their back pointers are cleared.
CStory::~CStory()
{
    RemoveFromRoot();
    for (auto& layout : m_layouts)
        layout->m_pStory = nullptr;
}

// Takes over text and attributes only. The target keeps its own layouts and root, and its version
// moves on instead of being copied.
CStory& CStory::operator=(const CStory& other)
{
    if (this == &other)
        return *this;
    m_paras = other.m_paras;
    m_defaultAtts = other.m_defaultAtts;
    Changed();
    return *this;
}

// Assignment leaves layouts out, so they are rebuilt here field by field: a new setting of CLayout
// or CColumn must be added here or clones lose it. The field expander is cloned too, so the two
// stories do not share one.
CStory* CStory::Clone() const
{
    auto* p = new CStory;
    *p = *this;
    for (const auto& layout : m_layouts) {
        auto* copy = new CLayout;
        copy->m_wrapping = layout->m_wrapping;
        copy->m_artisticHeight = layout->m_artisticHeight;
        copy->m_artisticAlign = layout->m_artisticAlign;
        copy->m_alignOverrides = layout->m_alignOverrides;
        if (layout->m_expander)
            copy->m_expander = layout->m_expander->Clone();
        for (const auto& column : layout->m_columns) {
            auto* c = new CColumn;
            c->m_flowBox = column->m_flowBox;
            c->m_measure = column->m_measure;
            c->m_singleLine = column->m_singleLine;
            c->m_wrapShapes = column->m_wrapShapes;
            copy->ClientAppend(c);
        }
        p->Append(copy);
    }
    return p;
}

// The new text takes the attributes of the old first glyph and first paragraph. Both are held in
// counted pointers first, because clearing m_paras may drop their last other reference.
void CStory::SetText(const CString& text)
{
    const Kernel::CPtr<CGlyphAtts> atts(const_cast<CGlyphAtts*>(&GetGlyphAtts(0)));
    const Kernel::CPtr<CParaAtts> para(m_paras.front().para);
    m_paras.clear();
    CParagraph p;
    p.para = para;
    p.atts.push_back(atts);  // the end mark
    m_paras.push_back(p);
    Insert(0, text, *atts);
}

CString CStory::GetText() const
{
    return GetText(0, GetClientGlyphCount());
}

// Each paragraph end is one glyph but two characters in the result: paragraphs "ab" and "c" hold 4
// glyphs and give 5 characters. GetChar answers 0 beyond the text, so a last that is too large
// merely ends the loop.
CString CStory::GetText(int first, int last) const
{
    CString s;
    for (int g = std::max(first, 0); g < last; ++g) {
        const wchar_t c = GetChar(g);
        if (c == 0)
            break;
        if (c == L'\r')
            s += L"\r\n";
        else
            s += c;
    }
    return s;
}

int CStory::GetClientGlyphCount() const
{
    int n = static_cast<int>(m_paras.size()) - 1;
    for (const auto& p : m_paras)
        n += static_cast<int>(p.text.size());
    return n;
}

// Walks the paragraphs, taking off each one's length plus its end mark. With "ab" and "c", glyph 2
// is the first end mark (0, 2), glyph 3 is (1, 0), and 9 is held to the last end mark (1, 1).
// Negative input counts as 0, so callers can index with the result unchecked.
CLogPos CStory::GetLogPos(int glyph) const
{
    CLogPos pos;
    int g = std::max(glyph, 0);
    for (size_t i = 0; i < m_paras.size(); ++i) {
        const int len = static_cast<int>(m_paras[i].text.size());
        if (g <= len || i + 1 == m_paras.size()) {
            pos.para = static_cast<int>(i);
            pos.offset = std::min(g, len);
            return pos;
        }
        g -= len + 1;
    }
    return pos;
}

// The reverse of GetLogPos: (1, 0) in "ab" and "c" gives 3. The offset is added without a check
// against the paragraph's length.
int CStory::GetGlyphIndex(const CLogPos& pos) const
{
    int g = 0;
    for (int i = 0; i < pos.para && i < GetParagraphCount(); ++i)
        g += static_cast<int>(m_paras[static_cast<size_t>(i)].text.size()) + 1;
    return g + pos.offset;
}

wchar_t CStory::GetChar(int glyph) const
{
    if (glyph < 0 || glyph >= GetClientGlyphCount())
        return 0;
    const CLogPos pos = GetLogPos(glyph);
    const CParagraph& p = m_paras[static_cast<size_t>(pos.para)];
    return pos.offset < static_cast<int>(p.text.size()) ? p.text[static_cast<size_t>(pos.offset)] : L'\r';
}

bool CStory::IsWordPart(int glyph) const
{
    const wchar_t c = GetChar(glyph);
    return c != 0 && c != L'\r' && std::iswalnum(static_cast<wint_t>(c));
}

const CGlyphAtts& CStory::GetGlyphAtts(int glyph) const
{
    const CLogPos pos = GetLogPos(glyph);
    const CParagraph& p = m_paras[static_cast<size_t>(pos.para)];
    return *p.atts[static_cast<size_t>(pos.offset)];
}

void CStory::SetGlyphAtts(int glyph, CGlyphAtts* pAtts)
{
    // An index equal to the glyph count is allowed: it is the last end mark, which carries a set
    // too.
    if (!pAtts || glyph < 0 || glyph > GetClientGlyphCount())
        return;
    const CLogPos pos = GetLogPos(glyph);
    m_paras[static_cast<size_t>(pos.para)].atts[static_cast<size_t>(pos.offset)] = pAtts;
    Changed();
}

void CStory::SetParaAtts(int para, CParaAtts* pAtts)
{
    if (!pAtts || para < 0 || para >= GetParagraphCount())
        return;
    m_paras[static_cast<size_t>(para)].para = pAtts;
    Changed();
}

void CStory::SetDefaultGlyphAtts(CGlyphAtts* pAtts)
{
    if (!pAtts)
        return;
    const bool wasEmpty = IsClientEmpty();
    m_defaultAtts = pAtts;
    // SetText takes its attributes from glyph 0, which in an empty story is the end mark, so the
    // new default must reach it too.
    if (wasEmpty)
        m_paras.front().atts.front() = pAtts;
    Changed();
}

// Remembers the result for each old set, so ten glyphs on one set call delta.Apply once. The last
// end mark lies outside the clamped range and keeps its set.
void CStory::ApplyGlyphDelta(int first, int last, const CGlyphAttsDelta& delta)
{
    first = std::max(first, 0);
    last = std::min(last, GetClientGlyphCount());
    // Runs of one shared set stay shared.
    std::map<const CGlyphAtts*, Kernel::CPtr<CGlyphAtts>> made;
    for (int g = first; g < last; ++g) {
        const CLogPos pos = GetLogPos(g);
        auto& slot = m_paras[static_cast<size_t>(pos.para)].atts[static_cast<size_t>(pos.offset)];
        auto it = made.find(slot.Get());
        if (it == made.end())
            it = made.emplace(slot.Get(), Kernel::CPtr<CGlyphAtts>(delta.Apply(*slot))).first;
        slot = it->second;
    }
    Changed();
}

// lastPara is included, unlike the end of a glyph range.
void CStory::ApplyParaDelta(int firstPara, int lastPara, const CParaAttsDelta& delta)
{
    for (int i = std::max(firstPara, 0); i <= lastPara && i < GetParagraphCount(); ++i)
        m_paras[static_cast<size_t>(i)].para = delta.Apply(*m_paras[static_cast<size_t>(i)].para);
    Changed();
}

// A line end splits the paragraph: the first half gets a new end mark with the given set, while
// the tail keeps the old end mark and the same paragraph attributes. Putting "a\r\nb" between x
// and y gives "xa" and "by"; the \r is skipped because the \n after it does the split, while a
// lone \r splits by itself.
void CStory::Insert(int glyph, const CString& text, const CGlyphAtts& atts)
{
    const Kernel::CPtr<CGlyphAtts> shared(const_cast<CGlyphAtts*>(&atts));
    CLogPos pos = GetLogPos(glyph);
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' && i + 1 < text.GetLength() && text[i + 1] == L'\n')
            continue;
        // Looked up anew for each character, since inserting a paragraph can move the vector's
        // elements.
        CParagraph& p = m_paras[static_cast<size_t>(pos.para)];
        if (IsLineEnd(c)) {
            CParagraph tail;
            tail.text = p.text.substr(static_cast<size_t>(pos.offset));
            tail.atts.assign(p.atts.begin() + pos.offset, p.atts.end());
            tail.para = p.para;
            p.text.erase(static_cast<size_t>(pos.offset));
            p.atts.erase(p.atts.begin() + pos.offset, p.atts.end());
            p.atts.push_back(shared);
            m_paras.insert(m_paras.begin() + pos.para + 1, std::move(tail));
            ++pos.para;
            pos.offset = 0;
            continue;
        }
        p.text.insert(p.text.begin() + pos.offset, c);
        p.atts.insert(p.atts.begin() + pos.offset, shared);
        ++pos.offset;
    }
    Changed();
}

// Removes one glyph at a time, always at first, as the rest moves up. In "ab" and "cd", Delete(1,
// 4) takes b, the end mark and c, leaving "ad" with the first paragraph's attributes. The clamp
// keeps the last end mark out of reach, so an end mark met here has a paragraph after it.
void CStory::Delete(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, GetClientGlyphCount());
    for (int n = last - first; n > 0; --n) {
        const CLogPos pos = GetLogPos(first);
        CParagraph& p = m_paras[static_cast<size_t>(pos.para)];
        if (pos.offset < static_cast<int>(p.text.size())) {
            p.text.erase(static_cast<size_t>(pos.offset), 1);
            p.atts.erase(p.atts.begin() + pos.offset);
        } else {
            // An end mark: the next paragraph joins this one and its end mark stays.
            CParagraph& next = m_paras[static_cast<size_t>(pos.para) + 1];
            p.text += next.text;
            p.atts.pop_back();
            p.atts.insert(p.atts.end(), next.atts.begin(), next.atts.end());
            m_paras.erase(m_paras.begin() + pos.para + 1);
        }
    }
    Changed();
}

void CStory::Append(CLayout* pLayout)
{
    if (!pLayout)
        return;
    pLayout->m_pStory = this;
    pLayout->Uncompose();
    m_layouts.emplace_back(pLayout);
}

// Null removes every layout. The back pointer is cleared before erase, which may free the layout.
void CStory::RemoveLayout(CLayout* pLayout)
{
    for (auto it = m_layouts.begin(); it != m_layouts.end();) {
        if (pLayout == nullptr || it->Get() == pLayout) {
            (*it)->m_pStory = nullptr;
            it = m_layouts.erase(it);
        } else {
            ++it;
        }
    }
}

CLayout* CStory::GetLayout(int i) const
{
    return i >= 0 && i < GetLayoutCount() ? m_layouts[static_cast<size_t>(i)].Get() : nullptr;
}

void CStory::RemoveFromRoot()
{
    if (m_pRoot)
        m_pRoot->Remove(this);
}

void CStory::Uncompose(bool)
{
    for (auto& layout : m_layouts)
        layout->Uncompose();
}

void CStory::Changed()
{
    ++m_version;
    Uncompose();
}

// After the schema come the glyph set table, the paragraph set table, the index of the default
// set, the paragraphs with their runs, and the layouts. Reading must follow the same order as
// writing.
void CStory::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kStorySchema, kStorySchema);
    if (ar.IsStoring()) {
        // Shared attribute sets are written once, in a table.
        std::vector<const CGlyphAtts*> glyphTable;
        std::map<const CGlyphAtts*, DWORD> glyphIndex;
        std::vector<const CParaAtts*> paraTable;
        std::map<const CParaAtts*, DWORD> paraIndex;
        auto glyphId = [&](const CGlyphAtts* p) {
            auto [it, added] = glyphIndex.emplace(p, static_cast<DWORD>(glyphTable.size()));
            if (added)
                glyphTable.push_back(p);
            return it->second;
        };
        auto paraId = [&](const CParaAtts* p) {
            auto [it, added] = paraIndex.emplace(p, static_cast<DWORD>(paraTable.size()));
            if (added)
                paraTable.push_back(p);
            return it->second;
        };
        // Every set in use is entered before the tables are written; the lookups with [] below
        // would quietly give 0 for one left out. The default goes in first and so gets id 0.
        glyphId(m_defaultAtts);
        for (const auto& p : m_paras) {
            paraId(p.para);
            for (const auto& a : p.atts)
                glyphId(a);
        }
        ar << static_cast<DWORD>(glyphTable.size());
        for (const CGlyphAtts* p : glyphTable)
            const_cast<CGlyphAtts*>(p)->Serialize(ar);
        ar << static_cast<DWORD>(paraTable.size());
        for (const CParaAtts* p : paraTable)
            const_cast<CParaAtts*>(p)->Serialize(ar);
        ar << glyphIndex[m_defaultAtts.Get()];
        ar << static_cast<DWORD>(m_paras.size());
        for (const auto& p : m_paras) {
            CString text(p.text.c_str(), static_cast<int>(p.text.size()));
            ar << text;
            ar << paraIndex[p.para.Get()];
            // Neighbouring glyphs on one set become a (length, id) run, the end mark included:
            // "abc" on sets 0, 0, 1 with its end mark on 1 gives (2, 0) and (2, 1).
            std::vector<std::pair<DWORD, DWORD>> runs;
            for (const auto& a : p.atts) {
                const DWORD id = glyphIndex[a.Get()];
                if (!runs.empty() && runs.back().second == id)
                    ++runs.back().first;
                else
                    runs.emplace_back(1, id);
            }
            ar << static_cast<DWORD>(runs.size());
            for (const auto& [length, id] : runs)
                ar << length << id;
        }
        ar << static_cast<DWORD>(m_layouts.size());
        for (const auto& layout : m_layouts)
            layout->Serialize(ar);
        return;
    }

    // An attribute set takes well over 100 bytes; a run, a paragraph and a layout at least 8.
    const DWORD glyphCount = ReadBoundedCount(ar, 100);
    if (glyphCount == 0)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<Kernel::CPtr<CGlyphAtts>> glyphTable;
    glyphTable.reserve(glyphCount);
    for (DWORD i = 0; i < glyphCount; ++i) {
        Kernel::CPtr<CGlyphAtts> p(new CGlyphAtts);
        p->Serialize(ar);
        glyphTable.push_back(p);
    }
    const DWORD paraCount = ReadBoundedCount(ar, 40);
    if (paraCount == 0)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<Kernel::CPtr<CParaAtts>> paraTable;
    paraTable.reserve(paraCount);
    for (DWORD i = 0; i < paraCount; ++i) {
        Kernel::CPtr<CParaAtts> p(new CParaAtts);
        p->Serialize(ar);
        paraTable.push_back(p);
    }
    auto glyphAt = [&](DWORD id) {
        if (id >= glyphTable.size())
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        return glyphTable[id];
    };
    DWORD defaultId = 0;
    ar >> defaultId;
    Kernel::CPtr<CGlyphAtts> defaults = glyphAt(defaultId);
    const DWORD paragraphs = ReadBoundedCount(ar, 8);
    // A story has at least one paragraph, which front() and GetLogPos rely on.
    if (paragraphs == 0)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<CParagraph> paras;
    paras.reserve(paragraphs);
    for (DWORD i = 0; i < paragraphs; ++i) {
        CParagraph p;
        CString text;
        ar >> text;
        p.text.assign(text.GetString(), static_cast<size_t>(text.GetLength()));
        // Line ends split paragraphs and a null ends the text: neither can stand
        // inside a paragraph, so data holding one is damaged.
        if (std::any_of(p.text.begin(), p.text.end(), [](wchar_t c) { return c == 0 || IsLineEnd(c); }))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        DWORD paraId = 0;
        ar >> paraId;
        if (paraId >= paraTable.size())
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        p.para = paraTable[paraId];
        // A run covers at least one glyph, so there cannot be more runs than characters plus the
        // end mark.
        const DWORD runs = ReadBoundedCount(ar, 8, static_cast<DWORD>(p.text.size()) + 1);
        const size_t glyphs = p.text.size() + 1;
        p.atts.reserve(glyphs);
        for (DWORD r = 0; r < runs; ++r) {
            DWORD length = 0, id = 0;
            ar >> length >> id;
            // The runs must fill the glyphs exactly. For "abc" there are 4: after (2, 0), a length
            // of 3 is refused as only 2 are left. The size of atts stays within glyphs, so the
            // subtraction cannot wrap.
            if (length == 0 || length > glyphs - p.atts.size())
                AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
            p.atts.insert(p.atts.end(), length, glyphAt(id));
        }
        if (p.atts.size() != glyphs)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        paras.push_back(std::move(p));
    }
    const DWORD layouts = ReadBoundedCount(ar, 8, kMaxLayouts);
    std::vector<Kernel::CPtr<CLayout>> read;
    for (DWORD i = 0; i < layouts; ++i) {
        Kernel::CPtr<CLayout> layout(new CLayout);
        layout->Serialize(ar);
        read.push_back(layout);
    }
    // Everything has been read into locals by now, so a throw above leaves the story's text and
    // layouts as they were.
    m_paras = std::move(paras);
    m_defaultAtts = defaults;
    for (auto& layout : m_layouts)
        layout->m_pStory = nullptr;
    m_layouts.clear();
    for (auto& layout : read)
        Append(layout);
    Changed();
}

} // namespace Story
