// CPrintCt: the print commands of a drawing view. It runs the print sheet
// and, being a print engine itself, prints the view's document with the
// user's choice.
#pragma once

#include "commands/targets/BaseCt.h"
#include "view/print/PrintEngine.h"

class CPrintPropertySheet;

class CPrintCt : public CBaseCt, public CPrintEngine
{
    DECLARE_DYNAMIC(CPrintCt)
public:
    CPrintCt() = default;

    CVectrineDoc* GetPrintDocument() override { return m_pDoc; }

    // Fills the sheet for the document and runs it; false only when it was
    // cancelled. Printing or keeping the settings follows the answer.
    bool RunPrintSheet();

protected:
    // Prepares a sheet as the document and selection ask: the selection's
    // range offered when there is one, the current page and the page count.
    void PrepareSheet(CPrintPropertySheet& sheet);

    afx_msg void OnFilePrint();
    afx_msg void OnPreviewPrint();

    DECLARE_MESSAGE_MAP()
};
