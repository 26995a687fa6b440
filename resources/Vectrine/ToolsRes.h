// Ids of the mouse tools: the tool commands, the zoom commands the zoom tool
// sends and the tools' texts (Tools.rc2).
#pragma once

// Tool commands (the pointer tool's is ID_TOOL_POINTER of ViewRes.h).
#define ID_TOOL_ZOOM 32787
#define ID_TOOL_PAN 1313
#define ID_TOOL_RULER 32888
#define ID_TOOL_REVERT 32876
#define ID_TOOL_NEXT 32877
#define ID_TOOL_NODE 32803
#define ID_TOOL_SELECT_ON_CREATE 1752
#define ID_EDIT_PAGE_HINT 33006
#define ID_VIEW_ESCAPE 32768

// Zoom commands of the drawing view.
#define ID_VIEW_ZOOM_IN 32349
#define ID_VIEW_ZOOM_OUT 32356
#define ID_VIEW_FIT_PAGE 32783

// Texts.
#define IDS_TOOL_SELECTING 736
#define IDS_TOOL_GUIDE 737
#define IDS_TOOL_PAGE_HINT 408
#define IDS_TOOL_CLICK_DRAG_MOVE 1297
#define IDS_TOOL_POINTER_HINT 2018
#define IDS_TOOL_PAN_HINT 2045
#define IDS_TOOL_ZOOM_IN_POINT 839
#define IDS_TOOL_ZOOM_OUT_POINT 840
#define IDS_TOOL_ZOOM_IN_RECT 841
#define IDS_TOOL_ZOOM_OUT_RECT 842
#define IDS_TOOL_MOVE 569
#define IDS_TOOL_SIZE 687
#define IDS_TOOL_TRANSFORM 831
#define IDS_TOOL_RESIZE 804
#define IDS_TOOL_DRAG 738
#define IDS_TOOL_COPYING 788
#define IDS_TOOL_MOVING 789
#define IDS_TOOL_LINKING 790
#define IDS_TOOL_DROPPING 791
#define IDS_TOOL_DROP_OBJECT 579
#define IDS_TOOL_SELECTION_MOVE 1264
#define IDS_TOOL_GROUP_HINT 8051
#define IDS_TOOL_SELECT_ON_CREATE 1764
