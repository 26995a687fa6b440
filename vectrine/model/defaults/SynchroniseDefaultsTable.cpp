/*
 * Holds a row of on/off switches in one process-wide table, loaded on first use and streamed as a
 * schema, a count and the switches. Access by index is checked against the row's present size, not
 * the enumeration, because loading sets that size from the stored count.
 */
#include "model/defaults/SynchroniseDefaultsTable.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CSynchroniseDefaultsTable, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr int kSyncTableSchema = 1;
const wchar_t kSyncTableKey[] = L"Preferences";
const wchar_t kSyncTableValue[] = L"Synchronize Defaults Options";

} // namespace

CSynchroniseDefaultsTable& CSynchroniseDefaultsTable::Instance()
{
    static CSynchroniseDefaultsTable table;
    // The static's initialiser makes Load run once, on the first call; the comma expression only
    // gives it a value to hold.
    static const bool loaded = (table.Load(), true);
    (void)loaded;
    return table;
}

bool CSynchroniseDefaultsTable::IsOn(int index) const
{
    return index >= 0 && index < m_switches.GetSize() && m_switches[index];
}

void CSynchroniseDefaultsTable::Set(int index, bool on)
{
    // A switch beyond a short stored row stays off and cannot be set until SetDefaults restores
    // the full size.
    if (index >= 0 && index < m_switches.GetSize())
        m_switches[index] = on;
}

void CSynchroniseDefaultsTable::SetDefaults()
{
    m_switches.RemoveAll();
    m_switches.SetSize(SwitchCount);
    for (int i = 0; i < SwitchCount; ++i)
        m_switches[i] = i == FillColour || i == LineColour || i == LineStyle || i == Transparency;
}

void CSynchroniseDefaultsTable::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kSyncTableSchema, kSyncTableSchema);
    DWORD count = static_cast<DWORD>(m_switches.GetSize());
    QCFF::SerializeAsDWord(ar, count);
    if (ar.IsLoading()) {
        // Four bytes a switch: a count the value cannot hold is damage.
        if (count > 0xFFFF || static_cast<ULONGLONG>(count) * 4 > ar.GetAvailableBound())
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // A count of 9 gets here only with at least 36 bytes available.
        m_switches.SetSize(static_cast<INT_PTR>(count));
    }
    for (INT_PTR i = 0; i < m_switches.GetSize(); ++i) {
        bool on = m_switches[i];
        QCFF::SerializeAsBool(ar, on);
        m_switches[i] = on;
    }
}

CString CSynchroniseDefaultsTable::GetKeyName() const
{
    return kSyncTableKey;
}

CString CSynchroniseDefaultsTable::GetValueName() const
{
    return kSyncTableValue;
}
