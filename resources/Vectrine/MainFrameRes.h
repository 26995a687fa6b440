// Ids of the main frame: its toolbars' titles, the named context menus and
// the context toolbar's controls (MainFrame.rc2).
#pragma once

#define IDR_NAMED_MENUS 166

#define IDS_TOOLBAR_STANDARD 698
#define IDS_TOOLBAR_DRAWING 699
#define IDS_TOOLBAR_ANIMATION 164
#define IDS_TOOLBAR_VIEW 1703
#define IDS_TOOLBAR_CONTEXT 1513
#define IDS_TOOLBAR_WEB 2040
#define IDS_TOOLBAR_HINTLINE 705

#define ID_VIEW_TOOLBARS_MENU 1936
#define ID_CONTEXT_FONT_COMBO 1576
#define ID_CONTEXT_PAGESIZE_COMBO 1993
#define ID_REMOVE_3D_EFFECTS 8080
#define ID_QUICKSHAPE_FLYOUT 32801
#define ID_LINE_FLYOUT 32977

// The Arrange menu's frames of an animation (its layers are frames); a
// drawing's menu bar shows the Layers menu instead.
#define ID_FRAME_NEW 33227
#define ID_FRAME_CLONE 33228
#define ID_FRAME_DELETE 33229
#define ID_FRAME_PROPERTIES 33230
#define ID_ANIMATION_PROPERTIES 1079
#define ID_FRAME_ONION_SKINNING 1192
#define ID_FRAME_MOVE_TO 1175
#define ID_FRAME_MOVE_FORWARD 1182
#define ID_FRAME_MOVE_BACK 1180

// The web sites of the Help menu: a placeholder item replaced by one item
// per site, and the message when a site's address cannot be opened.
#define ID_HELP_WEBSITES 33262
#define ID_HELP_WEBSITE_FIRST 8069
#define ID_HELP_WEBSITE_LAST 8079
#define IDS_WEBSITE_OPEN_FAILED 930
