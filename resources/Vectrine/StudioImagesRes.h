// Image strips of the studio panes' flat buttons (panes/make_pane_images.py
// draws them).
#pragma once

#define IDB_LAYERS_PANE_BUTTONS 2790
#define IDB_SWATCHES_PANE_BUTTONS 2791
