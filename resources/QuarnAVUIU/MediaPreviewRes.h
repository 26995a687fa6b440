// Ids of the media preview dialog and its picture buttons.
#pragma once

#define IDD_AVUI_MEDIA_PREVIEW 3232

#define IDP_AVUI_PREVIEW_PLAY 3240
#define IDP_AVUI_PREVIEW_PAUSE 3241
#define IDP_AVUI_PREVIEW_PREVIOUS 3242
#define IDP_AVUI_PREVIEW_NEXT 3243
#define IDP_AVUI_PREVIEW_START 3244
#define IDP_AVUI_PREVIEW_END 3245
