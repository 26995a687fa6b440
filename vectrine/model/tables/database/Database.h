// The document's field/record database, which the document wizards fill
// designs from: field definitions and records of one text per field. Picture
// fields name fills ("L:Sunset", "S:[0, 0, 255]"); the database keeps a copy
// of each under its reference and lends that table to the wizards.
#pragma once

#include <afx.h>

#include <memory>
#include <vector>

class CField;
class CFillTable;
class CRecord;
class CRecordDescriptor;
class CBitmapVisitor;

class CDatabase : public CObject
{
    DECLARE_SERIAL(CDatabase)
public:
    CDatabase();
    CDatabase(const CDatabase& other);
    ~CDatabase() override;
    bool operator==(const CDatabase& other) const;

    int GetFieldCount() const;
    const CField& GetField(int index) const;
    const CRecordDescriptor& GetDescriptor() const { return *m_pDescriptor; }
    void AddField(const CField& field);
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }
    const CRecord& GetRecord(int index) const { return *m_records.at(index); }
    // The wizards write their answers into a record.
    CRecord& GetRecord(int index) { return *m_records.at(index); }
    void AddRecord(const CRecord& record);

    // The copies of the fills picture fields name, under their references.
    CFillTable& GetPictureFills() const { return *m_pPictureFills; }

    void DeleteAllRecords();
    // The records and the field definitions.
    void Clear();

    void Serialize(CArchive& ar) override;

private:
    // Hands every fill the picture fields name (group items included) to
    // the collector.
    void GatherPictureFills(CBitmapVisitor& collector) const;
    // Copies into the picture fills each named fill they lack; a reference
    // naming no fill is reported.
    void SyncPictureFills();
    template <class Each> void ForEachPictureValue(Each&& each) const;

    std::unique_ptr<CRecordDescriptor> m_pDescriptor;
    std::vector<std::unique_ptr<CRecord>> m_records;
    std::unique_ptr<CFillTable> m_pPictureFills;
};
