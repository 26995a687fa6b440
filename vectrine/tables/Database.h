// The document's field/record database, which the document wizards fill
// designs from: field definitions and records of one text per field.
#pragma once

#include <afx.h>

#include <memory>
#include <vector>

class CField;
class CRecord;

class CDatabase : public CObject
{
    DECLARE_SERIAL(CDatabase)
public:
    CDatabase();
    CDatabase(const CDatabase& other);
    ~CDatabase() override;
    bool operator==(const CDatabase& other) const;

    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    const CField& GetField(int index) const { return *m_fields.at(index); }
    void AddField(const CField& field);
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }
    const CRecord& GetRecord(int index) const { return *m_records.at(index); }
    void AddRecord(const CRecord& record);

    void DeleteAllRecords();
    // The records and the field definitions.
    void Clear();

    void Serialize(CArchive& ar) override;

private:
    void SerializeDescriptor(CArchive& ar);

    std::vector<std::unique_ptr<CField>> m_fields;
    std::vector<std::unique_ptr<CRecord>> m_records;
};
