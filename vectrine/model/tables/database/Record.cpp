/*
 * Holds one text per field and stores them as a schema, a count and the texts. Copying and
 * comparing go text by text.
 */
#include "model/tables/database/Record.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CRecord, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

// Older schemas all have this form; only a newer one is refused.
constexpr int kOldestRecordSchema = 0;
constexpr int kRecordSchema = 11;
// The least a stored text takes: its length byte.
constexpr ULONGLONG kSmallestValue = 1;

} // namespace

CRecord::CRecord(int values)
{
    // A negative size gives an empty record.
    m_values.SetSize(values > 0 ? values : 0);
}

CRecord::CRecord(const CRecord& other) : CObject()
{
    // MFC arrays have no copy constructor, so the texts are copied explicitly.
    m_values.Copy(other.m_values);
}

bool CRecord::operator==(const CRecord& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (m_values[i] != other.m_values[i])
            return false;
    return true;
}

CString CRecord::GetStringCopyAt(int index) const
{
    if (index < 0 || index >= GetCount())
        AfxThrowInvalidArgException();
    return m_values[index];
}

void CRecord::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kOldestRecordSchema, kRecordSchema);
    int count = GetCount();
    QCFF::Serialize(ar, count);
    if (ar.IsStoring()) {
        for (int i = 0; i < count; ++i)
            QCFF::Serialize(ar, m_values[i]);
        return;
    }
    // Checked before the array is sized, so a damaged count cannot ask for a huge allocation: with
    // 20 bytes left, 21 is refused.
    if (count < 0 || ULONGLONG(count) > ar.GetAvailableBound() / kSmallestValue)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // The texts are read into a separate array; an exception halfway leaves the record's own
    // values untouched.
    CStringArray values;
    values.SetSize(count);
    for (int i = 0; i < count; ++i)
        QCFF::Serialize(ar, values[i]);
    m_values.Copy(values);
}
