// Edit Database: the wizards' database as text, one field a line, with a hint
// that gives the form of a line.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CEditDatabaseDialog : public CAnsweredDialog
{
public:
    explicit CEditDatabaseDialog(CWnd* pParent = nullptr);

    // The text shown and, after OK, the text edited (32000 characters at most).
    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
