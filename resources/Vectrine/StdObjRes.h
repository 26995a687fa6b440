// String ids of the standard objects: the one-item popup menu's text and
// the faces of the two standard fonts (StdObj.rc2).
#pragma once

#define IDS_POPUP_PROPERTIES 6007
#define IDS_LABEL_FONT_FACE 6104
#define IDS_CONTROL_FONT_FACE 6110
