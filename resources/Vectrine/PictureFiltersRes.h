// Ids of the picture filters' dialogs (PictureFilters.rc2).
#pragma once

#define IDD_PHOTOCD_OPTIONS 8800
#define IDC_PHOTOCD_RESOLUTION 8801
#define IDC_PHOTOCD_TRUE_COLOUR 8802
#define IDC_PHOTOCD_256_COLOUR 8803
#define IDC_PHOTOCD_16_COLOUR 8804
#define IDC_PHOTOCD_GREY 8805
