// CColourGridCell: a grid cell over a colour (its own copy), listed by name.
#pragma once

#include <QuarnUiGdi/GridCell.h>

#include <memory>

namespace QuarnUiGdi {

class CColourGridCell : public CGridCell
{
public:
    explicit CColourGridCell(const QuarnGDI::CColour& colour);
    ~CColourGridCell() override;

    const QuarnGDI::CColour& GetColour() const { return *m_pColour; }

protected:
    void DrawSwatch(CDC& dc, const CRect& rect) const override;
    CString GetText() const override;

private:
    std::unique_ptr<QuarnGDI::CColour> m_pColour;
};

} // namespace QuarnUiGdi
