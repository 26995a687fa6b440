#include "model/tables/database/Field.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CField, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

// Older schemas all have this form; only a newer one is refused.
constexpr int kOldestFieldSchema = 0;
constexpr int kFieldSchema = 11;

} // namespace

CString CField::GetDelimitedField(int index) const
{
    int start = 0;
    for (int i = 0; i < index; ++i) {
        start = m_strDescriptor.Find(L',', start);
        if (start < 0)
            return CString();
        ++start;
    }
    int end = m_strDescriptor.Find(L',', start);
    if (end < 0)
        end = m_strDescriptor.GetLength();
    CString item = m_strDescriptor.Mid(start, end - start);
    item.Trim(L' ');
    return item;
}

bool CField::IsPictureField() const
{
    const CString type = GetDelimitedField(0);
    return !type.IsEmpty() && type[0] == L'F';
}

void CField::Serialize(CArchive& ar)
{
    // Every schema read has this form; a newer one is not read.
    QCFF::SerializeSchema(ar, kOldestFieldSchema, kFieldSchema);
    QCFF::Serialize(ar, m_strName);
    QCFF::Serialize(ar, m_strDescriptor);
}
