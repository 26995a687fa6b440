// The block wipes: the project frame cut into a grid of Rows x Columns cells,
// numbered row by row from the top left, revealed whole in the order a subclass
// gives. A grid of negative size, or one larger than the engine draws, is empty.
#pragma once

#include "effects/transitions/RectangleWipeParams.h"

namespace QuarnAV::Compositors {

class CBlockWipeParams : public CRectangleWipeParams
{
public:
    static constexpr LONG s_nSchema = 10;
    // More cells than a frame has pixels of any size the engine makes.
    static constexpr LONGLONG s_nMaxCells = 1 << 22;

    ~CBlockWipeParams() override = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    // The cells revealed at the progress: floor(n x progress) of the order, held to 0 ... n.
    void GetRects(std::vector<CRect>& rects) const override;
    // The whole order, one index per cell.
    virtual void GetOrder(std::vector<LONG>& order) const = 0;

    void SetRows(LONG rows);
    LONG GetRows() const { return m_rows; }
    void SetColumns(LONG columns);
    LONG GetColumns() const { return m_columns; }
    // Rows x Columns, 0 for an empty or oversized grid.
    LONG GetCellCount() const;

protected:
    CBlockWipeParams() = default;
    CBlockWipeParams(const CBlockWipeParams&) = default;
    CBlockWipeParams& operator=(const CBlockWipeParams&) = default;
    virtual void OnGridChange() {}

private:
    LONG m_rows { 3 };
    LONG m_columns { 4 };
};

} // namespace QuarnAV::Compositors
