// The data wizard's picture and fill question pages.
#pragma once

#define IDD_DATAWZ_PICTURE 2576
#define IDD_DATAWZ_FILL 2585
#define IDD_DATAWZ_PICTURE_FILL 2597

#define IDS_WIZARD_PICTURE_MISSING 445
