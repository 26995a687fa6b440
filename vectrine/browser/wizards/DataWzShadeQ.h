// The data wizard's shade and contrast questions: five values on radio
// buttons, optionally previewed on the wizard's current fill.
#pragma once

#include "browser/wizards/DataWizard.h"

#include <memory>

class CFillPreviewWnd;

class CDataWzShadeQ : public CDataWzPage
{
    DECLARE_DYNAMIC(CDataWzShadeQ)
public:
    CDataWzShadeQ();
    ~CDataWzShadeQ() override;

    BOOL OnSetActive() override;
    void ChooseRandomAnswer() override;

    static const int kValues = 5;
    // Checks the value's button (the first when none has it), writes the
    // value as the answer and shows it on the preview.
    void SetShadeValue(int value);
    CFillPreviewWnd* GetPreview() const { return m_pPreview.get(); }

protected:
    CDataWzShadeQ(UINT nIDTemplate, const int (&values)[kValues], int emptyValue, bool contrast);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    const int* m_values;
    int m_emptyValue;
    bool m_contrast;
    std::unique_ptr<CFillPreviewWnd> m_pPreview;
    BOOL m_previewOn { FALSE };
};

class CDataWzContrastQ : public CDataWzShadeQ
{
    DECLARE_DYNAMIC(CDataWzContrastQ)
public:
    CDataWzContrastQ();
};
