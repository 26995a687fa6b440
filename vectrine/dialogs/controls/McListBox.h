// CMcListBox: the program's owner-drawn list: each row an image beside its
// text, one row height for all. Subclasses draw the images and hear when the
// list is emptied.
#pragma once

#include <afxwin.h>

#include <memory>
#include <vector>

class CMcListBox : public CListBox
{
    DECLARE_DYNAMIC(CMcListBox)
public:
    CMcListBox();
    ~CMcListBox() override;

    // An owner-drawn list of fixed rows with strings.
    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id);
    // Whether rows show their text beside the image.
    void SetShowText(bool show) { m_showText = show; }
    bool IsShowingText() const { return m_showText; }
    int GetImageWidth() const { return m_imageWidth; }
    void SetImageWidth(int width) { m_imageWidth = width; }
    // Empties the list and its cached pictures; OnReset follows.
    void ResetList();
    // The item's picture is drawn again at its next paint.
    void DeleteCachedPicture(int index);

    // As a grid of pictures (a multi-column list): each cell the given
    // size, its picture framed, with the item's text as a caption under it
    // when captions are shown.
    void SetCaptionsShown(bool shown) { m_captions = shown; }
    bool AreCaptionsShown() const { return m_captions; }
    void SetCellSize(int width, int height);
    // Rows and columns over the window, less the horizontal scroll bar's
    // height; no columns makes the pictures square.
    void LayoutGrid(int rows, int columns);
    // Resizes the window, without moving it, to whole cells.
    void FitWindow();
    CSize GetCellSize() const { return CSize(m_cellWidth, m_cellHeight); }
    // The item's text, the selection's for a negative index; empty for none.
    CString GetCaption(int index) const;

    void DrawItem(LPDRAWITEMSTRUCT pDraw) override;
    void MeasureItem(LPMEASUREITEMSTRUCT pMeasure) override;

protected:
    virtual void OnReset() {}
    // The image part of a row.
    virtual void DrawItemImage(CDC& /*dc*/, const CRect& /*rect*/, int /*row*/) {}

private:
    CSize WindowSize();
    bool HasClientEdge() const;
    void DrawGridItem(CDC& dc, LPDRAWITEMSTRUCT pDraw);
    // A grid cell's picture: drawn once into a bitmap of its size, then
    // copied; drawn straight when no bitmap can be made.
    void DrawPicture(CDC& dc, const CRect& rect, int item);
    void DrawCaption(CDC& dc, const CRect& cell, const CRect& picture, int item, bool selected);

    bool m_showText { true };
    int m_imageWidth { 40 };
    bool m_captions { false };
    int m_cellWidth { -1 };
    int m_cellHeight { -1 };
    int m_windowWidth { -1 };
    int m_windowHeight { -1 };
    struct CachedPicture {
        std::unique_ptr<CBitmap> bitmap;
        CSize size;
    };
    std::vector<CachedPicture> m_pictures;
};
