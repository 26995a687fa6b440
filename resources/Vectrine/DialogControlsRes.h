// String ids of the shared dialog controls (DialogControls.rc2).
#pragma once

#define IDS_EDITUNIT_EMPTY 225
#define IDS_EDITUNIT_RANGE 396
#define IDS_ZOOM_FULL_PAGE 2015
#define IDS_ZOOM_PAGE_WIDTH 2016
