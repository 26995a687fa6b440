// The text of the older text objects: 16-bit characters, each naming one
// set of character attributes in a shared table by index. Equal sets share
// one entry, which counts the characters that use it; an entry nobody uses
// is deleted and its slot reused.
//
// A record read from a file is never trusted: indices past the table or at
// an empty slot take the default attributes, and the use counts are counted
// again from the indices.
#pragma once

#include "model/objects/ObjectWa.h"
#include "model/tables/oldstyles/CharAttributes.h"

#include <memory>
#include <vector>

class CKRichText : public CObjectWa
{
    DECLARE_SERIAL(CKRichText)
public:
    // Indices are 16-bit.
    static constexpr int kMaxEntries = 32767;

    CKRichText() = default;
    ~CKRichText() override;

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    void Copy(const CKRichText& other);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    CString GetText() const;
    // The attributes of the character at the position (0 <= position < length).
    const CCharAttributes& GetAttributesAt(int position) const;
    CCharAttributes& GetAttributesAt(int position);
    // The characters from the position that share its attributes, at least 1
    // and at most maximum; pIndex receives their table index.
    int GetRunLength(int position, int maximum, int* pIndex = nullptr) const;
    void CopyChars(wchar_t* buffer, int position, int count) const;
    // Copies the characters out when a buffer is given, then removes them.
    void DeleteChars(wchar_t* buffer, int position, int count);
    // Inserts count characters with the attributes at the position, then
    // deletes deleteCount characters after them.
    void ReplaceChars(int position, int deleteCount, const wchar_t* chars, int count, const CCharAttributes& atts);
    void InsertString(int position, int deleteCount, const CString& text, const CCharAttributes& atts);

    int GetTableSize() const { return static_cast<int>(m_table.size()); }
    // Null for a free slot.
    const CCharAttributes* GetEntry(int index) const { return m_table[static_cast<size_t>(index)].get(); }
    int GetUseCount(int index) const { return m_uses[static_cast<size_t>(index)]; }
    int GetIndexAt(int position) const { return m_indices[static_cast<size_t>(position)]; }

private:
    // The entry's index with n more uses; -1 when the table is full.
    int Enter(const CCharAttributes& atts, int n);
    void Release(int index, int n);
    void DeleteTable();
    // Makes the record read obey the rules above.
    void Repair();

    std::vector<wchar_t> m_text;
    std::vector<short> m_indices;
    std::vector<std::unique_ptr<CCharAttributes>> m_table;
    std::vector<LONG> m_uses;
};
