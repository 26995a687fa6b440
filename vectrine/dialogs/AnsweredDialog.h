// CAnsweredDialog: a modal dialog that a scripted answer can fill in. When an
// answer is set for the dialog's template, it runs as soon as the controls
// hold their first values; it sets them as a user would and returns the
// button that ends the dialog (IDOK reads the controls back, as a click does).
#pragma once

#include <afxwin.h>
#include <afxdialog.h>

#include <functional>

class CAnsweredDialog : public CDialog
{
public:
    using Answer = std::function<int(CDialog&)>;

    // An empty answer lets the dialog run for a person again.
    static void SetAnswer(UINT templateId, Answer answer);

    BOOL OnInitDialog() override;

protected:
    CAnsweredDialog(UINT templateId, CWnd* pParent) : CDialog(templateId, pParent), m_nTemplate(templateId) {}

    // The controls are made and hold their first values: a dialog's own set-up
    // goes here, before any answer sees the controls.
    virtual void OnControlsReady() {}

private:
    UINT m_nTemplate;
};
