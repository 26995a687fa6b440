// The colour table of the older object model: named colour references
// (CRefColour), each owned by the table. Documents of older versions keep
// their colours this way; the conversion of older colours takes it over.
#pragma once

#include "model/colour/RefColour.h"

#include <afx.h>

#include <memory>
#include <vector>

class CColourTable : public CObject
{
    DECLARE_SERIAL(CColourTable)
public:
    CColourTable() = default;
    CColourTable(const CColourTable&) = delete;
    CColourTable& operator=(const CColourTable&) = delete;

    int GetCount() const { return static_cast<int>(m_colours.size()); }
    const CRefColour* GetAt(int n) const;
    // The table keeps a copy.
    void Add(const CRefColour& colour);
    // Exactly that name; -1 when none.
    int Find(LPCTSTR name) const;
    // The colour of that name with its tint; black when none has it.
    COLORREF GetRGB(LPCTSTR name) const;
    void RemoveAll() { m_colours.clear(); }
    // Copies of the other's colours in place of this table's own.
    virtual void Assign(const CColourTable& other);

    // The object-array form: the count, then each colour as an object.
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<CRefColour>> m_colours;
};
