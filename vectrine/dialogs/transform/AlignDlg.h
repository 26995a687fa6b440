// Align Objects: how to line the selection up across and down, the gaps of
// the "to" choices (Left to Right, Top to Bottom; up to 22 inches either way,
// in the display units), and whether the page is the reference. With a single
// object the spacing choices and the page box are off: one object can only go
// to the page.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "dialogs/controls/EditUnit.h"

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

    static constexpr int kMaxGap = 1584000;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnControlsReady() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Each gap and its label are enabled only while its "to" choice is
    // checked (and never for a single object).
    void EnableGaps();

    CEditUnit m_gapXEdit, m_gapYEdit;
};
