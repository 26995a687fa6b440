// Ids of the dialogs of pictures: Autotrace and its control panel, and the
// format lines of Picture Properties (PictureDialogs.rc2).
#pragma once

#define IDD_AUTOTRACE 15800
#define IDD_AUTOTRACE_PANEL 15801

#define IDC_TRACE_PICTURE 15810
#define IDC_TRACE_RESULT 15811
#define IDC_TRACE_ZOOM 15812
#define IDC_TRACE_PAN 15813
#define IDC_TRACE_PROGRESS 15814
#define IDC_TRACE_SMOOTHNESS 15815
#define IDC_TRACE_TOLERANCE 15816
#define IDC_TRACE_RUN 15817
#define IDC_TRACE_POLYGONS 15818

#define IDS_PROPS_FORMAT 15820
#define IDS_PROPS_COLOUR 15821
#define IDS_PROPS_COMPRESSION 15822
