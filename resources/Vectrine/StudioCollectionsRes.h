// The studio's collections on disk: the naming dialogs of portfolio
// categories, folders and designs, and the messages of names that would not
// make a file or folder of their own (StudioCollections.rc2).
#pragma once

#define IDD_PORTFOLIO_NAME 2684
#define IDC_PORTFOLIO_NAME_LABEL 4257
#define IDC_PORTFOLIO_NAME 3036

#define IDS_RENAME_FOLDER 2068
#define IDS_ADD_FOLDER 2069
#define IDS_FOLDER_NAME 2070
#define IDS_RENAME_CATEGORY 1493
#define IDS_ADD_CATEGORY 1494
#define IDS_CATEGORY_NAME 1495
#define IDS_CATEGORY_BAD_CHARACTERS 1496
#define IDS_CATEGORY_EXISTS 1497
#define IDS_RENAME_DESIGN 1498
#define IDS_ADD_DESIGN 1499
#define IDS_DESIGN_NAME 1500
#define IDS_NAME_EMPTY 4503
#define IDS_NAME_TOO_LONG 4504

// The Swatches pane's palette files and bitmap categories.
#define IDD_PALETTE_NAME 2707
#define IDC_PALETTE_NAME 4450
#define ID_SWATCH_ADD_CATEGORY 1890
#define ID_SWATCH_DELETE_CATEGORY 1891
#define ID_SWATCH_DELETE_PALETTE 1894
#define ID_SWATCH_ADD_PALETTE 1895
#define IDS_PALETTE_NAME_EMPTY 4505
#define IDS_PALETTE_EXISTS 4506
#define IDS_DELETE_PALETTE 4507
#define IDS_DELETE_CATEGORY 4508
#define IDS_PALETTE_NOT_SAVED 4509
// The progress caption while pictures join a bitmap category.
#define IDS_IMPORTING_BITMAP_FILLS 4790
#define ID_SWATCH_ADD 2054
#define ID_SWATCH_EDIT 2055
#define ID_SWATCH_DELETE 2056
#define ID_SWATCH_PALETTE_MANAGER 2057
#define ID_SWATCH_ADD_LINKED 1930
#define IDS_DELETE_FILL 4510
#define IDS_RENAME_MESH_FILL 4511
#define IDS_MESH_FILL_NAME 4512
