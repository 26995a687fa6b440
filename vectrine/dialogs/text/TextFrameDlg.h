// Text Flow of text in a frame or shape: the four indents from the shape,
// scaling the text with the object, and the vertical alignment.
// FillFrameSettings writes them and adds their mask bits.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CTextFrameSettings;

class CTextFrameDlg : public CAnsweredDialog
{
public:
    CTextFrameDlg(const CTextFrameSettings& settings, CWnd* pParent = nullptr);

    void FillFrameSettings(CTextFrameSettings& settings, int& mask) const;

    double m_left { 0 };
    double m_top { 0 };
    double m_right { 0 };
    double m_bottom { 0 };
    BOOL m_scale { FALSE };
    int m_vAlign { 0 };

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
