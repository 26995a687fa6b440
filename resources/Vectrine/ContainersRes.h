// String ids of the effect containers' type names (Containers.rc2).
#pragma once

#define IDS_TYPE_ROUGHENED_OBJECT 77
#define IDS_TYPE_BORDER 235
#define IDS_TYPE_ENVELOPE 244
#define IDS_TYPE_PORTHOLE 1118
#define IDS_TYPE_PERSPECTIVE 1120
#define IDS_TYPE_CROPPED_OBJECT 1809
#define IDS_TYPE_CLIPVIEW_OBJECT 1810
