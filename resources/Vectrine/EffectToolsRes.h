// Ids of the effect tools (shadow, roughen): their commands, context toolbar
// controls and texts (EffectTools.rc2).
#pragma once

#define ID_TOOL_SHADOW 1485
#define ID_CONTEXT_SHADOW_OPACITY 1584
#define ID_CONTEXT_SHADOW_BLUR 1612
#define ID_CONTEXT_SHADOW_SHEAR_X 1613
#define ID_CONTEXT_SHADOW_BLEND 1614
#define ID_CONTEXT_SHADOW_SHEAR_Y 1615

#define IDS_SHADOW_POSITION_HINT 82
#define IDS_SHADOW 434
#define IDS_SHADOW_BLEND_MODE 1017
#define IDS_SHADOW_SELECT_HINT 1278
