// The import wizard: leads the user to a picture's source (a Photo CD
// gallery, a scanner, or a file of a chosen type, grouped or not) and asks
// whether to show itself again. It only collects the choices; the caller
// runs the import after Finish.
#pragma once

#include "browser/wizards/WizardPage.h"

class CImportWiz;

class CImportWFirst : public CWizardPage
{
public:
    explicit CImportWFirst(CImportWiz* pWizard);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSourceClicked();
    DECLARE_MESSAGE_MAP()

private:
    void ShowHint();
    CImportWiz* m_pWizard;
};

class CImportWType : public CWizardPage
{
public:
    explicit CImportWType(CImportWiz* pWizard);
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;

    // The picture types of the buttons, in order; the last is any other.
    static constexpr int TypeCount = 8;
    static LPCTSTR TypeOf(int button);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CImportWiz* m_pWizard;
    int m_type { TypeCount - 1 };
};

class CImportWGroup : public CWizardPage
{
public:
    explicit CImportWGroup(CImportWiz* pWizard);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CImportWiz* m_pWizard;
};

class CImportWLast : public CWizardPage
{
public:
    explicit CImportWLast(CImportWiz* pWizard);
    LRESULT OnWizardBack() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CImportWiz* m_pWizard;
};

class CImportWiz : public CWizardSheet
{
public:
    enum Source { PhotoCd = 0, Scanner = 1, PictureFile = 2 };

    explicit CImportWiz(CWnd* pParent = nullptr);

    // Whether the import filter (1-based in the registry's import list) is
    // none, or a vector filter: such files get the group page.
    bool NeedsGrouping() const;

    int m_source { 0 };
    // 1-based; 0 or less for none. The caller sets the last one used.
    int m_importFilter { 0 };
    int m_group { 0 };
    int m_dontShowAgain { 0 };

    CImportWFirst m_first;
    CImportWType m_type;
    CImportWGroup m_groupPage;
    CImportWLast m_last;
};
