// Ids of the page, view, shadow, QuickShape, help and manager command
// targets of the drawing view (MenuTargets.rc2).
#pragma once

// The shadow context toolbar's preset list: entry 0 removes the shadow,
// entry k places it as preset k - 1.
#define ID_CONTEXT_SHADOW_PRESETS 492
#define IDS_REMOVE_SHADOW 1380

// The QuickShape context toolbar: "Reset " and the shape's type name.
#define IDS_QS_RESET 1387
// The paper-size box's name for a sheet of no listed paper.
#define IDS_PAPER_CUSTOM 1381
// A workspace's file name that is no name.
#define IDS_WORKSPACE_BAD_CHARACTERS 1382

// Page commands: the paper's orientation and the page hint, which the ruler
// tool creates.
#define ID_PAGE_PORTRAIT 1787
#define ID_PAGE_LANDSCAPE 1786
#define ID_PAGE_HINT 33004

// View commands: fixed zooms (50, 75, 100, 200, 400 and 800 %), the page's
// width, the selection, the zoom dialog and boxes, snapping and the grid,
// the object defaults from the selection, and the web objects.
#define ID_VIEW_ZOOM_50 32350
#define ID_VIEW_ZOOM_75 32351
#define ID_VIEW_ACTUAL_SIZE 32352
#define ID_VIEW_ZOOM_200 32353
#define ID_VIEW_ZOOM_400 32354
#define ID_VIEW_ZOOM_800 32355
#define ID_VIEW_PAGE_WIDTH 170
#define ID_VIEW_ZOOM_SELECTION 32994
#define ID_VIEW_ZOOM_DIALOG 33288
#define ID_VIEW_ZOOM_BOX_DIALOG 33007
#define ID_VIEW_ZOOM_BOX 32784
#define ID_VIEW_SNAPPING 32827
#define ID_VIEW_SNAPPING_GRID 32832
#define ID_VIEW_UPDATE_DEFAULTS 33143
#define ID_VIEW_PALETTE_ZOOM 33154
#define ID_VIEW_WEB_OBJECTS 2235
#define ID_VIEW_TOOLBARS 32988
#define IDS_VIEW_ZOOM_MENU 696

// Help: the check for a newer version of the program.
#define ID_HELP_CHECK_UPDATE 1938

// File: the drawing or animation as a web page in the user's browser.
#define ID_FILE_PREVIEW_BROWSER 1309

// Frames: stepping between them and the animation's preview.
#define ID_FRAME_NEXT 1076
#define ID_FRAME_PREVIOUS 1077
#define ID_FRAME_PREVIEW 1078

// The managers: colours, schemes (not offered) and colour management.
#define ID_COLOUR_MANAGER 1574
#define ID_SCHEME_MANAGER 1573
#define ID_COLOUR_MANAGEMENT 1709
// The colour panes' request for the colour manager (a studio notification).
#define STUDIO_COLOUR_MANAGER 0x15

// The category commands of the studio's pane menus, which the pane whose
// menu is open carries out: gallery and style categories and folders,
// bitmap categories, palettes and pressure profiles.
#define ID_GALLERY_ADD_CATEGORY 1788
#define ID_GALLERY_DELETE_CATEGORY 1791
#define ID_STYLES_ADD_CATEGORY 1961
#define ID_STYLES_DELETE_CATEGORY 1964
#define ID_BITMAP_ADD_CATEGORY 1890
#define ID_BITMAP_DELETE_CATEGORY 1891
#define ID_PALETTE_DELETE 1894
#define ID_PALETTE_ADD 1895
#define ID_PRESSURE_ADD_PROFILE 2001
#define ID_PRESSURE_MANAGE_PROFILES 2003

// Insert > Picture: the scanner's source and a scan.
#define ID_TWAIN_SELECT_SOURCE 1927
#define ID_TWAIN_ACQUIRE 33149

// File: Export for CAD/CAM (DWG, DXF and the plotter's HPGL).
#define ID_FILE_EXPORT_CAD 1985

// Insert > Picture: a Photo CD image; the sibling 3-D program's object.
#define ID_INSERT_PHOTO_CD 33146
// The picture wizard: a Photo CD image, a scan or a picture file.
#define ID_INSERT_PICTURE_WIZARD 33147
// Insert > Picture: a picture traced into shapes.
#define ID_INSERT_AUTOTRACE 33152
#define ID_INSERT_CUBARY 917
