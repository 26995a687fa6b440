// CAddToFillGalDial: asks the name under which a fill goes into the gallery
// of its kind (none for a shared picture), shows the fill and proposes the
// first name of its kind the gallery does not hold; a name the gallery holds
// is refused and the dialog stays open. After OK (or at once, when the dialog
// is not shown) the table, the name and the fill are read.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class CFillPreviewWnd;
class CFillTableBase;

class CAddToFillGalDial : public CAnsweredDialog
{
public:
    // An empty suggested name lets the dialog propose one.
    CAddToFillGalDial(const QuarnGDI::CFill& fill, LPCTSTR name, CWnd* pParent = nullptr);
    ~CAddToFillGalDial() override;

    // The gallery of the fill's kind; null for a shared picture.
    static CFillTableBase* TableOf(const QuarnGDI::CFill& fill);

    CFillTableBase* GetTable() const { return m_pTable; }
    const QuarnGDI::CFill& GetFill() const { return *m_pFill; }
    const CString& GetName() const { return m_strName; }

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    std::unique_ptr<CFillPreviewWnd> m_pPreview;
    std::unique_ptr<QuarnGDI::CFill> m_pFill;
    CString m_strName;
    CFillTableBase* m_pTable { nullptr };
};
