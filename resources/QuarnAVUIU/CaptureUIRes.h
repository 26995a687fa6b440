// Ids of the capture controls: their commands, texts and image strips.
#pragma once

#define IDS_AVUI_STANDBY 148
#define IDS_AVUI_CAPTURE 149
#define IDS_AVUI_STOP 150

#define IDB_AVUI_CAPTURE_CONTROLS 3120

#define ID_AVUI_CAPTURE_STANDBY 32789
#define ID_AVUI_CAPTURE_RECORD 32790
#define ID_AVUI_CAPTURE_STOP 32791
