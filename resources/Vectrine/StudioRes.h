// Identifiers of the docked studio: its commands (shared with the menus of
// the frame and the studio's context menu) and the panes' titles.
#pragma once

// Workspaces and the studio as a whole.
#define ID_STUDIO_RESET_WORKSPACE 1852
#define ID_STUDIO_SAVE_WORKSPACE 1853
#define ID_STUDIO_LOAD_WORKSPACE 1854
#define ID_STUDIO_HELP 1861
#define ID_STUDIO_OPTIONS 1892
#define ID_STUDIO_SHOW_HIDE_TABS 1896
#define ID_STUDIO_EXPAND 1911
#define ID_STUDIO_COLLAPSE 1912

// The panes' show/hide commands.
#define ID_TAB_COLOUR 1905
#define ID_TAB_LINE 1906
#define ID_TAB_NAVIGATOR 1907
#define ID_TAB_LAYERS 1908
#define ID_TAB_SWATCHES 1910
#define ID_TAB_EFFECTS 1913
#define ID_TAB_TRANSPARENCY 1914
#define ID_TAB_GALLERY 1915
#define ID_TAB_TRANSFORM 1916
#define ID_TAB_BRUSHES 1917
#define ID_TAB_ALIGN 1918
#define ID_TAB_PRESSURE 1919
#define ID_TAB_LINE_STYLES 1929

// The panes' titles.
#define IDS_PANE_COLOUR 37100
#define IDS_PANE_LINE 37101
#define IDS_PANE_NAVIGATOR 37102
#define IDS_PANE_LAYERS 37103
#define IDS_PANE_SWATCHES 37104
#define IDS_PANE_TRANSPARENCY 37105
#define IDS_PANE_EFFECTS 37106
#define IDS_PANE_GALLERY 37107
#define IDS_PANE_TRANSFORM 37108
#define IDS_PANE_BRUSHES 37109
#define IDS_PANE_ALIGN 37110
#define IDS_PANE_PRESSURE 37111
#define IDS_PANE_LINE_STYLES 37112
// The workspace file dialogs' filter.
#define IDS_WORKSPACE_FILTER 37113
