// String ids of the document file's texts (DocFile.rc2).
#pragma once

#define IDS_FILE_EXPANDING 6046
#define IDS_FILE_COPYING 6047
#define IDS_FILE_UNKNOWN_AUTHOR 6106
#define IDS_FILE_SAVE_READONLY_OTHER 73
#define IDS_FILE_OTHER_PROGRAM 175
#define IDS_FILE_UNKNOWN_VERSION 400
#define IDS_FILE_NOT_A_DOCUMENT 401
#define IDS_FILE_CANNOT_WRITE 8022
#define IDS_FILE_OPEN_ALREADY 8023
#define IDS_FILE_MISSING_FONTS 33036
// The command message 33036 offers: the font substitutions.
#define ID_FONT_SUBSTITUTIONS 2014
