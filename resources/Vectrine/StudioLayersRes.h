// Identifiers of the Layers pane and its list.
#pragma once

#define IDS_LAYERS_EDIT 37360
#define IDS_PANE_FRAMES 37361
#define IDS_LAYERS_NEW_NAME 37362
#define IDS_FRAMES_NEW_NAME 37363
