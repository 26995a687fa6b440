// Text Flow of artistic text: wrapping to a width or not, and the vertical
// alignment. FillFrameSettings writes the wrapping, the width and the
// alignment and adds their mask bits.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CTextFrameSettings;

class CTextFrameArtisticDlg : public CAnsweredDialog
{
public:
    CTextFrameArtisticDlg(const CTextFrameSettings& settings, CWnd* pParent = nullptr);

    void FillFrameSettings(CTextFrameSettings& settings, int& mask) const;

    double m_width { 0 };
    int m_vAlign { 0 };
    BOOL m_wrap { FALSE };

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
