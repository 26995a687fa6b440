// The context menu of a selection: none for an empty one, the multiple
// menu for several objects, else the single object's own.
#pragma once

class CDoContainer;

int GetSelectionContextId(const CDoContainer* pSelection);
