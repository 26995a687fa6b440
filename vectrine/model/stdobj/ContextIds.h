// The context menus of the drawing objects: run once at start-up.
#pragma once

// The objects' own classes answer their context ids; this binds the three
// generic ids (none, default, several objects) to their sub-menus of the
// objects' context-menu resource.
void RegisterContextIds();

// The context-menu resource of the drawing objects.
constexpr unsigned kObjectContextMenu = 166;
