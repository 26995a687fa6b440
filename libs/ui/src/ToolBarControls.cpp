/*
 * Defines the button classes for toolbars and the controls behind four of them. A class of the
 * Control kind carries a Make function that creates the object; its CreateWnd then links it to the
 * bar and command id and creates the window, with the command id as the child id.
 */
#include <QUI/ToolBarControls.h>

#include <QUI/ButtonDefinition.h>

IMPLEMENT_DYNAMIC(QUIToolBarComboBox, CComboBox)
IMPLEMENT_DYNAMIC(QUIToolBarUnitComboBox, QUIUnitCombo)
IMPLEMENT_DYNAMIC(QUIToolbarButtonSpinEditSlider, QUISpinEditSlider)
IMPLEMENT_DYNAMIC(QUIToolBarButtonStatic, CStatic)

namespace {

template <class T>
QUIToolBarButtonWnd* Make()
{
    // The object comes from new and has no window until CreateWnd is called on it; the caller
    // takes charge of it.
    return new T;
}

void UseBarFont(CWnd& control)
{
    // A stock font needs no deletion, so no CFont has to be kept for the life of the control.
    control.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
}

} // namespace

// The three button kinds have no Make function, so the pointer has to be tested before it is
// called.
const QUIButtonClass QUIToolBarButtonClass { "QUIToolBarButton", QUIButtonClass::Button, nullptr };
const QUIButtonClass QUITwoPartButtonClass { "QUITwoPartButton", QUIButtonClass::TwoPart, nullptr };
const QUIButtonClass QUITwoPartFlyoutButtonClass { "QUITwoPartFlyoutButton", QUIButtonClass::TwoPartFlyout, nullptr };
const QUIButtonClass QUIToolBarComboBoxClass { "QUIToolBarComboBox", QUIButtonClass::Control,
                                               &Make<QUIToolBarComboBox> };
const QUIButtonClass QUIToolBarUnitComboBoxClass { "QUIToolBarUnitComboBox", QUIButtonClass::Control,
                                                   &Make<QUIToolBarUnitComboBox> };
const QUIButtonClass QUIToolbarButtonSpinEditSliderClass { "QUIToolbarButtonSpinEditSlider", QUIButtonClass::Control,
                                                           &Make<QUIToolbarButtonSpinEditSlider> };
const QUIButtonClass QUIToolBarButtonStaticClass { "QUIToolBarButtonStatic", QUIButtonClass::Control,
                                                   &Make<QUIToolBarButtonStatic> };

BOOL QUIToolBarComboBox::CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect)
{
    // The bar and command id are set before Create, so they are in place for anything the control
    // sends while it is being created.
    SetButton(pToolBar, definition.commandId);
    if (!Create(definition.WindowStyle() | WS_CHILD, rect, pToolBar, definition.commandId))
        return FALSE;
    // Has to follow Create, because setting a font sends a message to the window.
    UseBarFont(*this);
    return TRUE;
}

BOOL QUIToolBarUnitComboBox::CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect)
{
    SetButton(pToolBar, definition.commandId);
    if (!Create(definition.WindowStyle() | WS_CHILD, rect, pToolBar, definition.commandId))
        return FALSE;
    UseBarFont(*this);
    return TRUE;
}

BOOL QUIToolbarButtonSpinEditSlider::CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition,
                                               const RECT& rect)
{
    // The window is created without WS_VISIBLE; QUIToolBar::PlaceControls shows it when it puts
    // the control over its gap.
    SetButton(pToolBar, definition.commandId);
    m_valueKind = definition.ValueKind();
    // The edit style of the definition is the number box's; the window is
    // the box with its slider.
    if (!Create(WS_CHILD, rect, pToolBar, definition.commandId))
        return FALSE;
    // Equal or reversed limits, such as 0 and 0, leave the control with the range it already has.
    if (definition.RangeMaximum() > definition.RangeMinimum())
        SetRange(definition.RangeMinimum(), definition.RangeMaximum());
    return TRUE;
}

BOOL QUIToolBarButtonStatic::CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect)
{
    // A failed Create below leaves this link in place, and the FALSE result tells the caller that
    // there is no window.
    SetButton(pToolBar, definition.commandId);
    if (!Create(L"", definition.WindowStyle() | WS_CHILD, rect, pToolBar, definition.commandId))
        return FALSE;
    UseBarFont(*this);
    return TRUE;
}
