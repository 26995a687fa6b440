// Identifiers of the program's resources, shared by the program's code and
// its localised resource library.
#pragma once
#include <afxres.h>

// Frame, document type and server resources.
#define IDR_SRVR_EMBEDDED 5
#define IDR_MAINFRAME 128
#define IDR_VECTRINETYPE 128
#define IDR_ANIMATIONTYPE 905

// Dialogs.
#define IDD_ABOUTBOX 2539

// Bitmaps.
#define IDB_DEFAULT_SHARED_BITMAP 294
// The picture (type "RAW", a PNG file) the Styles pane shows instant effects on.
#define IDR_INSTANT_EFFECT_SAMPLE 547

// Messages and texts.
#define IDS_OLE_INIT_FAILED 100
#define IDS_SESSION_DIALOG_OPEN 224
#define IDS_MISSING 389
#define IDS_TIP_ROLLOVER_LAYERS 1045
#define IDS_SPLASH_LOADING 1327
#define IDS_WEBSITE_HINT 1343
#define IDS_ABOUT_VERSION 1506
#define IDS_SYNCHRONIZE_DEFAULTS 1763
#define IDS_UPDATE_RUN_FAILED 1965
#define IDS_WEBSITES_SECTION 5150
#define IDS_WEBSITE_RADIOHINT 5153
#define IDS_WEBSITE_URL 5155

// Control bars.
#define IDW_ANIMATION_BAR 59398

