// String ids of the drawing view and its selection (View.rc2).
#pragma once

#define IDS_SELECTION_EMPTY 392
#define IDS_SELECTION_OBJECTS 663
#define IDS_LAYER_NOT_EDITABLE 471

// Commands of the drawing view.
#define ID_VIEW_SINGLE_PAGE 32776
#define ID_TOOL_POINTER 32786
#define ID_VIEW_ACTIVATED 32989
// Go to page: the Page Manager on its Goto tab.
#define ID_VIEW_GOTO_PAGE 33290

// The Page Manager and its Goto tab.
#define IDS_PAGE_MANAGER 4295
#define IDD_GOTO_PAGE 2501
#define IDC_GOTO_PAGE_COMBO 2517
#define IDS_GOTO_PAGE_UNKNOWN 4296
// Its Insert tab: the count, before or after the reference page (with the
// two pictures of the strip IDB_INSERT_PAGE), and the page to copy from.
#define IDD_INSERT_PAGE 2500
#define IDB_INSERT_PAGE 2502
#define IDC_INSERT_PAGE_COUNT 2511
#define IDC_INSERT_PAGE_BEFORE 2512
#define IDC_INSERT_PAGE_AFTER 2513
#define IDC_INSERT_PAGE_REFERENCE 2520
#define IDC_INSERT_PAGE_COPY_FROM 2521
#define IDC_INSERT_PAGE_BEFORE_PICTURE 2716
#define IDC_INSERT_PAGE_AFTER_PICTURE 2717
#define IDC_INSERT_PAGE_COPY 2718
// Its Delete tab: the count and the first page.
#define IDD_DELETE_PAGE 2688
#define IDC_DELETE_PAGE_FROM 2518
#define IDC_DELETE_PAGE_COUNT 2523
// Undo descriptions of its changes.
#define IDS_UNDO_INSERT_PAGES 1486
#define IDS_UNDO_DELETE_PAGES 1488

// Page commands: the Page Manager with the Insert tab alone. The Page
// Manager with every tab (the menu and the page counter) and the next page
// are the status bar's commands (StatusBarRes.h).
#define ID_PAGE_INSERT 32771
// The right click of a ruler asks the main window for the units menu.
#define ID_RULER_UNITS_MENU 2048

// The zoom dialog: the zoom in percent; its fit button ends it with its own id.
#define IDD_EDIT_ZOOM 2541
#define IDC_EDIT_ZOOM_PERCENT 2581
#define IDC_EDIT_ZOOM_FIT 3001

// The hints-and-tips window and the tips of the drawing view (a tip's
// string has the tip's id).
#define IDD_TIP 2561
#define IDC_TIP_THIS_TIP 3095
#define IDC_TIP_ANY_MORE 3096
#define IDC_TIP_TEXT 3098
#define IDC_TIP_TITLE 3099
#define IDS_TIP_EXPLANATION 672
#define IDS_TIP_TEXT_OBJECTS 202
#define IDS_TIP_COPYING_OBJECTS 207
#define IDS_TIP_LAYER_LOCKED 220
