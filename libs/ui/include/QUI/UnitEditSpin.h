// A number box of a dialog: the template's edit control with an up-down
// control made beside it, stepping the number within the range the exchange
// gives. DDX_Unit_Control binds it to a whole number: loading shows the value
// and sets the spin's range; saving reads the text back, and text that is no
// whole number, or a number outside the range, gives the exchange's prompt and
// fails (the dialog stays open).
#pragma once

#include <Common/Unit.h>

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
// A length held in document units and shown as a number in a display unit;
// typed text may name any length unit (a bare number is in the display unit).
// The range is in document units; on saving, text that is no length, or a
// length outside the range, gives the range prompt in the display unit and
// fails the exchange. The up-down control steps whole display units.
void AFXAPI DDX_Unit_Control(CDataExchange* pDX, int nIDC, QUIUnitEditSpin& control, int& value,
                             const QCUnit::UnitId& display, int minimum, int maximum);
