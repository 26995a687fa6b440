// String ids of undo steps (Undo.rc2).
#pragma once

#define IDS_UNDO_CLEAR 671
