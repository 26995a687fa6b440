// The toolbar manager of a frame: the default toolbars the program defines
// (title, sides they dock on, where they start, their buttons), the buttons
// its button definitions describe (flyout buttons, and the controls it makes
// over gaps of the bars: combo boxes, sliders, statics, the program's own),
// floating bars, and the layout kept in the registry below the control-bar
// manager's key.
#pragma once

#include <QUI/ButtonDefinition.h>
#include <QUI/ToolBar.h>

#include <map>
#include <memory>
#include <vector>

class QUIToolBarButtonWnd;

class QUIToolBarManager
{
public:
    // The meaning of the four flags of a default toolbar.
    enum Flag : int {
        FlagGripper = 0,  // the bar may be dragged (floated)
        FlagVisible = 1,  // shown until the layout says otherwise
        FlagCustomise = 2,  // listed where the user chooses toolbars
        FlagDynamic = 3,  // its buttons are replaced while the program runs
    };

    QUIToolBarManager();
    ~QUIToolBarManager();

    // The definitions up to the one whose class is null are copied.
    BOOL Create(CFrameWnd* pFrame, const QUIButtonDefinition* pDefinitions);
    // The pictures of the bars defined from now on.
    void SetBitmapManager(const QUIBitmapManager* pBitmaps) { m_pBitmaps = pBitmaps; }
    CFrameWnd* GetFrame() const { return m_pFrame; }

    // A default toolbar docked on a side (CBRS_ALIGN_...), after the bar
    // afterId on that side when given (0: none).
    BOOL DefineDefaultToolBar(UINT id, LPCTSTR title, DWORD dockSides, DWORD dockedIn, UINT afterId, int flag1,
                              int flag2, int flag3, int flag4, const UINT* pButtons, int count);

    QUIToolBar* GetToolBar(UINT id) const;
    std::vector<UINT> GetToolBarIds() const;
    bool GetFlag(UINT id, int flag) const;
    UINT GetAfter(UINT id) const;

    // The definition of a command's button, null for a plain button.
    const QUIButtonDefinition* GetButtonDefinition(UINT commandId) const;
    // Replaces a bar's buttons (0 a separator). Commands whose definition
    // is a control get it over their gap: made the first time a bar shows
    // the command and kept until the manager goes; the controls the bar no
    // longer shows are hidden.
    BOOL SetBarButtons(UINT id, const UINT* pButtons, int count);
    // The control made for a command, null before it was made or for other
    // buttons.
    QUIToolBarButtonWnd* GetControl(UINT commandId) const;
    CWnd* GetControlWnd(UINT commandId) const;
    // The bar holding a flyout button of the command; null when the command
    // is no flyout button of a bar.
    QUIToolBar* GetFlyoutBar(UINT commandId) const;
    // Makes every button of the command send a notification (or its command again).
    void SetSendNotify(UINT commandId, BOOL bNotify);

    // Shows a bar; a floating bar partly off the screen moves back onto it
    // first (100 pixels in from the edge it crossed).
    void ShowToolBar(UINT id, BOOL bShow);
    BOOL FloatToolBar(UINT id, CPoint screenPoint);

    // The layout (visibility, side, floating position of every bar) in
    // section <control-bar key>\section\entry. A damaged record leaves that
    // bar as defined.
    void SaveLayout(LPCTSTR section, LPCTSTR entry) const;
    void LoadLayout(LPCTSTR section, LPCTSTR entry);

private:
    struct Bar
    {
        std::unique_ptr<QUIToolBar> bar;
        UINT id { 0 };
        UINT after { 0 };
        int flags[4] {};
    };
    const Bar* Find(UINT id) const;
    // The control of a definition, made on the bar when missing; the gap's width.
    QUIToolBarButtonWnd* MakeControl(QUIToolBar* pBar, const QUIButtonDefinition& definition, int& width);

    static CString LayoutSection(LPCTSTR section, LPCTSTR entry);

    CFrameWnd* m_pFrame { nullptr };
    const QUIBitmapManager* m_pBitmaps { nullptr };
    std::vector<QUIButtonDefinition> m_definitions;
    std::vector<Bar> m_bars;
    std::map<UINT, std::unique_ptr<QUIToolBarButtonWnd>> m_controls;
};
