// The application's table of ready-made line styles (the Line pane's swatches
// and the line-style boxes), kept in the user's registry (section
// "LineStyles", value "LineStyleTable") as its archive form. A missing copy
// gives the built-in table of 228 styles, written back at once.
#pragma once

#include "model/settings/ConfigurableFromRegistry.h"

#include <afx.h>

#include <QuarnGDI/lines/LineStyle.h>

#include <memory>
#include <vector>

class CAppLineStyleTable : public CObject, public CConfigurableFromRegistry
{
    DECLARE_SERIAL(CAppLineStyleTable)
public:
    // Read from the registry on first use.
    static CAppLineStyleTable& Instance();

    int GetCount() const { return static_cast<int>(m_styles.size()); }
    QuarnGDI::CLineStyle* GetAt(int index) const;
    // The table takes the style; the answer is its index (-1 for none).
    int Add(QuarnGDI::CLineStyle* style);
    // Deletes style n and closes the gap (an index outside the table is ignored).
    void RemoveAt(int n);
    void RemoveAll() { m_styles.clear(); }
    // The first style s for which style.IsEqualMasked(s, mask); -1 for a null
    // style or none.
    int FindMatching(const QuarnGDI::CLineStyle* style, DWORD mask) const;

    // Own schema, the count, then each style as an archive object. A damaged
    // form leaves the table as it was.
    void Serialize(CArchive& ar) override;

    // As a settings object.
    CString GetKeyName() const override { return L"LineStyles"; }
    CString GetValueName() const override { return L"LineStyleTable"; }
    CRuntimeClass* GetSerialClass() const override { return GetRuntimeClass(); }
    // The built-in table: no line, the plain and dashed patterns, four preset
    // solid lines, a calligraphic line, then each pattern with line ends.
    void SetDefaults() override;

    CAppLineStyleTable() = default;

private:
    std::vector<std::unique_ptr<QuarnGDI::CLineStyle>> m_styles;
};
