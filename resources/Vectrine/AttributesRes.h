// Identifiers of the line, brush, shadow and effect commands' texts.
#pragma once

// Undo descriptions of the attribute commands.
#define IDS_CMD_LINE_WEIGHT             8723
#define IDS_CMD_LINE_BEHIND_FILL        8724
#define IDS_CMD_LINE_SCALE_WITH_OBJECT  8725
#define IDS_CMD_LINE_STYLE              8726
#define IDS_CMD_SHADOW_OPACITY          8727
#define IDS_CMD_SHADOW_COLOUR           8728
#define IDS_CMD_SHADOW_BLUR             8729
#define IDS_CMD_SHADOW_SHEAR_X          8730
#define IDS_CMD_SHADOW_SHEAR_Y          8731
#define IDS_CMD_EDIT_LINKED_COLOUR      8732
#define IDS_CMD_EDIT_QUICKSHAPE         8733
#define IDS_CMD_TRANSPARENCY            8734
#define IDS_CMD_DIMENSION_STYLE         8735
#define IDS_CMD_APPLY_BRUSH             8736
#define IDS_CMD_FILTER_EFFECT           8737
#define IDS_CMD_CONVERT_TO_BITMAP       8738

// Commands.
#define ID_TOOLS_CREATE_VECTOR_BRUSH    33384
#define ID_TOOLS_CONVERT_TO_BITMAP      33094
#define ID_FORMAT_FILTER_EFFECTS        1549
#define ID_FORMAT_INSTANT_3D            1557

// The warning tip of a textured brush on a processor without SSE.
#define IDS_TIP_BRUSH_NO_SSE            2075
// Cursors of a dragged line style and a dragged filter effect over an object.
#define IDC_DROP_LINE_STYLE             423
#define IDC_DROP_EFFECT                 548

// Messages of the effect commands.
#define IDS_UNABLE_TO_CREATE_BITMAP     242
#define IDS_INSTANT_3D_REFUSED          312
#define IDS_LAYER_EFFECTS_REFUSED       605
#define IDS_ENVELOPE_TO_CURVES_FOR_3D   1805
#define IDS_CMD_INSTANT_3D              8739

// The filter effects, instant 3-D and convert-to-bitmap dialogs.
#define IDD_LAYER_EFFECTS               8740
#define IDD_INSTANT_3D                  8741
#define IDD_CONVERT_TO_BITMAP           8742
#define IDC_EFFECT_SLOT0                8743  // the eight slots follow in order
#define IDC_THREED_ON                   8751
#define IDC_EFFECT_PREVIEW              8770
// The bitmap selector: bitmap categories on the left, the chosen one's swatches.
#define IDD_BITMAP_SELECTOR             2689
#define IDC_SELECTOR_CATEGORIES         4371
#define IDC_SELECTOR_GRID               4372
#define IDS_SELECTOR_LOAD_FAILED        33293
#define IDS_SELECTOR_TIP                33295
#define IDC_THREED_DEPTH                8752
#define IDC_THREED_DIRECTION            8753
#define IDC_BITMAP_DEPTH                8754
#define IDC_BITMAP_DPI                  8755
#define IDC_BITMAP_ANTIALIAS            8756
#define IDC_BITMAP_TRANSPARENT          8757
