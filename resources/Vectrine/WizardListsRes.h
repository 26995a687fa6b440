// The data wizard's picture and fill question pages, and the command of the
// design-wizard gallery's category list.
#pragma once

#define IDD_DATAWZ_PICTURE 2576
#define IDD_DATAWZ_FILL 2585
#define IDD_DATAWZ_PICTURE_FILL 2597

#define IDS_WIZARD_PICTURE_MISSING 445

#define ID_WIZARD_CATEGORY 33244
