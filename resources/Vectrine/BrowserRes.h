// Resource ids of opening and beginning documents (Browser.rc2): the file
// dialogs' child templates and strings, the document template's messages.
#pragma once

#define IDD_PREVIEW_FILE 6005
#define IDD_EXPORT_FILE 6006
#define IDD_IMPORT_FILE 6011
#define IDD_OPEN_FILE 6033
#define IDC_PREVIEW_PLACE 6013
#define IDC_SHOW_FILTER_OPTIONS 6023

#define IDS_FILTER_NOT_FOUND 506
#define IDS_ERROR_CONVERTING_FILE 507
#define IDS_SAVE_AS_TITLE 527
#define IDS_EXPORT_TITLE 529
#define IDS_OPEN_TITLE 729
#define IDS_OPEN_ALL_DOCUMENTS 528
#define IDS_INSERT_PICTURE_TITLE 730
#define IDS_GALLERY_BITMAP_FILTER 887
#define IDS_GALLERY_BITMAP_TITLE 888
#define IDS_CAD_LOAD_FAILED 1514
#define IDS_MY_TEMPLATES_FOLDER 1813
#define IDS_LZW_NOT_SUPPORTED 2229
