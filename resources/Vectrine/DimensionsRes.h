// String ids of dimension lines (Dimensions.rc2).
#pragma once

#define IDS_TYPE_DIMENSION_LINE 11
