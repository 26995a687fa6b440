/*
 * Answers questions about the presets of a collection: their names, their number, and the way from
 * index or name to preset and back. Each query resets its state, sets the category filter and
 * traverses the collection; the VisitMediaTemplate overrides gather the answer and stop the
 * traversal once it is found. Presets outside the category are neither counted nor compared, so an
 * index has meaning only together with the category it was obtained with. Returned presets are
 * pointers into the collection, not copies.
 */
#include "export/templates/MediaTemplateQueries.h"

#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplates.h"

namespace QuarnAV {

// An empty or null wanted category lets every preset through. Otherwise it must equal one whole
// word of the list, regardless of case; it is not split itself, so "MPEG2;DVD" as the wanted
// category matches nothing. Spaces around words are not trimmed.
bool CMediaTemplateVisitorTemplateByCategory::CategoryMatch(LPCWSTR wanted, LPCWSTR category)
{
    if (!wanted || !*wanted)
        return true;
    const CString words(category ? category : L"");
    int start = 0;
    // With "MPEG2;DVD" the first word ends at 5 and the next starts at 6; no further semicolon is
    // found, so the end becomes 9 and start moves to 10, which ends the loop.
    while (start <= words.GetLength()) {
        int end = words.Find(L';', start);
        if (end < 0)
            end = words.GetLength();
        const CString word = words.Mid(start, end - start);
        if (!word.IsEmpty() && word.CompareNoCase(wanted) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A null preset never matches, so the visits can use the preset freely after this test.
bool CMediaTemplateVisitorTemplateByCategory::Matches(const CMediaTemplate* preset) const
{
    return preset && CategoryMatch(m_category, preset->GetCategory());
}

Visit_Result CMediaTemplateVisitorTemplateByCategory::VisitMediaTemplate(const CMediaTemplate* preset)
{
    return Matches(preset) ? Visit_Continue : Visit_SkipChildren;
}

Visit_Result CMediaTemplateVisitorTemplateByCategory::VisitMediaTemplate(CMediaTemplate* preset)
{
    return Matches(preset) ? Visit_Continue : Visit_SkipChildren;
}

// Earlier contents of the list are dropped. Names come in visiting order, and equal names are all
// kept.
void CMediaTemplateVisitorTemplateNames::GetTemplateList(const CMediaTemplates* collection, CStringList& list,
                                                         LPCWSTR category)
{
    list.RemoveAll();
    SetCategory(category);
    m_list = &list;
    Traverse(collection, 1);
    // The list belongs to the caller, so the pointer is not kept past the traversal; a matching
    // visit without a list stops at once.
    m_list = nullptr;
}

Visit_Result CMediaTemplateVisitorTemplateNames::VisitMediaTemplate(const CMediaTemplate* preset)
{
    if (!Matches(preset))
        return Visit_SkipChildren;
    if (!m_list)
        return Visit_Stop;
    m_list->AddTail(preset->GetName());
    return Visit_Continue;
}

// Resetting the count lets one query object be used repeatedly.
int CMediaTemplateVisitorGetTemplateCount::GetCount(const CMediaTemplates* collection, LPCWSTR category)
{
    m_count = 0;
    SetCategory(category);
    Traverse(collection, -1);
    return m_count;
}

int CMediaTemplateVisitorGetTemplateCount::StaticGetCount(const CMediaTemplates* collection, LPCWSTR category)
{
    CMediaTemplateVisitorGetTemplateCount query;
    return query.GetCount(collection, category);
}

Visit_Result CMediaTemplateVisitorGetTemplateCount::VisitMediaTemplate(const CMediaTemplate* preset)
{
    if (!Matches(preset))
        return Visit_SkipChildren;
    ++m_count;
    return Visit_Continue;
}

// The index is zero-based among matching presets. One at or beyond their number gives null, and a
// negative one gives null without a traversal.
CMediaTemplate* CMediaTemplateVisitorGetTemplateFromIndex::GetTemplate(CMediaTemplates* collection, int index,
                                                                       LPCWSTR category)
{
    m_wanted = index;
    m_index = 0;
    m_result = nullptr;
    SetCategory(category);
    if (index >= 0)
        Traverse(collection, -1);
    return m_result;
}

// The const traversal leads to the const visit, which fills m_constResult; the writable overload
// has m_result. Each function must reset and return the member its own visit sets.
const CMediaTemplate* CMediaTemplateVisitorGetTemplateFromIndex::GetTemplate(const CMediaTemplates* collection,
                                                                             int index, LPCWSTR category)
{
    m_wanted = index;
    m_index = 0;
    m_constResult = nullptr;
    SetCategory(category);
    if (index >= 0)
        Traverse(collection, -1);
    return m_constResult;
}

CMediaTemplate* CMediaTemplateVisitorGetTemplateFromIndex::StaticGetTemplate(CMediaTemplates* collection, int index,
                                                                             LPCWSTR category)
{
    // The temporary query can go out of scope because the result belongs to the collection.
    CMediaTemplateVisitorGetTemplateFromIndex query;
    return query.GetTemplate(collection, index, category);
}

const CMediaTemplate* CMediaTemplateVisitorGetTemplateFromIndex::StaticGetTemplate(const CMediaTemplates* collection,
                                                                                   int index, LPCWSTR category)
{
    CMediaTemplateVisitorGetTemplateFromIndex query;
    return query.GetTemplate(collection, index, category);
}

Visit_Result CMediaTemplateVisitorGetTemplateFromIndex::VisitMediaTemplate(const CMediaTemplate* preset)
{
    if (!Matches(preset))
        return Visit_SkipChildren;
    // The comparison comes before the increment, so m_index is the number of matches already
    // passed. For categories MPEG1, "MPEG2;DVD" and MPEG2, filter MPEG2 and index 1, the first is
    // skipped uncounted, the second raises m_index to 1 and the third is returned.
    if (m_index == m_wanted) {
        m_constResult = preset;
        return Visit_Stop;
    }
    ++m_index;
    return Visit_Continue;
}

Visit_Result CMediaTemplateVisitorGetTemplateFromIndex::VisitMediaTemplate(CMediaTemplate* preset)
{
    if (!Matches(preset))
        return Visit_SkipChildren;
    if (m_index == m_wanted) {
        m_result = preset;
        return Visit_Stop;
    }
    ++m_index;
    return Visit_Continue;
}

// The reverse of the lookup by index: with the same category, the number returned leads back to
// the same preset. A null preset, one outside the category or one not in the collection gives -1.
int CMediaTemplateVisitorGetIndexFromTemplate::GetTemplate(const CMediaTemplates* collection,
                                                           const CMediaTemplate* preset, LPCWSTR category)
{
    m_result = -1;
    m_index = 0;
    m_wanted = preset;
    SetCategory(category);
    Traverse(collection, -1);
    return m_result;
}

int CMediaTemplateVisitorGetIndexFromTemplate::StaticGetTemplate(const CMediaTemplates* collection,
                                                                 const CMediaTemplate* preset, LPCWSTR category)
{
    CMediaTemplateVisitorGetIndexFromTemplate query;
    return query.GetTemplate(collection, preset, category);
}

Visit_Result CMediaTemplateVisitorGetIndexFromTemplate::VisitMediaTemplate(const CMediaTemplate* preset)
{
    if (!Matches(preset))
        return Visit_SkipChildren;
    // Compares addresses, not contents, so a clone of a preset is not found.
    if (preset == m_wanted) {
        m_result = m_index;
        return Visit_Stop;
    }
    ++m_index;
    return Visit_Continue;
}

// Returns the first match in visiting order, so of several presets with one name the later ones
// can't be reached this way, except through a category that excludes the earlier. No match gives
// null.
CMediaTemplate* CMediaTemplateVisitorGetTemplateFromName::GetTemplate(CMediaTemplates* collection, LPCWSTR name,
                                                                      LPCWSTR category)
{
    m_name = name ? name : L"";
    m_result = nullptr;
    SetCategory(category);
    Traverse(collection, -1);
    return m_result;
}

const CMediaTemplate* CMediaTemplateVisitorGetTemplateFromName::GetTemplate(const CMediaTemplates* collection,
                                                                            LPCWSTR name, LPCWSTR category)
{
    m_name = name ? name : L"";
    m_constResult = nullptr;
    SetCategory(category);
    Traverse(collection, -1);
    return m_constResult;
}

CMediaTemplate* CMediaTemplateVisitorGetTemplateFromName::StaticGetTemplate(CMediaTemplates* collection, LPCWSTR name,
                                                                            LPCWSTR category)
{
    CMediaTemplateVisitorGetTemplateFromName query;
    return query.GetTemplate(collection, name, category);
}

const CMediaTemplate* CMediaTemplateVisitorGetTemplateFromName::StaticGetTemplate(const CMediaTemplates* collection,
                                                                                  LPCWSTR name, LPCWSTR category)
{
    CMediaTemplateVisitorGetTemplateFromName query;
    return query.GetTemplate(collection, name, category);
}

Visit_Result CMediaTemplateVisitorGetTemplateFromName::VisitMediaTemplate(const CMediaTemplate* preset)
{
    if (!Matches(preset))
        return Visit_SkipChildren;
    // Case is ignored here, unlike in the node's own operator==, so names that differ only in case
    // count as the same preset.
    if (preset->GetName().CompareNoCase(m_name) == 0) {
        m_constResult = preset;
        return Visit_Stop;
    }
    return Visit_Continue;
}

// Same test as the const visit, but keeps a writable pointer for the caller; a change to the
// matching rule must be made in both.
Visit_Result CMediaTemplateVisitorGetTemplateFromName::VisitMediaTemplate(CMediaTemplate* preset)
{
    if (!Matches(preset))
        return Visit_SkipChildren;
    if (preset->GetName().CompareNoCase(m_name) == 0) {
        m_result = preset;
        return Visit_Stop;
    }
    return Visit_Continue;
}

} // namespace QuarnAV
