// Ids of the status bars: their panes' commands and their buttons'
// pictures (StatusBar.rc2, drawn by toolbar/make_toolbar.py).
#pragma once

// Panes of the main window's status bar.
#define ID_PAGE_FIRST 1554
#define ID_PAGE_PREVIOUS 32775
#define ID_PAGE_INDICATOR 1556
#define ID_PAGE_NEXT 32774
#define ID_PAGE_LAST 1553
#define ID_PAGE_MANAGER 1555
#define ID_INDICATOR_OBJECT_NAME 177
#define ID_VIEW_STUDIO_TABS 1996

// Panes of the print preview's status bar.
#define ID_PREVIEW_CLOSE 1559
#define ID_PREVIEW_ZOOM_OUT 1560
#define ID_PREVIEW_ZOOM_IN 1561
#define ID_PREVIEW_ACTUAL_SIZE 1563
#define ID_PREVIEW_FIT_PAGE 1564

// The hint shown while the pointer rests on the page indicator.
#define IDS_PAGE_INDICATOR_HINT 1702

// Button pictures.
#define IDB_STATUS_PREVIOUS_PAGE 636
#define IDB_STATUS_FIRST_PAGE 637
#define IDB_STATUS_LAST_PAGE 638
#define IDB_STATUS_NEXT_PAGE 639
#define IDB_STATUS_PAGE_MANAGER 640
#define IDB_STATUS_ZOOM_OUT 641
#define IDB_STATUS_ZOOM_IN 642
#define IDB_STATUS_ACTUAL_SIZE 643
#define IDB_STATUS_FIT_PAGE 644
#define IDB_STATUS_ZOOM_TOOL 645
#define IDB_STATUS_CLOSE_PREVIEW 748
#define IDB_STATUS_PRINT 749
#define IDB_STATUS_STUDIO_TABS 764
