// One category of chain-line swatches: the chains (in practice display
// lists) of a file in the user's display-lists folder. A file that cannot
// be read leaves the table empty; there are no built-in entries.
#pragma once

#include "model/settings/ConfigurableFromFile.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <afx.h>
#include <afxcoll.h>

class CDisplayListTable : public CObject, public CConfigurableFromFile
{
    DECLARE_SERIAL(CDisplayListTable)
public:
    // The name is the table's file name in the display-lists folder.
    explicit CDisplayListTable(LPCTSTR name = L"");
    ~CDisplayListTable() override;
    CDisplayListTable(const CDisplayListTable&) = delete;
    CDisplayListTable& operator=(const CDisplayListTable&) = delete;

    // The names of the files in the display-lists folder (the categories);
    // false when the folder cannot be had.
    static bool ListFiles(CStringList& names);

    int GetCount() const { return static_cast<int>(m_chains.GetSize()); }
    QuarnGDI::CChain* GetAt(int n) const;
    // The table takes the chains given.
    void Add(QuarnGDI::CChain* pChain);
    void SetAt(int n, QuarnGDI::CChain* pChain);
    void RemoveAt(int n);
    void RemoveAll();

    CString GetValueName() const override { return L"DisplayListsDir"; }
    CRuntimeClass* GetSerialClass() const override { return GetRuntimeClass(); }
    void SetDefaults() override {}
    void BeforeLoad() override { RemoveAll(); }

    // Own schema (10), then the chains as an object array. Files of the
    // earliest release (object schema 1) hold the array alone. A damaged
    // stream leaves the chains as they were.
    void Serialize(CArchive& ar) override;

private:
    void SerializeChains(CArchive& ar);

    CObArray m_chains; // owned QuarnGDI::CChain
};
