/*
 * Keeps text as characters with a parallel array of indices into a table of shared attribute sets,
 * and counts how many characters use each set. Both arrays have the same length, and each index
 * must name a filled entry whose count includes that character. Insertion goes through Enter and
 * deletion through Release, which keep the counts; an entry that falls to zero is emptied but
 * keeps its slot. Loading trusts neither indices nor counts and ends in Repair, which restores
 * these rules.
 */
#include "model/tables/oldstyles/RichText.h"

#include <algorithm>
#include <climits>

IMPLEMENT_SERIAL(CKRichText, CObjectWa, 1)

namespace {

[[noreturn]] void RichTextDamaged(CArchive& ar)
{
    AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
}

// The count of the older arrays: a negative first word is the version of
// their elements, and the count follows. The elements must be in the file.
int ReadOldArrayCount(CArchive& ar, size_t elementSize)
{
    // The words -3 and 12 mean version 3 and 12 elements, the version being skipped. The size is
    // checked before the caller allocates, so a damaged count cannot ask for more than the archive
    // can still supply.
    LONG count = 0;
    ar >> count;
    if (count < 0)
        ar >> count;
    if (count < 0 || static_cast<ULONGLONG>(count) * elementSize > ar.GetAvailableBound())
        RichTextDamaged(ar);
    return static_cast<int>(count);
}

} // namespace

CKRichText::~CKRichText() = default;

CObjectWa* CKRichText::CopyFrom(const CObjectWa* other)
{
    if (const auto* text = dynamic_cast<const CKRichText*>(other))
        Copy(*text);
    return this;
}

void CKRichText::Copy(const CKRichText& other)
{
    // Needed because DeleteTable below would empty the source as well.
    if (&other == this)
        return;
    m_text = other.m_text;
    m_indices = other.m_indices;
    m_uses = other.m_uses;
    DeleteTable();
    m_table.resize(other.m_table.size());
    // Empty slots are copied as empty, so the copied indices still fit. Each text owns its own
    // attribute objects.
    for (size_t i = 0; i < m_table.size(); ++i)
        if (other.m_table[i])
            m_table[i] = std::make_unique<CCharAttributes>(*other.m_table[i]);
}

void CKRichText::DeleteTable()
{
    m_table.clear();
}

CString CKRichText::GetText() const
{
    return m_text.empty() ? CString() : CString(m_text.data(), GetLength());
}

// The position must lie within the text; it is not checked.
const CCharAttributes& CKRichText::GetAttributesAt(int position) const
{
    return *m_table[static_cast<size_t>(m_indices[static_cast<size_t>(position)])];
}

// The entry is shared: a change made through this reference shows on all characters that name it.
CCharAttributes& CKRichText::GetAttributesAt(int position)
{
    return *m_table[static_cast<size_t>(m_indices[static_cast<size_t>(position)])];
}

// Counts characters with the same index, beginning with the one at position, so the answer is at
// least 1 even for a maximum of 0. Two entries that hold equal attributes still end the run.
int CKRichText::GetRunLength(int position, int maximum, int* pIndex) const
{
    const int index = m_indices[static_cast<size_t>(position)];
    if (pIndex != nullptr)
        *pIndex = index;
    const int end = std::min(GetLength(), position + std::max(maximum, 1));
    int run = 1;
    while (position + run < end && m_indices[static_cast<size_t>(position + run)] == index)
        ++run;
    return run;
}

// No terminating zero is written; the buffer needs room for count characters.
void CKRichText::CopyChars(wchar_t* buffer, int position, int count) const
{
    std::copy_n(m_text.begin() + position, count, buffer);
}

void CKRichText::DeleteChars(wchar_t* buffer, int position, int count)
{
    if (count <= 0)
        return;
    if (buffer != nullptr)
        CopyChars(buffer, position, count);
    // The counts must be given back while the indices are still there to name the entries.
    for (int i = position; i < position + count; ++i)
        Release(m_indices[static_cast<size_t>(i)], 1);
    m_text.erase(m_text.begin() + position, m_text.begin() + position + count);
    m_indices.erase(m_indices.begin() + position, m_indices.begin() + position + count);
}

void CKRichText::ReplaceChars(int position, int deleteCount, const wchar_t* chars, int count, const CCharAttributes& atts)
{
    // The new characters go in before the old ones leave, so attributes that refer to an entry of
    // this very table stay alive until Enter has used them. In "abcd", replacing 2 characters at 1
    // by "XYZ" gives "aXYZbcd" first, then "aXYZd".
    if (count > 0) {
        int index = Enter(atts, count);
        if (index < 0) {
            // No slot for another set: the characters take their neighbour's,
            // counted there, so that every character names an entry that
            // counts it.
            if (m_indices.empty())
                return;
            index = m_indices[static_cast<size_t>(position > 0 ? position - 1 : 0)];
            m_uses[static_cast<size_t>(index)] += count;
        }
        m_indices.insert(m_indices.begin() + position, static_cast<size_t>(count), static_cast<short>(index));
        m_text.insert(m_text.begin() + position, chars, chars + count);
    }
    if (deleteCount > 0)
        DeleteChars(nullptr, position + std::max(count, 0), deleteCount);
}

