// Ids of the database and label commands and their dialogs (Database.rc2).
#pragma once

// File menu: edit the wizards' database as text; Edit menu: label an object.
#define ID_FILE_DATABASE 33000
#define ID_EDIT_LABEL 33003

#define IDD_EDIT_DATABASE 2568
#define IDC_EDIT_DATABASE_TEXT 3163
#define IDC_EDIT_DATABASE_HINT 5009

#define IDD_EDIT_LABEL 2575
#define IDC_EDIT_LABEL_TEXT 3206

// The undo step of a new label.
#define IDS_UNDO_LABEL 4690
