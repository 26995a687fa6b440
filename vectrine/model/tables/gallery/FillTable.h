// Gallery tables of ready-made fills: named entries kept in a file of the
// user's fills folder, and built-in entries the table falls back to when the
// file is missing or cannot be read. The table owns every fill it holds.
#pragma once

#include "model/settings/ConfigurableFromFile.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <afx.h>
#include <afxcoll.h>

#include <memory>
#include <vector>

class CFillTableBase : public CObject, public CConfigurableFromFile
{
    DECLARE_SERIAL(CFillTableBase)
public:
    // The name is the table's file name in the fills folder.
    explicit CFillTableBase(LPCTSTR name = L"");
    ~CFillTableBase() override;
    CFillTableBase(const CFillTableBase&) = delete;
    CFillTableBase& operator=(const CFillTableBase&) = delete;

    int GetCount() const { return static_cast<int>(m_fills.size()); }
    virtual QuarnGDI::CFill* GetAt(int n) const;
    CString GetEntryName(int n) const;
    // Exactly that name, case included; -1 when none.
    int FindByName(LPCTSTR name) const;
    // The part of a name after its last backslash, case aside; -1 when none.
    int FindByTitle(LPCTSTR title) const;

    // The table takes every fill given. A null name keeps the entry's name.
    void Replace(int n, QuarnGDI::CFill* fill, LPCTSTR name);
    int Insert(int n, QuarnGDI::CFill* fill, LPCTSTR name);
    int Add(QuarnGDI::CFill* fill, LPCTSTR name) { return Insert(GetCount(), fill, name); }
    // -1 appends.
    int InsertAt(int n, QuarnGDI::CFill* fill, LPCTSTR name) { return Insert(n < 0 ? GetCount() : n, fill, name); }
    void Remove(int n);
    int AddBuiltIn(QuarnGDI::CFill* fill, LPCTSTR name);
    int GetBuiltInCount() const { return static_cast<int>(m_builtIn.size()); }

    virtual void AcceptEntry(int n, QuarnGDI::CColourVisitor& visitor);
    // The user's entries, then the built-in ones.
    virtual void AcceptAll(QuarnGDI::CColourVisitor& visitor);

    // Deletes the user's entries.
    void Clear();

    // As a settings object: a file in the folder "FillsDir" names.
    CString GetValueName() const override { return L"FillsDir"; }
    CRuntimeClass* GetSerialClass() const override { return GetRuntimeClass(); }
    // The built-in entries, copied.
    void SetDefaults() override;
    void BeforeLoad() override { Clear(); }

    // Own schema, the count, the fills as objects, then the names. Reading
    // is bounded by the stream and leaves the entries as they were when the
    // stream is damaged.
    void Serialize(CArchive& ar) override;
    // The older layout: an object array of older evaluator fills, converted
    // with their points kept, then the names as stored.
    void ReadOldTable(CArchive& ar);

protected:
    // The older layout of fills or of transparencies; a damaged stream
    // leaves the entries as they were.
    void ReadOldEntries(CArchive& ar, bool transparencies);

private:
    std::vector<std::unique_ptr<QuarnGDI::CFill>> m_fills;
    CStringArray m_names;
    std::vector<std::unique_ptr<QuarnGDI::CFill>> m_builtIn;
    CStringArray m_builtInNames;
};

class CFillTable : public CFillTableBase
{
    DECLARE_SERIAL(CFillTable)
public:
    CFillTable() = default;
    explicit CFillTable(LPCTSTR name) : CFillTableBase(name) {}

    // The class's schema, then the base's form.
    void Serialize(CArchive& ar) override;
};

// A gallery of transparencies (fills used as opacity masks). Made with a name,
// it holds the twelve built-in transparencies: none, flat at 25, 50 and 75%
// opacity, then one of each graded and fractal kind.
class CTransTable : public CFillTableBase
{
    DECLARE_SERIAL(CTransTable)
public:
    CTransTable() = default;
    explicit CTransTable(LPCTSTR name);

    // The class's schema (11), then the base's form. Schema 10 files of the
    // older transparency family are read and converted.
    void Serialize(CArchive& ar) override;
};
