// The library's control buttons, made by the toolbar manager from button
// definitions: a combo box (plain or flat), a combo box of measures, a
// spin-edit slider and a static text. Each tells its parent (the bar, which
// passes it on to the frame) what the user did as its window kind does.
#pragma once

#include <QUI/SpinEditSlider.h>
#include <QUI/ToolBarButtonWnd.h>
#include <QUI/UnitCombo.h>

class QUIToolBarComboBox : public CComboBox, public QUIToolBarButtonWnd
{
    DECLARE_DYNAMIC(QUIToolBarComboBox)
public:
    QUIToolBarComboBox() = default;
    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override;
};

class QUIToolBarUnitComboBox : public QUIUnitCombo, public QUIToolBarButtonWnd
{
    DECLARE_DYNAMIC(QUIToolBarUnitComboBox)
public:
    QUIToolBarUnitComboBox() = default;
    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override;
};

class QUIToolbarButtonSpinEditSlider : public QUISpinEditSlider, public QUIToolBarButtonWnd
{
    DECLARE_DYNAMIC(QUIToolbarButtonSpinEditSlider)
public:
    // The slider's room beside the number box of the definition's width.
    static constexpr int kSliderWidth = 84;

    QUIToolbarButtonSpinEditSlider() = default;
    // A range of 0 to 0 is left to be set while the program runs.
    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override;
    int GetValueKind() const { return m_valueKind; }

private:
    int m_valueKind { 0 };
};

class QUIToolBarButtonStatic : public CStatic, public QUIToolBarButtonWnd
{
    DECLARE_DYNAMIC(QUIToolBarButtonStatic)
public:
    // The width of a static whose definition leaves it to its text.
    static constexpr int kDefaultWidth = 80;

    QUIToolBarButtonStatic() = default;
    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override;
};
