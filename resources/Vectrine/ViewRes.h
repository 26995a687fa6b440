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
#define ID_VIEW_GOTO_PAGE 33289

// The Page Manager and its Goto tab.
#define IDS_PAGE_MANAGER 4295
#define IDD_GOTO_PAGE 2501
#define IDC_GOTO_PAGE_COMBO 2517
// The right click of a ruler asks the main window for the units menu.
#define ID_RULER_UNITS_MENU 2048

// The zoom dialog: the zoom in percent; its fit button ends it with its own id.
#define IDD_EDIT_ZOOM 2580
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
