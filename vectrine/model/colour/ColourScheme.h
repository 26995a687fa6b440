// A named colour table: the scheme whose colours linked colours follow.
#pragma once

#include "model/colour/ColourTableVn.h"

class CColourScheme : public CColourTableVn
{
    DECLARE_SERIAL(CColourScheme)
public:
    explicit CColourScheme(LPCTSTR name = nullptr) : m_strName(name ? name : L"") {}
    CColourScheme(const CColourScheme& other) = default;
    CColourScheme& operator=(const CColourScheme& other);
    ~CColourScheme() override = default;

    const CString& GetName() const { return m_strName; }
    void SetName(LPCTSTR name) { m_strName = name ? name : L""; }
    // An edited colour leaves a scheme that is no longer the one named.
    void SetAt(int n, const QuarnGDI::CColour& colour) override;
    CColourTableVn* Clone() const override;
    // "Scheme Colour %i" by one-based position.
    void NameSchemeColours();

    void Serialize(CArchive& ar) override;

    CString GetValueName() const override;
    void SetDefaults() override;

private:
    CString m_strName;
};
