// Ids of the fill and transparency tools and of their context toolbars
// (FillTools.rc2).
#pragma once

// The Drawing toolbar's buttons.
#define ID_TOOL_FILL 1080
#define ID_TOOL_TRANSPARENCY 1081

// The context toolbars.
#define ID_FILL_APPLY_TO_FILL 1517
#define ID_FILL_APPLY_TO_LINE 1518
#define ID_FILL_TYPES 1617
#define ID_FILL_FIT_TO_SHAPE 1837
#define ID_FILL_MAX_FIT_TO_SHAPE 1838
#define ID_FILL_START 1839
#define ID_FILL_COLOUR 1841
#define ID_FILL_END 1845
#define ID_TRANS_FROM 1846
#define ID_TRANS_TO 1847
#define ID_TRANS_OPACITY 1848
#define ID_TRANS_FIT_TO_SHAPE 1849
#define ID_TRANS_MAX_FIT_TO_SHAPE 1851
#define ID_PLASMA_GRAIN 1842
#define ID_PLASMA_SEED 1743
#define ID_PLASMA_SIZE 1744

// The mesh editor's.
#define ID_MESH_SHARP 1321
#define ID_MESH_SMOOTH 1322
#define ID_MESH_SYMMETRIC 1323
#define ID_MESH_RESET 1330
#define ID_MESH_ADD_NODE 1331
#define ID_MESH_DELETE_NODE 1332
#define ID_MESH_HIDE 1336
#define ID_MESH_QUALITY 1325
#define ID_MESH_INTERPOLATION 1326

// Cursors of the editors (the program's cursor resources; the arrow where
// one is missing).
#define IDC_FILL_EDIT 274
#define IDC_FILL_HANDLE 427
#define IDC_FILL_PATH 475
#define IDC_FILL_DROP_HANDLE 476

// The kinds in the Fill Types box: the fill tool's, then the transparency tool's.
#define IDS_FILL_KIND_FIRST 27420
#define IDS_TRANS_KIND_FIRST 27440
