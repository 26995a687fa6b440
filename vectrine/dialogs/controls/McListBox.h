// CMcListBox: the program's owner-drawn list: each row an image beside its
// text, one row height for all. Subclasses draw the images and hear when the
// list is emptied.
#pragma once

#include <afxwin.h>

class CMcListBox : public CListBox
{
    DECLARE_DYNAMIC(CMcListBox)
public:
    CMcListBox() = default;

    // An owner-drawn list of fixed rows with strings.
    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id);
    // Whether rows show their text beside the image.
    void SetShowText(bool show) { m_showText = show; }
    bool IsShowingText() const { return m_showText; }
    int GetImageWidth() const { return m_imageWidth; }
    void SetImageWidth(int width) { m_imageWidth = width; }
    // Empties the list; OnReset follows.
    void ResetList();

    void DrawItem(LPDRAWITEMSTRUCT pDraw) override;
    void MeasureItem(LPMEASUREITEMSTRUCT pMeasure) override;

protected:
    virtual void OnReset() {}
    // The image part of a row.
    virtual void DrawItemImage(CDC& /*dc*/, const CRect& /*rect*/, int /*row*/) {}

private:
    bool m_showText { true };
    int m_imageWidth { 40 };
};
