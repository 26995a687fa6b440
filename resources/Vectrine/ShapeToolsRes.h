// Ids of the shape tools: rotate, QuickShape, text and ruler tools, their context
// controls and texts (ShapeTools.rc2).
#pragma once

// Tool commands.
#define ID_TOOL_ROTATE 32799
#define ID_TOOL_TEXT 32875
// The QuickShape tool's command is the flyout button's (ID_QUICKSHAPE_FLYOUT
// of MainFrameRes.h); the flyout's notification carries the entry chosen.
#define ID_QUICKSHAPE_FLYOUT_NOTIFY 1376

// Context controls of the shape tools and their pointers.
#define ID_CONTEXT_LINE_COLOUR 1199
#define ID_CONTEXT_LINE_WIDTH 183
#define ID_CONTEXT_LINE_STYLE 184
#define ID_CONTEXT_LINE_START 1748
#define ID_CONTEXT_LINE_END 1747
#define ID_CONTEXT_BRUSH 1872
#define ID_CONTEXT_BRUSH_COLOUR 1928
#define ID_CONTEXT_BRUSH_WIDTH 1879
#define ID_CONTEXT_BRUSH_OPACITY 1877
#define ID_CONTEXT_QS_RESET 1802
#define ID_CONTEXT_QS_KIND 187
#define ID_CONTEXT_QS_LABEL1 1794
#define ID_CONTEXT_QS_VALUE1 1798
#define ID_QS_ABANDON_EDIT 1937
#define ID_CONTEXT_POINT_SIZE 1577
#define ID_CONTEXT_BOLD 32901
#define ID_CONTEXT_ITALIC 32902
#define ID_CONTEXT_UNDERLINE 179
#define ID_CONTEXT_ALIGN_LEFT 1580
#define ID_CONTEXT_ALIGN_CENTRE 1581
#define ID_CONTEXT_ALIGN_RIGHT 1582
#define ID_CONTEXT_JUSTIFY 1583
#define ID_ROTATE_RESET_CENTRE 2047
#define ID_TEXT_STORY_EDITOR 32949

// Texts.
#define IDS_QS_CREATE 796
#define IDS_QS_EDIT 797
#define IDS_QS_CREATE_HINT 1272
#define IDS_QS_CANCEL_HINT 1273
#define IDS_QS_HANDLE_HINT 1265
#define IDS_ROTATE_ROTATE 660
#define IDS_ROTATE_SHEAR 661
#define IDS_ROTATE_CENTRE_HINT 659
#define IDS_ROTATE_ROTATE_HINT 658
#define IDS_ROTATE_ROTATE_COPY_HINT 657
#define IDS_ROTATE_SHEAR_HINT 656
#define IDS_ROTATE_SHEAR_COPY_HINT 655
#define IDS_ROTATE_ROTATING 801
#define IDS_ROTATE_COPY 802
#define IDS_ROTATE_SHEARING 800
#define IDS_ROTATE_CENTRE 803
// The text tool's texts have no numbers of their own elsewhere.
#define IDS_TEXT_CREATE 2301
#define IDS_TEXT_TYPE_HINT 2302
#define IDS_TEXT_CREATE_HINT 2303
#define IDS_TEXT_DRAG_HINT 2305
#define IDS_TEXT_SELECT_HINT 2306
#define IDS_TEXT_TYPING 2307

// The ruler tool's commands and texts; the tips' texts have no numbers of
// their own elsewhere.
#define ID_RULER_NEW_HORIZONTAL_GUIDE 32879
#define ID_RULER_NEW_VERTICAL_GUIDE 32880
#define ID_RULER_DRAG_ORIGIN 32881
#define ID_RULER_RESTORE_ORIGIN 32882
#define IDS_RULER_GUIDE_DELETE 798
#define IDS_RULER_ORIGIN 799
#define IDS_RULER_CANCEL_HINT 1298
#define IDS_TIP_RULERS_LOCKED 2308
#define IDS_TIP_GUIDES_HIDDEN 2309
#define IDS_TIP_GUIDES_LOCKED 2310
