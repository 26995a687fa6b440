/*
 * Holds number triples, fills in a built-in set and stores them as counted objects. Reading
 * collects the new entries in a separate array and replaces the old ones only when all have
 * arrived, so a failed read leaves the table as it was. The table owns its entries and deletes
 * them in RemoveAll.
 */
#include "model/tables/gallery/LineTable.h"

IMPLEMENT_SERIAL(CLineTableEntry, CObject, 1)
IMPLEMENT_SERIAL(CLineTable, CObject, 1)

namespace {

// More would be a damaged value, not a table someone made.
constexpr INT_PTR kMostEntries = 65536;

} // namespace

void CLineTableEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << static_cast<LONG>(m_first) << static_cast<LONG>(m_second) << static_cast<LONG>(m_third);
    else {
        // The archive reads into LONG references while the members are int, hence the locals.
        LONG first = 0, second = 0, third = 0;
        ar >> first >> second >> third;
        m_first = first;
        m_second = second;
        m_third = third;
    }
}

CLineTable::~CLineTable()
{
    RemoveAll();
}

const CLineTableEntry* CLineTable::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? static_cast<const CLineTableEntry*>(m_entries[index]) : nullptr;
}

void CLineTable::RemoveAll()
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        delete m_entries[i];
    m_entries.RemoveAll();
}

void CLineTable::SetDefaults()
{
    for (int k = 0; k <= 5; ++k)
        m_entries.Add(new CLineTableEntry(k, 0, 0));
    // In a table that started empty, (k, e, 0) lies at 6 + 21k + e - 1, with (k, 0, e) 7 and (k,
    // e, e) 14 places later: (2, 3, 0) is entry 50, (2, 0, 3) entry 57 and (2, 3, 3) entry 64.
    for (int k = 0; k <= 5; ++k) {
        for (int e = 1; e <= 7; ++e)
            m_entries.Add(new CLineTableEntry(k, e, 0));
        for (int e = 1; e <= 7; ++e)
            m_entries.Add(new CLineTableEntry(k, 0, e));
        for (int e = 1; e <= 7; ++e)
            m_entries.Add(new CLineTableEntry(k, e, e));
    }
}

void CLineTable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_entries.GetSize()));
        for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
            ar.WriteObject(m_entries[i]);
        return;
    }
    const DWORD_PTR count = ar.ReadCount();
    if (count > static_cast<DWORD_PTR>(kMostEntries))
        AfxThrowArchiveException(CArchiveException::badIndex);
    CObArray read;
    try {
        for (DWORD_PTR i = 0; i < count; ++i) {
            CObject* object = ar.ReadObject(RUNTIME_CLASS(CLineTableEntry));
            if (!object)
                AfxThrowArchiveException(CArchiveException::badClass);
            read.Add(object);
        }
    } catch (...) {
        // The local array would drop its pointers without deleting the objects, so they are freed
        // before the exception goes on.
        for (INT_PTR i = 0; i < read.GetSize(); ++i)
            delete read[i];
        throw;
    }
    RemoveAll();
    // Append copies the pointers, and the table now owns the entries; the local array must not
    // delete them.
    m_entries.Append(read);
}
