// A bitmap cut into equal cells (tool and pane images), drawn one cell at a time.
#pragma once

#include <afxgdi.h>

class CCellBitmap
{
public:
    // From a bitmap resource (fromHandle false: id is the resource id) or a
    // bitmap handle (true: id is the HBITMAP), which the cell bitmap then owns.
    CCellBitmap(UINT_PTR id, bool fromHandle, int across, int down);
    ~CCellBitmap();
    CCellBitmap(const CCellBitmap&) = delete;
    CCellBitmap& operator=(const CCellBitmap&) = delete;

    // Row -1: the index counts cells row by row; otherwise it is the column.
    void DrawCell(CDC* dc, int x, int y, DWORD rop, int index, int row = -1);
    void DrawCellCentred(CDC* dc, int x, int y, DWORD rop, int index, int row = -1);

    int GetCellWidth() const { return m_cellWidth; }
    int GetCellHeight() const { return m_cellHeight; }

private:
    CBitmap m_bitmap;
    int m_across { 1 };
    int m_down { 1 };
    int m_cellWidth { 0 };
    int m_cellHeight { 0 };
};
