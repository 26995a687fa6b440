/*
 * Owns the ordered list of field definitions, copies it field by field, and stores it as a schema,
 * a count and one archive object per field. Loading shares its count check and single-owner rule
 * with the database's record list.
 */
#include "model/tables/database/RecordDescriptor.h"

#include "model/tables/database/Field.h"
#include "model/tables/database/ReadOwned.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CRecordDescriptor, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

// Older schemas all have this form; only a newer one is refused.
constexpr int kOldestDescriptorSchema = 0;
constexpr int kDescriptorSchema = 11;

} // namespace

CRecordDescriptor::CRecordDescriptor() = default;

CRecordDescriptor::CRecordDescriptor(const CRecordDescriptor& other) : CObject()
{
    Assign(other);
}

CRecordDescriptor::~CRecordDescriptor() = default;

void CRecordDescriptor::Assign(const CRecordDescriptor& other)
{
    // Clearing comes before copying, so assigning a descriptor to itself would otherwise lose
    // every field.
    if (&other == this)
        return;
    m_fields.clear();
    for (const auto& field : other.m_fields)
        Add(*field);
}

bool CRecordDescriptor::operator==(const CRecordDescriptor& other) const
{
    // Equal counts let the loop use one index for both lists without running past the shorter one.
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (!(GetAt(i) == other.GetAt(i)))
            return false;
    return true;
}

void CRecordDescriptor::Add(const CField& field)
{
    m_fields.push_back(std::make_unique<CField>(field));
}

void CRecordDescriptor::RemoveAll()
{
    m_fields.clear();
}

void CRecordDescriptor::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kOldestDescriptorSchema, kDescriptorSchema);
    if (ar.IsStoring()) {
        int count = GetCount();
        QCFF::Serialize(ar, count);
        for (const auto& field : m_fields)
            ar.WriteObject(field.get());
        return;
    }
    const DWORD count = DatabaseArchive::ReadCount(ar);
    // If a read throws, this local list frees the fields read so far, and the present ones stay
    // until the swap.
    std::vector<std::unique_ptr<CField>> fields;
    for (DWORD i = 0; i < count; ++i)
        DatabaseArchive::ReadOwned(ar, fields);
    m_fields.swap(fields);
}
