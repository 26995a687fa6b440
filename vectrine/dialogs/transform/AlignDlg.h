// Align Objects: how to line the selection up across and down, the gaps of
// the spacing choices, and whether the page is the reference. With a single
// object the spacing choices are off: one object can only go to the page.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CAlignDlg : public CAnsweredDialog
{
public:
    explicit CAlignDlg(CWnd* pParent = nullptr);

    // The modes of the choices (0 for none): across 1, 5, 3, 9, 8 for Left,
    // Centre, Right, Space Evenly, Left to Right; down 2, 6, 4, 10, 7.
    int GetHorizontalMode() const;
    int GetVerticalMode() const;

    bool m_bSingleObject { false };
    int m_nHorizontal { 0 };  // radio index: none, left, centre, right, space, left to right
    int m_nVertical { 0 };
    int m_nGapX { 0 };
    int m_nGapY { 0 };
    int m_bIncludePage { FALSE };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnControlsReady() override;
};
