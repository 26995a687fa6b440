// Ids of the line-drawing tools: their tool commands, the curve tool's
// creation modes, the smoothness sliders and their texts (LineTools.rc2).
#pragma once

// Tool commands (the line flyout's is ID_LINE_FLYOUT of MainFrameRes.h).
#define ID_TOOL_PENCIL 1362
#define ID_TOOL_PEN 1364
#define ID_TOOL_PAINTBRUSH 1749
// The line flyout's notification carries the entry chosen.
#define ID_LINE_FLYOUT_NOTIFY 477

// The curve tool's creation modes.
#define ID_CURVE_MODE_SMART 1618
#define ID_CURVE_MODE_BEZIER 1619
#define ID_CURVE_MODE_LINE 1620

// Context-toolbar controls.
#define IDC_FREEHAND_SMOOTHNESS 1487
#define IDC_PAINTBRUSH_SMOOTHNESS 1881

// Undo step names.
#define IDS_UNDO_EDIT_CURVE 439
#define IDS_UNDO_CREATE_LINE 537
#define IDS_UNDO_APPEND_LINE 538
#define IDS_UNDO_CREATE_CURVE 740
#define IDS_UNDO_INSERT_LINE 849

// Status texts.
#define IDS_CURVE_ADD_SEGMENT 1268
#define IDS_CURVE_DRAGGING 1269
#define IDS_CURVE_HINT_END 1270
#define IDS_CURVE_HINT_HANDLE 1271
#define IDS_CURVE_SET_START 8052
#define IDS_FREEHAND_HINT 1266
#define IDS_FREEHAND_DRAGGING 776
#define IDS_STRAIGHT_DRAGGING 787
#define IDS_STRAIGHT_HINT 1267
#define IDS_NODE_MOVE_HANDLE 1195
#define IDS_NODE_RESHAPE 1197
#define IDS_NODE_MARQUEE_HINT 1194
#define IDS_NODE_MOVE_HINT 941
#define IDS_NODE_CONTROL_HINT 902
#define IDS_NODE_BEND_HINT 1184
