// String ids of the document file's texts (DocFile.rc2).
#pragma once

#define IDS_FILE_EXPANDING 6046
#define IDS_FILE_COPYING 6047
#define IDS_FILE_UNKNOWN_AUTHOR 6106
