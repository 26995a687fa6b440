// The field definitions of the document's database, in field order; it owns
// its fields. The database writes it in place, without class information.
#pragma once

#include <afx.h>

#include <memory>
#include <vector>

class CField;

class CRecordDescriptor : public CObject
{
    DECLARE_SERIAL(CRecordDescriptor)
public:
    CRecordDescriptor();
    CRecordDescriptor(const CRecordDescriptor& other);
    ~CRecordDescriptor() override;
    // Drops its fields and holds a copy of each of the other's, in order.
    void Assign(const CRecordDescriptor& other);
    bool operator==(const CRecordDescriptor& other) const;

    int GetCount() const { return static_cast<int>(m_fields.size()); }
    const CField& GetAt(int index) const { return *m_fields.at(static_cast<size_t>(index)); }
    void Add(const CField& field);
    void RemoveAll();

    // Reading replaces the fields only when the whole list was read.
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<CField>> m_fields;
};
