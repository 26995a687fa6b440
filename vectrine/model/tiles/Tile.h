// One tile of a view's window: a column and row of a spread.
#pragma once

struct CTile
{
    CTile() = default;
    // A negative spread index is stored as 0.
    CTile(int column, int row, int spread) : m_nColumn(column), m_nRow(row), m_nSpread(spread < 0 ? 0 : spread) {}

    int m_nColumn { 0 };
    int m_nRow { 0 };
    int m_nSpread { 0 };
};