void CKRichText::InsertString(int position, int deleteCount, const CString& text, const CCharAttributes& atts)
{
    ReplaceChars(position, deleteCount, text.GetString(), text.GetLength(), atts);
}

// Finds an equal set, else fills an empty slot, else adds one, and counts n characters on it; the
// caller must then store exactly n indices. Answers -1, with nothing changed, when the table is
// full.
int CKRichText::Enter(const CCharAttributes& atts, int n)
{
    for (size_t i = 0; i < m_table.size(); ++i)
        if (m_table[i] && m_table[i]->IsSame(atts)) {
            m_uses[i] += n;
            return static_cast<int>(i);
        }
    for (size_t i = 0; i < m_table.size(); ++i)
        if (!m_table[i]) {
            m_table[i] = std::make_unique<CCharAttributes>(atts);
            m_uses[i] = n;
            return static_cast<int>(i);
        }
    // Indices are kept as short, so the limit must stay within that type's range.
    if (m_table.size() >= kMaxEntries)
        return -1;
    m_table.push_back(std::make_unique<CCharAttributes>(atts));
    m_uses.push_back(n);
    return static_cast<int>(m_table.size() - 1);
}

void CKRichText::Release(int index, int n)
{
    LONG& uses = m_uses[static_cast<size_t>(index)];
    uses -= n;
    if (uses <= 0) {
        uses = 0;
        // The slot is emptied, not erased, because erasing would shift the entries that later
        // indices name.
        m_table[static_cast<size_t>(index)].reset();
    }
}

void CKRichText::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << LONG(m_text.size());
        for (wchar_t c : m_text)
            ar << WORD(c);
        ar << LONG(m_indices.size());
        for (short index : m_indices)
            ar << index;
        ar << LONG(m_table.size());
        // Empty slots are written as null objects, which keeps the positions of the others.
        for (const auto& entry : m_table)
            ar.WriteObject(entry.get());
        ar << LONG(m_uses.size());
        for (LONG uses : m_uses)
            ar << uses;
        return;
    }
    m_text.assign(static_cast<size_t>(ReadOldArrayCount(ar, 2)), 0);
    for (wchar_t& c : m_text) {
        WORD unit = 0;
        ar >> unit;
        c = unit;
    }
    m_indices.assign(static_cast<size_t>(ReadOldArrayCount(ar, 2)), 0);
    for (short& index : m_indices)
        ar >> index;
    // Old entries must go first: a null object read below leaves its slot untouched.
    DeleteTable();
    LONG size = 0;
    ar >> size;
    // Each entry takes at least its two-byte tag.
    if (size < 0 || static_cast<ULONGLONG>(size) * 2 > ar.GetAvailableBound())
        RichTextDamaged(ar);
    m_table.resize(static_cast<size_t>(size));
    for (auto& entry : m_table) {
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CCharAttributes));
        if (pObject == nullptr)
            continue;
        // The table becomes the object's sole owner, so one shared with another reader of the
        // archive is refused.
        if (!ar.IsUnsharedRead(pObject))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        entry.reset(static_cast<CCharAttributes*>(pObject));
    }
    const int uses = ReadOldArrayCount(ar, 4);
    // Stored counts are read only to move past them; Repair counts afresh from the indices.
    for (int i = 0; i < uses; ++i) {
        LONG dropped = 0;
        ar >> dropped;
    }
    Repair();
}

void CKRichText::Repair()
{
    if (m_table.size() > kMaxEntries)
        m_table.resize(kMaxEntries);
    // The text decides the length: surplus indices are dropped, and characters without one get -1
    // and are mended below. With 5 characters, indices 0, 0, 7 and a table of 2, the last three
    // characters are bad.
    m_indices.resize(m_text.size(), -1);
    m_uses.assign(m_table.size(), 0);
    std::vector<size_t> bad;
    for (size_t i = 0; i < m_indices.size(); ++i) {
        const int index = m_indices[i];
        if (index < 0 || static_cast<size_t>(index) >= m_table.size() || !m_table[static_cast<size_t>(index)])
            bad.push_back(i);
        else
            ++m_uses[static_cast<size_t>(index)];
    }
    // Emptying unused entries also frees slots for the Enter call below.
    for (size_t i = 0; i < m_table.size(); ++i)
        if (m_uses[i] == 0)
            m_table[i].reset();
    if (bad.empty())
        return;
    int index = Enter(CCharAttributes(), static_cast<int>(bad.size()));
    if (index < 0) {
        // A full table: the first entry serves.
        index = 0;
        m_uses[0] += static_cast<LONG>(bad.size());
    }
    for (size_t i : bad)
        m_indices[i] = static_cast<short>(index);
}
