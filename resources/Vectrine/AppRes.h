// Identifiers of the application's commands, messages and the open dialog's
// extra control (App.rc2).
#pragma once

// Commands of the File and Help menus.
#define ID_FILE_NEW_ANIMATION 1977
#define ID_FILE_NEW_WIZARD 1978
#define ID_FILE_NEW_DRAWING 1980
#define ID_FILE_BROWSE 1779
#define ID_HELP_TUTORIALS 1551

// Texts.
#define IDS_AUTOSAVE_FOLDER 23
#define IDS_AUTOSAVING 186
#define IDS_RECOVER_ASK 734
#define IDS_RECOVER_FAILED 735
#define IDS_FIRST_FRAME 816
#define IDS_ANIMATION_TITLE 883
#define IDS_NEW_DRAWING 1825
#define IDS_NEW_DRAWING_KEY 2072
#define IDS_NEW_WIZARD 2073
#define IDS_NEW_WIZARD_KEY 2074
#define IDS_TUTORIALS_MISSING 8011
#define IDS_TEMPLATE_EXTENSION 8016
#define IDS_TEMPLATE_FILTER 8021
#define IDS_PROGRAM_CD 33039
#define IDS_INSERT_CD 33325

// The open dialog's option below the file list.
#define IDC_OPEN_AS_COPY 6034
