// Ids of the object dialogs' own controls and texts: Replicate, Transform,
// Rotation, Align Objects and Size Items (ObjectDialogs.rc2; their other ids
// are the commands' own, in CommandsRes.h).
#pragma once

#define IDC_OBJDLG_HINT 15900
#define IDC_TRANSFORM_COPIES_GROUP 15901
#define IDS_ZERO_SCALE 15910
#define IDC_ALIGN_HGAP_LABEL 15902
#define IDC_ALIGN_VGAP_LABEL 15903
