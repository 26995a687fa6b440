// OptionsManagerPage: a page of the Options dialog. It knows the document of
// the view the dialog was opened for (null without one) and the dialog,
// whose working drawing scale several pages share. OK reads the controls
// back into the page's values.
#pragma once

#include <QUI/PageDlg.h>

class CVectrineDoc;
class OptionsManager;

class OptionsManagerPage : public QUIPageDlg
{
    DECLARE_DYNAMIC(OptionsManagerPage)
public:
    OptionsManagerPage(UINT templateId, CVectrineDoc* pDoc, OptionsManager* pManager);

    virtual void SetDocument(CVectrineDoc* pDoc) { m_pDoc = pDoc; }
    virtual CVectrineDoc* GetDocument() const { return m_pDoc; }
    OptionsManager* GetManager() const { return m_pManager; }

    void OnOK() override;

private:
    CVectrineDoc* m_pDoc;
    OptionsManager* m_pManager;
};
