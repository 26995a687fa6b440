// The application's table of line styles, kept in the user's registry
// (section "LineStyles", value "LineStyleTable") as its archive form.
#pragma once

#include <afx.h>

#include <QuarnGDI/lines/LineStyle.h>

#include <memory>
#include <vector>

class CAppLineStyleTable : public CObject
{
public:
    // Read from the registry on first use.
    static CAppLineStyleTable& Instance();

    int GetCount() const { return static_cast<int>(m_styles.size()); }
    QuarnGDI::CLineStyle* GetAt(int index) const;
    // The table takes the style.
    void Add(QuarnGDI::CLineStyle* style);
    void RemoveAll() { m_styles.clear(); }

    // Own schema, the count, then each style as an archive object. A damaged
    // form leaves the table as it was.
    void Serialize(CArchive& ar) override;
    BOOL Load();
    BOOL Store();

private:
    CAppLineStyleTable() = default;
    std::vector<std::unique_ptr<QuarnGDI::CLineStyle>> m_styles;
};
