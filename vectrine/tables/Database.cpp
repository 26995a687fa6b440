#include "tables/Database.h"

#include "tables/Field.h"
#include "tables/Record.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CDatabase, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

// The form that ends after the records. Later forms add the picture fills
// of picture fields, written once the fill tables are part of the program.
constexpr int kOldestDatabaseSchema = 10;
constexpr int kDatabaseSchema = 11;
constexpr int kDescriptorSchema = 11;
// The least a stored field or record takes: its object tag and schema.
constexpr ULONGLONG kSmallestObject = 4;

// An object the archive handed out before (a second reference in a damaged
// file) is refused: each field and record has one owner.
template <class T> void ReadOwned(CArchive& ar, std::vector<std::unique_ptr<T>>& owned)
{
    CObject* pObject = ar.ReadObject(T::GetThisClass());
    if (pObject == nullptr)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    for (const auto& held : owned)
        if (held.get() == pObject)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    owned.emplace_back(static_cast<T*>(pObject));
}

DWORD ReadCount(CArchive& ar)
{
    int count = 0;
    QCFF::Serialize(ar, count);
    if (count < 0 || ULONGLONG(count) > ar.GetAvailableBound() / kSmallestObject)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    return static_cast<DWORD>(count);
}

} // namespace

CDatabase::CDatabase() = default;

CDatabase::CDatabase(const CDatabase& other) : CObject()
{
    for (const auto& field : other.m_fields)
        AddField(*field);
    for (const auto& record : other.m_records)
        AddRecord(*record);
}

CDatabase::~CDatabase() = default;

bool CDatabase::operator==(const CDatabase& other) const
{
    if (GetFieldCount() != other.GetFieldCount() || GetRecordCount() != other.GetRecordCount())
        return false;
    for (int i = 0; i < GetFieldCount(); ++i)
        if (!(GetField(i) == other.GetField(i)))
            return false;
    for (int i = 0; i < GetRecordCount(); ++i)
        if (!(GetRecord(i) == other.GetRecord(i)))
            return false;
    return true;
}

void CDatabase::AddField(const CField& field)
{
    m_fields.push_back(std::make_unique<CField>(field));
}

void CDatabase::AddRecord(const CRecord& record)
{
    m_records.push_back(std::make_unique<CRecord>(record));
}

void CDatabase::DeleteAllRecords()
{
    m_records.clear();
}

void CDatabase::Clear()
{
    DeleteAllRecords();
    m_fields.clear();
}

void CDatabase::SerializeDescriptor(CArchive& ar)
{
    int schema = kDescriptorSchema;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring()) {
        int count = GetFieldCount();
        QCFF::Serialize(ar, count);
        for (const auto& field : m_fields)
            ar.WriteObject(field.get());
        return;
    }
    const DWORD count = ReadCount(ar);
    std::vector<std::unique_ptr<CField>> fields;
    for (DWORD i = 0; i < count; ++i)
        ReadOwned(ar, fields);
    m_fields.swap(fields);
}

void CDatabase::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kOldestDatabaseSchema, kDatabaseSchema);
    if (ar.IsStoring()) {
        SerializeDescriptor(ar);
        int count = GetRecordCount();
        QCFF::Serialize(ar, count);
        for (const auto& record : m_records)
            ar.WriteObject(record.get());
        return;
    }
    // Read aside: a damaged stream leaves the database as it was.
    CDatabase read;
    read.SerializeDescriptor(ar);
    const DWORD count = ReadCount(ar);
    for (DWORD i = 0; i < count; ++i)
        ReadOwned(ar, read.m_records);
    m_fields.swap(read.m_fields);
    m_records.swap(read.m_records);
}
