// An older table of line styles that holds only numbers: three integers an
// entry. It is made only through its run-time class (when an archive or the
// registry names it) and kept in the value "Lines" under its key.
#pragma once

#include "model/settings/ConfigurableFromRegistry.h"

#include <afx.h>
#include <afxcoll.h>

class CLineTableEntry : public CObject
{
    DECLARE_SERIAL(CLineTableEntry)
public:
    CLineTableEntry() = default;
    CLineTableEntry(int first, int second, int third) : m_first(first), m_second(second), m_third(third) {}

    void Serialize(CArchive& ar) override;

    int m_first { 0 };
    int m_second { 0 };
    int m_third { 0 };
};

class CLineTable : public CObject, public CConfigurableFromRegistry
{
    DECLARE_SERIAL(CLineTable)
public:
    CLineTable() = default;
    ~CLineTable() override;
    CLineTable(const CLineTable&) = delete;
    CLineTable& operator=(const CLineTable&) = delete;

    int GetCount() const { return static_cast<int>(m_entries.GetSize()); }
    const CLineTableEntry* GetAt(int index) const;
    void RemoveAll();

    // The entries as an object array.
    void Serialize(CArchive& ar) override;

    // As a settings object: the key is the table's own (empty by default).
    CString GetKeyName() const override { return m_key; }
    void SetKeyName(const CString& key) { m_key = key; }
    CString GetValueName() const override { return L"Lines"; }
    CRuntimeClass* GetSerialClass() const override { return GetRuntimeClass(); }
    // Appends the 132 built-in entries to those already there: (k, 0, 0) for k
    // 0 to 5, then for each k (k, e, 0), (k, 0, e) and (k, e, e) for e 1 to 7.
    void SetDefaults() override;

private:
    CString m_key;
    CObArray m_entries;
};
