// Ids of the text, curve conversion and picture commands and their undo
// texts (TextPictureCmds.rc2). The text and picture context controls are
// in ShapeToolsRes.h.
#pragma once

// Text commands.
#define ID_TEXT_DETACH 1593
#define ID_TEXT_VALIGN_TOP 1587
#define ID_TEXT_VALIGN_CENTRE 1592
#define ID_TEXT_VALIGN_BOTTOM 1588
#define ID_TEXT_VALIGN_JUSTIFY 1591
#define ID_TEXT_FONT_SIZE 1075
#define ID_CURVE_TEXT_UNCURVE 33067

// The cursor of a font dragged over an object that takes it.
#define IDC_DROP_FONT 422

// Curve conversion and the commands of text on a path.
#define ID_CONVERT_TO_CURVES 32845
#define ID_CLEAN_CURVES 32846
#define ID_JOIN_CURVES 32834
#define ID_CURVE_TEXT_REVERSE 33100
#define ID_CURVE_TEXT_ROTATE_CHARACTERS 33101
#define ID_CURVE_TEXT_HIDE_CURVE 33102
#define ID_CURVE_TEXT_RESCALE 33104

// Undo texts and other strings.
#define IDS_CMD_TEXT_FORMATTING 2371
#define IDS_CMD_ADD_TEXT 2372
#define IDS_CMD_REMOVE_TEXT 2373
#define IDS_CMD_EDIT_TEXT 2374
#define IDS_CMD_TEXT_AS_OBJECT 2375
#define IDS_CMD_CONVERT_TO_CURVES 2376
#define IDS_CMD_CONVERT_TO_OBJECTS 2377
#define IDS_CMD_CLEAN_CURVES 2378
#define IDS_CMD_JOIN_CURVES 2379
#define IDS_CMD_REVERSE_CURVE 2380
#define IDS_CMD_ROTATE_CHARACTERS 2381
#define IDS_CMD_RESCALE_CURVE 2382
#define IDS_CMD_HIDE_CURVE 2383
#define IDS_CMD_REPLACE_PICTURE 2384
#define IDS_CLEANING_CURVES 2385
#define IDS_CONVERT_TO_CURVES_MENU 2386
#define IDS_CONVERT_TO_OBJECTS_MENU 2387

// Text Flow: the command, its two dialogs and their controls.
#define ID_TEXT_FLOW 1602
#define IDS_FLOW_TOP 1603
#define IDS_FLOW_BOTTOM 1604
#define IDS_FLOW_CENTRE 1597
#define IDS_FLOW_JUSTIFY 1598
#define IDD_TEXT_FLOW_ARTISTIC 3034
#define IDD_TEXT_FLOW_FRAME 3035
#define IDC_FLOW_WRAP 3060
#define IDC_FLOW_WIDTH 3061
#define IDC_FLOW_VALIGN 3062
#define IDC_FLOW_SCALE 3063
#define IDC_FLOW_LEFT 3064
#define IDC_FLOW_TOP 3065
#define IDC_FLOW_RIGHT 3066
#define IDC_FLOW_BOTTOM 3067
#define IDS_FLOW_BAD_MEASURE 3068

// Paragraph: the command, its dialog and controls.
#define ID_TEXT_PARAGRAPH 32929
#define IDS_ALIGN_LEFT 1595
#define IDS_ALIGN_RIGHT 1596
#define IDD_TEXT_PARAGRAPH 3036
#define IDC_PARA_LEFT 3070
#define IDC_PARA_RIGHT 3071
#define IDC_PARA_LEADING 3072
#define IDC_PARA_ABSOLUTE 3073
#define IDC_PARA_ALIGN 3074

// Character: the command, its dialog and controls.
#define ID_TEXT_CHARACTER 32904
#define IDD_TEXT_CHARACTER 2695
#define IDC_CHAR_FONT 3080
#define IDC_CHAR_STYLE 3081
#define IDC_CHAR_SIZE 3082
#define IDC_CHAR_SPACING 3083
#define IDC_CHAR_WIDTH 3084
#define IDC_CHAR_ANGLE 3085
#define IDS_STYLE_REGULAR 1607
#define IDS_STYLE_BOLD 1608
#define IDS_STYLE_ITALIC 1609
#define IDS_STYLE_BOLD_ITALIC 3086
#define IDS_CHAR_BAD_VALUE 3087
