// CVnColourDlg: the colour selector the fill and line colour commands open:
// a colour (as six hexadecimal digits, red first) or no colour. After OK the
// chosen colour is read; it is null when "No colour" was chosen.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class CVectrineDoc;

class CVnColourDlg : public CAnsweredDialog
{
public:
    // pColour: the colour shown first (copied); null shows no colour.
    CVnColourDlg(CVectrineDoc* pDoc, const QuarnGDI::CColour* pColour, BOOL flags, CWnd* pParent, int reserved = 0);
    ~CVnColourDlg() override;

    // The chosen colour; null for no colour.
    const QuarnGDI::CColour* GetColour() const { return m_pColour.get(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CVectrineDoc* m_pDoc;
    std::unique_ptr<QuarnGDI::CColour> m_pColour;
};
