// A number box of a dialog: the template's edit control with an up-down
// control made beside it, stepping the number within the range the exchange
// gives. DDX_Unit_Control binds it to a whole number: loading shows the value
// and sets the spin's range; saving reads the text back, and text that is no
// whole number, or a number outside the range, gives the exchange's prompt and
// fails (the dialog stays open).
#pragma once

#include <afxcmn.h>
#include <afxdialog.h>
#include <afxwin.h>

class QUIUnitEditSpin : public CEdit
{
    DECLARE_DYNAMIC(QUIUnitEditSpin)
public:
    QUIUnitEditSpin() = default;
    ~QUIUnitEditSpin() override;

    // Makes the up-down control beside the edit once the edit is attached;
    // the range is kept in both.
    void SetRange(int minimum, int maximum);
    int GetMinimum() const { return m_nMin; }
    int GetMaximum() const { return m_nMax; }
    CSpinButtonCtrl& GetSpin() { return m_spin; }

private:
    void EnsureSpin();

    CSpinButtonCtrl m_spin;
    int m_nMin { 0 };
    int m_nMax { 100 };
};

void AFXAPI DDX_Unit_Control(CDataExchange* pDX, int nIDC, QUIUnitEditSpin& control, int& value, int minimum,
                             int maximum);
