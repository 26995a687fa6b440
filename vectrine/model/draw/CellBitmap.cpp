/*
 * Works out the cell size from the whole bitmap and turns an index into the source position to
 * draw from.
 */
#include "model/draw/CellBitmap.h"

#include "model/draw/DrawUtils.h"

CCellBitmap::CCellBitmap(UINT_PTR id, bool fromHandle, int across, int down)
    : m_across(across > 0 ? across : 1), m_down(down > 0 ? down : 1)
{
    if (fromHandle)
        m_bitmap.Attach(reinterpret_cast<HBITMAP>(id));
    else
        m_bitmap.LoadBitmap(UINT(id));
    BITMAP info {};
    // Without a bitmap the cell size stays 0. Division drops remainders: 100 pixels across 3 cells
    // gives 33 each.
    if (m_bitmap.GetSafeHandle() && m_bitmap.GetBitmap(&info)) {
        m_cellWidth = info.bmWidth / m_across;
        m_cellHeight = info.bmHeight / m_down;
    }
}

CCellBitmap::~CCellBitmap()
{
    m_bitmap.DeleteObject();
}

void CCellBitmap::DrawCell(CDC* dc, int x, int y, DWORD rop, int index, int row)
{
    const int column = row == -1 ? index % m_across : index;
    const int line = row == -1 ? index / m_across : row;
    DrawBitmap(dc, &m_bitmap, x, y, m_cellWidth, m_cellHeight, column * m_cellWidth, line * m_cellHeight, rop);
}

void CCellBitmap::DrawCellCentred(CDC* dc, int x, int y, DWORD rop, int index, int row)
{
    DrawCell(dc, x - m_cellWidth / 2, y - m_cellHeight / 2, rop, index, row);
}
