// Identifiers of the plotter plug-in's resources. The plug-in carries the
// same script as its localised library, so the two always agree.
#pragma once

// Strings.
#define IDS_HPGL_SHEET_CAPTION      1000
#define IDS_HPGL_BLACK              1002
#define IDS_HPGL_BLUE               1003
#define IDS_HPGL_RED                1004
#define IDS_HPGL_GREEN              1005
#define IDS_HPGL_MAGENTA            1006
#define IDS_HPGL_YELLOW             1007
#define IDS_HPGL_CYAN               1008
#define IDS_HPGL_BROWN              1009
#define IDS_HPGL_UNUSED             1010
#define IDS_HPGL_CUSTOM             1011
#define IDS_HPGL_PROGRESS           1012

// Dialog templates.
#define IDD_HPGL_PAGE               1008
#define IDD_HPGL_PENS               1009

// The Page page.
#define IDC_HPGL_CENTRE             1011
#define IDC_HPGL_BOTTOM_LEFT        1012
#define IDC_HPGL_UNITS              1013
#define IDC_HPGL_PAGE_LIST          1014
#define IDC_HPGL_UNITS_SPIN         1016
#define IDC_HPGL_RESOLUTION         1017
#define IDC_HPGL_RESOLUTION_SPIN    1018
#define IDC_HPGL_RESOLUTION_UNIT    1019

// The Pens page.
#define IDC_HPGL_PEN_LIST           1000
#define IDC_HPGL_PEN_COLOUR         1001
#define IDC_HPGL_PEN_WIDTH          1002
#define IDC_HPGL_PEN_VELOCITY       1003
#define IDC_HPGL_PEN_UNUSED         1004
#define IDC_HPGL_PEN_RESET          1005
#define IDC_HPGL_PEN_WIDTH_SPIN     1006
#define IDC_HPGL_PEN_VELOCITY_SPIN  1007
#define IDC_HPGL_LIBRARY            1008
#define IDC_HPGL_LIBRARY_SAVE       1009
#define IDC_HPGL_LIBRARY_DELETE     1010
