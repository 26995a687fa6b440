// Identifiers of the colour management dialog.
#pragma once

#define IDD_COLOUR_MANAGEMENT 2700
#define IDC_CM_PROOF 3420
#define IDC_CM_CMYK_LIST 3421
#define IDC_CM_ENABLE 3424
#define IDC_CM_MONITOR_LIST 3425
#define IDC_CM_PRINTER_LIST 3426
#define IDC_CM_RGB_LIST 3439
#define IDC_CM_CMYK_LABEL 3440
#define IDC_CM_PRINTER_LABEL 3441
#define IDC_CM_GROUP 3442
#define IDC_CM_RGB_LABEL 3443
#define IDC_CM_MONITOR_LABEL 3444
#define IDS_MORE_COLOURS 1610

// The Colour pane's context menu (the studio tabs' target carries them out).
#define ID_COLOUR_ADD_TO_PALETTE 1922
#define ID_COLOUR_ADD_TO_PALETTE_LINKED 1939
#define ID_COLOUR_AUTO_ADD_PALETTE 1981
// The Swatches pane's views (passed to the pane in front).
#define ID_SWATCH_SMALL 1859
#define ID_SWATCH_LARGE 2037
#define ID_SWATCH_LIST 2038
