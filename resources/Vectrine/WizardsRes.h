// Ids of the design wizards' texts (Wizards.rc2) and the dialog template ids
// by which their pages are found.
#pragma once

#define IDS_WIZARD_HINT 6103
#define IDS_WIZARD_BLACK 33035
