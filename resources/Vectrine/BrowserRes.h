// String ids of opening and beginning documents (Browser.rc2).
#pragma once

#define IDS_CAD_LOAD_FAILED 1514
