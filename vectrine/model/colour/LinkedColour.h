// CLinkedColour: a colour of the colour table that other colours follow. It
// keeps a private copy of the colour it stands for (its base); objects
// filled with it change when the user edits the table entry it matches.
#pragma once

#include <QuarnGDI/colour/RefColour.h>

#include <memory>

class CLinkedColour : public QuarnGDI::CRefColour
{
    DECLARE_SERIAL(CLinkedColour)
public:
    CLinkedColour() = default;
    CLinkedColour(const CLinkedColour& other);
    explicit CLinkedColour(const QuarnGDI::CColour* pBase);
    CLinkedColour(const QuarnGDI::CColour* pBase, LPCTSTR name, double tint);
    ~CLinkedColour() override;

    QuarnGDI::CColour* Clone() const override { return new CLinkedColour(*this); }
    UINT GetHash() const override;
    // Another linked colour whose base is the same colour; names of the
    // linked colours themselves do not count.
    bool EqualColourValue(const QuarnGDI::CColour& other) const override;
    void Accept(QuarnGDI::CColourVisitor& visitor) override;
    CString GetDisplayName() const override;

    const QuarnGDI::CColour* GetBase() const override { return m_pBase.get(); }
    COLORREF GetBaseRGB() const override;
    void SetBase(const QuarnGDI::CColour* pColour) override;

    // Schema 1: the base as an object. Schema 0 (read only): an index into
    // a colour scheme named by reference.
    void Serialize(CArchive& ar) override;

private:
    std::unique_ptr<QuarnGDI::CColour> m_pBase;
};
