// Identifiers of the sheets test's resources.
#define IDD_WIZ_NAME 100
#define IDD_WIZ_OPTIONS 101
#define IDD_WIZ_EXTRA 102
#define IDD_WIZ_DONE 103
#define IDD_PAGE_GENERAL 110
#define IDD_PAGE_COLOUR 111
#define IDD_PAGE_EXPORT 112
#define IDD_HOST 120
#define IDD_PREVIEW 130

// The values from 1001 to 1006 stay clear of the 100 to 130 above and the 2001 below, so no two
// identifiers share a number.
#define IDC_NAME 1001
#define IDC_OPTION 1002
#define IDC_VALUE 1003
#define IDC_SHEET_AREA 1004
#define IDC_PREVIEW_TEXT 1005
#define IDC_SUMMARY 1006

#define IDS_SHEET_TITLE 2001
