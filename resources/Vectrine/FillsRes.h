// Ids of the fill and transparency commands, their drop cursors, texts and
// the colour, fill and transparency editors they open (Fills.rc2).
#pragma once

// Commands.
#define ID_FORMAT_FILL 33031
#define ID_FORMAT_TRANSPARENCY 33080
#define ID_ADD_FILL_TO_GALLERY 33242
#define ID_ADD_TRANS_TO_GALLERY 1632
// The line colour commands are the context toolbar's (ShapeToolsRes.h:
// ID_CONTEXT_LINE_COLOUR, ID_CONTEXT_BRUSH_COLOUR).

// Context ids of the popup-menu table and their default commands.
#define ID_CONTEXT_FILL_BAR 33021
#define ID_CONTEXT_CURRENT_FILL 33028
#define ID_CONTEXT_SHADE 33105
#define ID_EDIT_FILL 33025

// Cursors of a drag from the studio over the drawing.
#define IDC_DROP_FILL 275
#define IDC_DROP_TRANSPARENCY 433
#define IDC_DROP_NOWHERE 434

// Texts.
#define IDS_CMD_FILL 27400
#define IDS_CMD_LINE_COLOUR 27401
#define IDS_CMD_SET_TINT 27402
#define IDS_CMD_SET_TRANSPARENCY_LEVEL 27404
#define IDS_GALLERY_FILL_NAME 27405
#define IDS_GALLERY_TRANS_NAME 27406

// Dialogs.
#define IDD_ADD_FILL_GALLERY 2646
#define IDD_ADD_TRANS_GALLERY 2648
#define IDD_GRADIENT_FILL 2691
#define IDD_PLASMA_TRANSP 2693
#define IDD_GRADIENT_TRANSP 2694
#define IDD_PLASMA_FILL 4322
#define IDD_THREE_FOUR_FILL 4471
#define IDD_THREE_FOUR_TRANSP 4472
#define IDD_SOLID_TRANSP 4473

// Controls of the editors.
#define IDC_KEY_COLOUR 4373
#define IDC_KEY_TINT 4405
#define IDC_KEY_TINT_SPIN 4406
#define IDC_FILL_TINT 4402
#define IDC_FILL_TINT_SPIN 4403
#define IDC_KEY_LEVEL_SLIDER 3407
#define IDC_KEY_LEVEL_EDIT 4362
#define IDC_KEY_LEVEL_SPIN 4361
#define IDC_EDITOR_KEYS 4482
#define IDC_EDITOR_PREVIEW 4483
#define IDC_SOLID_TRANSP_OPACITY 4484
#define IDC_GALLERY_NAME 4485
#define IDC_GALLERY_TABLE 4486
// The gradient editors' key controls.
#define IDC_GRADIENT_STOPS 4375
#define IDC_KEY_DELETE 3037
#define IDC_KEY_POSITION 4378
#define IDC_STRAIGHT_GRAPH 3320
#define IDC_PROFILE_PRESETS 4353
#define IDC_BAR_X 4381
#define IDC_BAR_Y 4382
// The plasma editors' parameters.
#define IDC_PLASMA_GRAIN 4103
#define IDC_PLASMA_SEED 3007
#define IDC_PLASMA_SIZE 4356
#define IDC_PLASMA_GRAIN_SPIN 4357
#define IDC_PLASMA_SEED_SPIN 4358
#define IDC_PLASMA_SIZE_SPIN 4359
#define IDC_TILE_INVERTED 4355
// The corner editors, by corner: bottom left, bottom right, top right, top left.
#define IDC_CORNER0_COLOUR 4346
#define IDC_CORNER1_COLOUR 4379
#define IDC_CORNER2_COLOUR 4376
#define IDC_CORNER3_COLOUR 4354
#define IDC_CORNER0_TINT 3140
#define IDC_CORNER1_TINT 3145
#define IDC_CORNER2_TINT 4407
#define IDC_CORNER3_TINT 3133
#define IDC_CORNER0_TINT_SPIN 3141
#define IDC_CORNER1_TINT_SPIN 3146
#define IDC_CORNER2_TINT_SPIN 3147
#define IDC_CORNER3_TINT_SPIN 3134
#define IDC_CORNER0_OPACITY 3138
#define IDC_CORNER1_OPACITY 3143
#define IDC_CORNER2_OPACITY 3132
#define IDC_CORNER3_OPACITY 4367
#define IDC_CORNER0_OPACITY_SPIN 4365
#define IDC_CORNER1_OPACITY_SPIN 4366
#define IDC_CORNER2_OPACITY_SPIN 4364
#define IDC_CORNER3_OPACITY_SPIN 4363
// The tint edits' text of the unchanged colour.
#define IDS_TINT_ORIGINAL 34
// A flat transparency described by its opacity.
#define IDS_OPACITY_DESCRIPTION 3127
