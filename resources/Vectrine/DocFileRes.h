// String ids of the document file's texts (DocFile.rc2).
#pragma once

#define IDS_FILE_EXPANDING 6046
#define IDS_FILE_COPYING 6047
#define IDS_FILE_UNKNOWN_AUTHOR 6106
#define IDS_FILE_SAVE_READONLY_OTHER 73
#define IDS_FILE_OTHER_PROGRAM 175
#define IDS_FILE_UNKNOWN_VERSION 400
#define IDS_FILE_NOT_A_DOCUMENT 401
// The name of the colour scheme of documents too old to name theirs.
#define IDS_FILE_UNTITLED_SCHEME 1412
// Files that cannot be read or written, each by its cause.
#define IDS_FILE_DAMAGED 402
#define IDS_FILE_NO_READ_PERMISSION 403
#define IDS_FILE_DISK_FULL 404
#define IDS_FILE_NO_WRITE_PERMISSION 405
#define IDS_FILE_CANNOT_WRITE 8022
#define IDS_FILE_OPEN_ALREADY 8023

// The load report: its heading and one line per part left out or replaced.
#define IDS_LOAD_REPORT 6040
#define IDS_LOAD_ANIMATION 6041
#define IDS_LOAD_CONNECTION 6042
#define IDS_LOAD_DRAWING_SCALE 6043
#define IDS_LOAD_BITMAPS 6044
#define IDS_LOAD_DEFAULTS 6045
#define IDS_LOAD_PICTURE 6048
#define IDS_LOAD_BRUSHES 6049
#define IDS_LOAD_FILL_PICTURE 6050
#define IDS_FILE_MISSING_FONTS 33036
// The command message 33036 offers: the font substitutions.
#define ID_FONT_SUBSTITUTIONS 2014
