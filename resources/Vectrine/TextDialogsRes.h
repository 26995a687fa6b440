// Ids of the text dialogs' own controls (the dialogs' templates are in
// TextDialogs.rc2).
#pragma once

#define IDC_CHAR_OFFSET_X 3139
#define IDC_CHAR_OFFSET_Y 3144
#define IDC_CHAR_COLOUR 4374
#define IDC_CHAR_ANGLE_PICKER 4383
#define IDC_CHAR_KERN 4385
#define IDC_CHAR_PREVIEW 4386
#define IDS_CHAR_SAMPLE 495
