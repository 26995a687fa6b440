// CGridFillCell: a grid cell over a fill (its own copy); CGridFillCellNone
// is the none cell, drawn as white with a red diagonal; CGridTransCell shows
// a transparency.
#pragma once

#include <QuarnUiGdi/GridCell.h>

#include <memory>

namespace QuarnUiGdi {

class CGridFillCell : public CGridCell
{
public:
    // Keeps a copy of the fill.
    explicit CGridFillCell(const QuarnGDI::CFill& fill, LPCTSTR tooltip = nullptr);
    ~CGridFillCell() override;

    const QuarnGDI::CFill* GetFill() const override { return m_pFill.get(); }

protected:
    void DrawSwatch(CDC& dc, const CRect& rect) const override;
    CString GetText() const override;

private:
    std::unique_ptr<QuarnGDI::CFill> m_pFill;
};

class CGridFillCellNone : public CGridFillCell
{
public:
    explicit CGridFillCellNone(const QuarnGDI::CFill& none) : CGridFillCell(none) {}

protected:
    void DrawSwatch(CDC& dc, const CRect& rect) const override;
    CString GetText() const override { return L"None"; }
};

// A cell over a transparency: black through it over a checkerboard.
class CGridTransCell : public CGridFillCell
{
public:
    explicit CGridTransCell(const QuarnGDI::CFill& transparency, LPCTSTR tooltip = nullptr)
        : CGridFillCell(transparency, tooltip)
    {
    }

protected:
    void DrawSwatch(CDC& dc, const CRect& rect) const override;
};

} // namespace QuarnUiGdi
