// The toolbar manager of a frame: the default toolbars the program defines
// (title, sides they dock on, where they start, their buttons), the flyout
// buttons, the control buttons, floating bars, and the layout kept in the
// registry below the control-bar manager's key.
#pragma once

#include <QUI/ToolBar.h>

#include <memory>
#include <vector>

// One entry of the button map: a command with its three values.
struct QUIButtonMapEntry
{
    UINT commandId;
    UINT value1;
    UINT value2;
    UINT value3;
};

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

    BOOL Create(CFrameWnd* pFrame, const QUIButtonMapEntry* pMap, int count);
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

    // The button map's entry of a command, null when it has none; such
    // commands are flyout buttons.
    const QUIButtonMapEntry* GetButtonMapEntry(UINT commandId) const;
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
    static CString LayoutSection(LPCTSTR section, LPCTSTR entry);

    CFrameWnd* m_pFrame { nullptr };
    const QUIBitmapManager* m_pBitmaps { nullptr };
    std::vector<QUIButtonMapEntry> m_map;
    std::vector<Bar> m_bars;
};
