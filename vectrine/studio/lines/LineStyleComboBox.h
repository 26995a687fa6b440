// CLineStyleComboBox: the line-style combo box of the line context toolbar
// (the pattern, the line start and the line end). The toolbar manager makes
// it through its class record; the list closing and a new selection reach
// the line command target as the button's notifications.
#pragma once

#include <QuarnUiGdi/LineStylesCombo.h>

#include <QUI/ButtonDefinition.h>
#include <QUI/ToolBarButtonWnd.h>

class CLineStyleComboBox : public QuarnUiGdi::CLineStylesCombo, public QUIToolBarButtonWnd
{
    DECLARE_DYNAMIC(CLineStyleComboBox)
public:
    CLineStyleComboBox();
    ~CLineStyleComboBox() override;

    static const QUIButtonClass ButtonClass;

    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
