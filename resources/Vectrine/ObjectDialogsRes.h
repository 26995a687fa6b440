// Ids of the object dialogs' own controls and texts: Replicate, Transform and
// Rotation (ObjectDialogs.rc2; their other ids are the commands' own, in
// CommandsRes.h).
#pragma once

#define IDC_OBJDLG_HINT 15900
#define IDC_TRANSFORM_COPIES_GROUP 15901
#define IDS_ZERO_SCALE 15910
