// Identifiers of the dialog tests' resources.
#pragma once

// Numbers the dialog templates and controls that the dialog tests look up by value, for instance
// IDD_NAVIGATE and IDD_CENTERED through MAKEINTRESOURCEW in the modal owner test. Templates count
// from 100, damaged ones from 120 and controls from 1001, and within each of these groups a number
// must stay unique.
#define IDD_LAYOUT_EX 100
#define IDD_LAYOUT_CLASSIC 101
#define IDD_NAVIGATE 102
#define IDD_DATA 103
#define IDD_OUTER 104
#define IDD_INNER 105
#define IDD_ALL_CONTROLS 106
#define IDD_PAGE 107
#define IDD_HOST 108
#define IDD_LAYOUT_LARGE 109
#define IDD_CENTERED 110
#define IDD_CHOICES 111
#define IDD_MISSING_CLASS 112
#define IDD_MISSING_CLASS_OK 113

// Damaged templates: each is RT_DIALOG data that does not hold together.
#define IDD_BAD_EMPTY 120
#define IDD_BAD_HEADER 121
#define IDD_BAD_TITLE 122
#define IDD_BAD_ITEMS 123
#define IDD_BAD_FONT 124
#define IDD_BAD_ITEM_DATA 125
#define IDD_BAD_COUNT 126

// Control identifiers start well above IDOK (1) and IDCANCEL (2), so a dialog procedure can tell
// them apart in LOWORD(wParam) of WM_COMMAND.
#define IDC_NAME 1001
#define IDC_COUNT 1002
#define IDC_SCALE 1003
#define IDC_RED 1004
#define IDC_GREEN 1005
#define IDC_BLUE 1006
#define IDC_OUTLINE 1007
#define IDC_LIST 1008
#define IDC_COMBO 1009
#define IDC_LABEL 1010
#define IDC_NESTED 1011
#define IDC_PLACEHOLDER 1012
#define IDC_PAGE_EDIT 1013
#define IDC_WIDTH 1014
#define IDC_RATIO 1015
#define IDC_NOTE 1016
#define IDC_PAGE 1017
#define IDC_DROPLIST 1018
#define IDC_SCROLL 1019
#define IDC_GROUP 1020
#define IDC_ICON 1021
#define IDC_MULTI 1022
#define IDC_STATE3 1023
#define IDC_HOST_EDIT 1024
