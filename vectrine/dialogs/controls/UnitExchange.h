// Dialog data exchange of measured values: the text of an edit, list box or
// combo box read as a measurement in a unit and stored in a value of one of
// the exchange kinds, and the range check that names both bounds in the
// unit the user sees.
#pragma once

#include <afxdialog.h>
#include <afxwin.h>

// Value kinds of DDX_UnitValue.
enum : int {
    kUnitValueShort = 0,
    kUnitValueInt = 1,
    kUnitValueFloat = 2,
    kUnitValueDouble = 3,
    kUnitValueUShort = 4,
    kUnitValueUInt = 5,
};

// Control kinds: an edit's text, the selected list item, a combo's text.
enum : int {
    kUnitControlEdit = 0,
    kUnitControlList = 1,
    kUnitControlCombo = 2,
};

void GetControlText(LPWSTR buffer, int length, HWND window, int controlKind);
void SetControlText(LPCWSTR text, HWND window, int controlKind);

// Loading shows the current value (only when the text differs); saving
// parses the text, clamps it to the value kind and stores it at pValue.
void AFXAPI DDX_UnitValue(CDataExchange* pDX, HWND window, int unit, void* pValue, double current, int precision,
                          int width, int valueKind, int controlKind);
void AFXAPI DDX_UnitValueById(CDataExchange* pDX, int nIDC, int unit, void* pValue, double current, int precision,
                              int width, int valueKind, int controlKind);

// On saving, a value outside minimum..maximum gives the range message and
// fails the exchange; a value on a bound passes.
void AFXAPI DDV_UnitRange(CDataExchange* pDX, double value, int unit, double minimum, double maximum);

// The value clamped to the value kind's range and rounded as that kind
// stores it (truncated for 16-bit kinds, half away from zero for 32-bit).
double ClampUnitValue(double value, int valueKind);
