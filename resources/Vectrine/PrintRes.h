// Ids of printing: output file names, progress texts and the progress
// dialog (Print.rc2).
#pragma once

#define IDS_PRINT_SHEET_FILE 1248
#define IDS_PRINT_SEPARATION_FILE 1249
// The file of one page of an EPS job of several pages.
#define IDS_PRINT_EPS_PAGE_FILE 1251
#define IDS_PRINT_PROGRESS_SEPARATION 1250
#define IDS_PRINT_PSHEADER_FILE 1256
#define IDS_PRINT_PROGRESS_PAGE 1547
#define IDS_PRINT_FILTER_PS 1257
#define IDS_PRINT_FILTER_EPS 1258
#define IDS_PRINT_FAILED_TO_FINISH 1259
#define IDS_PRINT_ON_PORT 61504
#define IDS_PRINT_TO_FILE 61513
#define IDS_PRINT_FAILED_TO_START 61514
#define IDS_PRINT_TO_FILE_TITLE 61515

#define IDD_PRINTING 30722
#define IDC_PRINTING_TITLE 201
#define IDC_PRINTING_PRINTER 202
#define IDC_PRINTING_DESTINATION 203
#define IDC_PRINTING_PROGRESS 204

// The no-printer message of the print commands.
#define IDS_PRINT_NO_PRINTER 61702
// The print sheet's warning when the page does not fit the paper.
#define IDS_PRINT_PAGE_DOES_NOT_FIT 1229

// The print sheet's page.
#define IDD_PRINT_GENERAL 30723
#define IDC_PRINT_PRINTER 8400
#define IDC_PRINT_RANGE_ALL 8401
#define IDC_PRINT_RANGE_CURRENT 8402
#define IDC_PRINT_PAGES_RADIO 8403
#define IDC_PRINT_RANGE_SELECTION 8404
#define IDC_PRINT_PAGES 8405
#define IDC_PRINT_DESTINATION 8406
#define IDC_PRINT_COPIES 8407
#define IDC_PRINT_SHEETS 8408
#define IDC_PRINT_REVERSE 8409
#define IDC_PRINT_SEPARATIONS 8410

// Commands of printing: print preview's own print command.
#define ID_PREVIEW_FILE_PRINT 1567
// The preview's zoom tool and its zoom box.
#define ID_PREVIEW_ZOOM_TOOL 1562
#define ID_PREVIEW_ZOOM_BOX 1568
