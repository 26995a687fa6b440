// String ids of CAD drawings opened as documents (CadImport.rc2).
#pragma once

#define IDS_CAD_DRAWING_FILTER 9480
