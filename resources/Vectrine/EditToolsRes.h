// Ids of the connector node tool and the dimension-style boxes of the
// dimension-line tool's context toolbar (EditTools.rc2).
#pragma once

#define ID_DIMENSION_ALIGN 2032
#define ID_DIMENSION_UNITS 2035
#define ID_DIMENSION_PRECISION 2036

#define IDS_CONNODE_MOVE_HANDLE 9860
#define IDS_CONNODE_MOVE_NODE 9861
#define IDS_CONNODE_RIGHT_ANGLE 9862
#define IDS_CONNODE_CONNECT 9863
#define IDS_CONNODE_CHANGE_ROUTE 9864
#define IDS_CONNODE_CHANGE_CONNECTION 9865
#define IDS_DIMENSION_ABOVE 9866
#define IDS_DIMENSION_ON_LINE 9867
#define IDS_DIMENSION_BELOW 9868
#define IDS_DIMENSION_RULER_UNITS 9869

#define ID_TOOL_OLE 32792
#define IDS_PLACE_PICTURE 267
#define IDS_PLACE_NOTHING_IMPORTABLE 606

// The insertion commands that hand a thing to the place tool.
#define ID_INSERT_PICTURE_FILE 32825
#define ID_INSERT_PICTURE 32978
#define ID_OLE_INSERT_NEW 57856
