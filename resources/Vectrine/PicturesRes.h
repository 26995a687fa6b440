// String ids of the picture and OLE objects and the picture import
// (Pictures.rc2).
#pragma once

#define IDS_TYPE_OLD_BITMAP 232
#define IDS_TYPE_OLE_OBJECT 265
#define IDS_TYPE_BITMAP 1501
#define IDS_IMPORTING_METAFILE 3310
#define IDS_OLE_LOAD_FAILED 2077
#define IDS_OLE_SAVE_FAILED 2078
#define IDS_EDIT_BITMAP 597
