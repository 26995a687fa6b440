// The document's colour table: the colours the user keeps at hand, each
// owned by the table. The registry holds the application's copy.
#pragma once

#include "model/settings/ConfigurableFromRegistry.h"

#include <Kernel/RefCount.h>

#include <afx.h>

#include <vector>

namespace QuarnGDI {
class CColour;
class CColourVisitor;
}

class CColourTableVn : public CObject, public Kernel::CRefCount, public CConfigurableFromRegistry
{
    DECLARE_SERIAL(CColourTableVn)
public:
    CColourTableVn() = default;
    CColourTableVn(const CColourTableVn& other);
    CColourTableVn& operator=(const CColourTableVn& other);
    ~CColourTableVn() override;

    int GetCount() const { return static_cast<int>(m_colours.size()); }
    const QuarnGDI::CColour* GetAt(int n) const;
    // Every store keeps a clone; the caller's colour stays the caller's.
    void Add(const QuarnGDI::CColour& colour);
    virtual void SetAt(int n, const QuarnGDI::CColour& colour);
    void RemoveAt(int n);
    void RemoveAll();
    // The first colour of the same value (names aside); -1 when none.
    int Find(const QuarnGDI::CColour& colour) const;
    // The first colour equal in every respect, name and tint included.
    int FindSame(const QuarnGDI::CColour& colour) const;
    // Case aside.
    int FindByName(LPCTSTR name) const;
    // Every colour in order accepts the visitor; the count visited.
    virtual int AcceptAll(QuarnGDI::CColourVisitor& visitor);
    virtual CColourTableVn* Clone() const;
    bool operator==(const CColourTableVn& other) const;

    void Serialize(CArchive& ar) override;

    // As a settings object: "Colours", "ColourTable".
    CString GetKeyName() const override;
    CString GetValueName() const override;
    CRuntimeClass* GetSerialClass() const override;
    void SetDefaults() override;

protected:
    void Swap(CColourTableVn& other) noexcept { m_colours.swap(other.m_colours); }

private:
    std::vector<QuarnGDI::CColour*> m_colours;
};
