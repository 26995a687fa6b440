// The data wizard's two-button questions: whether the wizard answers the
// remaining questions itself ("1" or "0"), and whether an object of the
// template stays in the design ("1" or "0").
#pragma once

#include "browser/wizards/DataWizard.h"

// The two radio buttons of a choice page, shared by both kinds.
class CDataWzChoiceQ : public CDataWzPage
{
    DECLARE_DYNAMIC(CDataWzChoiceQ)
public:
    explicit CDataWzChoiceQ(UINT nIDTemplate);

    BOOL OnSetActive() override;

protected:
    // The current answer, and whether the first button is checked.
    CString GetAnswer() const;
    void SetAnswer(LPCTSTR answer);
    BOOL IsFirstChecked() const;
    void CheckButton(int index);

    DECLARE_MESSAGE_MAP()
};

class CDataWzRandomQ : public CDataWzChoiceQ
{
    DECLARE_DYNAMIC(CDataWzRandomQ)
public:
    CDataWzRandomQ();

    // With the answer set, the wizard answers the rest and the last page
    // follows.
    LRESULT OnWizardNext() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CDataWzObjectQ : public CDataWzChoiceQ
{
    DECLARE_DYNAMIC(CDataWzObjectQ)
public:
    CDataWzObjectQ();

    // Keeps or drops the object with even chances.
    void ChooseRandomAnswer() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
