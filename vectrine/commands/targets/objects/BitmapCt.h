// CBitmapCt: the command target of pictures and their image adjustments:
// replacing the picture, re-colouring it, stepping its brightness and
// contrast and levelling it automatically, each one undo step.
#pragma once

#include "commands/targets/BaseCt.h"

class CFilterParams;

class CBitmapCt : public CBaseCt
{
    DECLARE_DYNAMIC(CBitmapCt)
public:
    CBitmapCt() = default;

    // Brightness and contrast are kept within this range.
    static constexpr int kAdjustLimit = 100;
    static constexpr int kAdjustStep = 5;

    // A new list: the entry after the present list's entries (the entry
    // alone without a list). The caller owns it.
    static CFilterParams* AppendFilter(const CFilterParams* pList, const CFilterParams& entry);

protected:
    // Each selected picture's brightness and contrast moved by the steps, up
    // to the first selected object that is no picture.
    void AdjustBrightnessContrast(int brightnessStep, int contrastStep);
    bool IsSingleObject() const;
    // Automatic levels (by channel values) or contrast (by pixel brightness)
    // appended to the single selected picture's adjustments, one step.
    void AutoAdjust(bool contrast);

    afx_msg void OnReplacePicture();
    afx_msg void OnRecolour();
    afx_msg void OnUpdateRecolour(CCmdUI* pCmdUI);
    afx_msg void OnMoreContrast();
    afx_msg void OnLessContrast();
    afx_msg void OnMoreBrightness();
    afx_msg void OnLessBrightness();
    afx_msg void OnUpdateSingleObject(CCmdUI* pCmdUI);
    afx_msg void OnAutoLevel();
    afx_msg void OnAutoContrast();
    afx_msg void OnUpdateAutoLevel(CCmdUI* pCmdUI);
    afx_msg void OnProperties();
    afx_msg void OnImageAdjustments();
    afx_msg void OnUpdateProperties(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
