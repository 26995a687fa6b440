// The border wizard's four pages: the design's source, the border's place,
// a design from the library (with a preview), and the style of a design made
// from the selection. Each takes the shared record.
#pragma once

#include "browser/wizards/BorderEntry.h"
#include "browser/wizards/WizardPage.h"
#include "dialogs/controls/EditUnit.h"

#include <memory>
#include <vector>

class CBaseDo;
class CBorderWizardInfo;
class CDoPane;

class CBorderWType : public CWizardPage
{
public:
    explicit CBorderWType(CBorderWizardInfo* pInfo);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CBorderWizardInfo* m_pInfo;
};

class CBorderWPage : public CWizardPage
{
public:
    explicit CBorderWPage(CBorderWizardInfo* pInfo);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CBorderWizardInfo* m_pInfo;
};

class CBorderWPredefined : public CWizardPage
{
public:
    explicit CBorderWPredefined(CBorderWizardInfo* pInfo);
    ~CBorderWPredefined() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;

    const std::vector<CBorderEntry>& GetEntries() const { return m_entries; }
    CDoPane* GetPreviewPane() const { return m_pPreview.get(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDesignChosen();
    afx_msg void OnWidthFinished();
    DECLARE_MESSAGE_MAP()

private:
    Kernel::CPtr<CBaseDo> LoadPiece(const CString& file, int size) const;

    CBorderWizardInfo* m_pInfo;
    std::vector<CBorderEntry> m_entries;
    CEditUnit m_widthEdit;
    std::unique_ptr<CDoPane> m_pPreview;
};

class CBorderWStyle : public CWizardPage
{
public:
    explicit CBorderWStyle(CBorderWizardInfo* pInfo);
    ~CBorderWStyle() override;

    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    BOOL OnWizardFinish() override;

    // The style flags of the style buttons, in button order.
    static const int StyleFlags[6];
    CDoPane* GetPreviewPane() const { return m_pPreview.get(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnStyleClicked(UINT id);
    afx_msg void OnWidthFinished();
    DECLARE_MESSAGE_MAP()

private:
    CBorderWizardInfo* m_pInfo;
    CEditUnit m_widthEdit;
    std::unique_ptr<CDoPane> m_pPreview;
    int m_style { 0 };
    int m_width { 36000 };
};

// The width a new border starts with: the edited border's, else a quarter
// inch around a selection or at a custom place, half an inch for the page.
int InitialBorderWidth(const CBorderWizardInfo& info);
