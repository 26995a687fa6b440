// The three tables the main frame hands the toolbar manager: the button
// definitions (which commands get more than a plain button, and how), the
// command pictures, and the six default toolbars.
#pragma once

#include <QUI/BitmapManager.h>
#include <QUI/ButtonDefinition.h>

#include <afxwin.h>

// Ends with a definition whose class is null.
extern const QUIButtonDefinition g_buttonDefinitions[];
int GetButtonDefinitionCount();

extern const QUICommandBitmap g_commandPictures[];
int GetCommandPictureCount();
// The toolbar strips whose pictures follow the command pictures.
extern const UINT g_toolBarStrips[4];

struct CDefaultToolBar
{
    UINT id;
    UINT nameId;  // string resource of the bar's name
    int count;
    const UINT* commands;  // 0 is a separator
    DWORD dockStyle;  // the sides it may dock on (CBRS_ALIGN_...)
    UINT dockBar;  // the dock bar it starts in (AFX_IDW_DOCKBAR_...)
    UINT rightOf;  // the bar it starts to the right of, 0 for none
    int flags[4];  // the toolbar manager's four flags
};

extern const CDefaultToolBar g_defaultToolBars[6];

// The bars' ids.
enum : UINT {
    kStandardToolBar = 59392,
    kDrawingToolBar = 59396,
    kAnimationToolBar = 59398,
    kViewToolBar = 59401,
    kContextToolBar = 59402,
    kWebToolBar = 59397,
};

// The side of the frame a dock bar lies on (CBRS_ALIGN_...).
DWORD DockBarSide(UINT dockBar);
