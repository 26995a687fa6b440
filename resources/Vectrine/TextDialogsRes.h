// Ids of the text dialogs' own controls (the dialogs' templates are in
// TextDialogs.rc2).
#pragma once

#define IDC_CHAR_OFFSET_X 3139
#define IDC_CHAR_OFFSET_Y 3144
#define IDC_CHAR_COLOUR 4374
