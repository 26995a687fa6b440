// The button definition table a program hands the toolbar manager: for each
// command that needs more than a plain button, the class of its button and
// that class's parameters. A class is one of the library's button kinds, or
// a control of the program's own made by its creation function. The table
// ends with a definition whose class is null.
#pragma once

#include <afxwin.h>

class QUIToolBarButtonWnd;

struct QUIButtonClass
{
    enum Kind : int {
        Button,  // a plain button of the bar
        TwoPart,  // a button that keeps its command's state
        TwoPartFlyout,  // a button whose press tells the frame to show its flyout
        Control,  // a window over a gap of the bar, made by Create
    };
    const char* name;
    Kind kind;
    // Makes a new control (Control kind only); the manager owns it.
    QUIToolBarButtonWnd* (*create)();
};

// The library's button classes.
extern const QUIButtonClass QUIToolBarButtonClass;
extern const QUIButtonClass QUITwoPartButtonClass;
extern const QUIButtonClass QUITwoPartFlyoutButtonClass;
extern const QUIButtonClass QUIToolBarComboBoxClass;
extern const QUIButtonClass QUIToolBarUnitComboBoxClass;
extern const QUIButtonClass QUIToolbarButtonSpinEditSliderClass;
extern const QUIButtonClass QUIToolBarButtonStaticClass;

// The window kinds a control definition names (field 8).
enum QUIControlWindow : UINT {
    QUIWindowNone = 0,
    QUIWindowComboBox = 1,
    QUIWindowStatic = 2,
    QUIWindowFlatComboBox = 3,
};

// Fifteen 32-bit fields: class, command, style flags and twelve class
// parameters (fields 4 to 15, zero where the class takes none).
struct QUIButtonDefinition
{
    const QUIButtonClass* pClass;
    UINT commandId;
    DWORD style;
    DWORD params[12];

    DWORD Field(int field) const { return field >= 4 && field <= 15 ? params[field - 4] : 0; }
    // Flyout buttons.
    UINT FlyoutResource() const { return Field(4); }
    int FlyoutEntries() const { return static_cast<int>(Field(5)); }
    UINT FlyoutDefault() const { return Field(6); }
    // Controls: width and height (the drop-down's height for combo boxes),
    // window kind and window style.
    int Width() const { return static_cast<int>(Field(6)); }
    int Height() const { return static_cast<int>(Field(7)); }
    UINT WindowKind() const { return Field(8); }
    DWORD WindowStyle() const { return Field(9); }
    // Spin-edit sliders: two layout values, the value range and kind.
    int LayoutValue(int which) const { return static_cast<int>(Field(which == 0 ? 4 : 5)); }
    int RangeMinimum() const { return static_cast<int>(Field(11)); }
    int RangeMaximum() const { return static_cast<int>(Field(12)); }
    int ValueKind() const { return static_cast<int>(Field(13)); }
    // Colour flyouts.
    int ColourRows() const { return static_cast<int>(Field(5)); }
};
