// Identifiers of the studio panes' dialogs: moving objects to a frame.
#pragma once

#define IDD_MOVE_TO_FRAME 2651
#define IDS_LAYER_LOCKED_DESTINATION 2652
