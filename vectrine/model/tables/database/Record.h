// One record of the document's database: a text per field, by field index.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CRecord : public CObject
{
    DECLARE_SERIAL(CRecord)
public:
    explicit CRecord(int values = 0);
    CRecord(const CRecord& other);
    bool operator==(const CRecord& other) const;

    int GetCount() const { return static_cast<int>(m_values.GetSize()); }
    // Raises the bounds exception for an index outside the record.
    CString GetStringCopyAt(int index) const;
    void SetAt(int index, LPCTSTR value) { m_values.SetAtGrow(index, value); }

    void Serialize(CArchive& ar) override;

private:
    CStringArray m_values;
};
