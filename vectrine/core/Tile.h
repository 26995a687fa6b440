// One tile of a view's window: a column and row of a spread.
#pragma once

struct CTile
{
    int m_nColumn { 0 };
    int m_nRow { 0 };
    int m_nSpread { 0 };
};
