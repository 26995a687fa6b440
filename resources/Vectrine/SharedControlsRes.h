// Ids of the shared controls' texts (SharedControls.rc2).
#pragma once

// The gallery disc offered when none is registered.
#define IDS_GALLERY_DEFAULT 422
// "None", first in lists of choices.
#define IDS_NONE 413
