// Two dialogs that ask for a name: "New Category Name" for a gallery
// table's new category (at most 128 characters) and "Add Effect" for the
// instant effect made of an object's filter effects.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CAddCategoryDlg : public CAnsweredDialog
{
public:
    static constexpr int kMaxName = 128;

    explicit CAddCategoryDlg(CWnd* pParent = nullptr);

    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CAddInstantEffectDlg : public CAnsweredDialog
{
public:
    explicit CAddInstantEffectDlg(CWnd* pParent = nullptr);

    void SetName(const CString& name) { m_strName = name; }
    const CString& GetName() const { return m_strName; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CString m_strName;
};
