// The cursor a style dragged from a studio pane shows over the drawing: the
// kind's own cursor over an object (the view's hit test, then the current
// tool's), the empty-space cursor over nothing, and null (leave the
// cursor as it is) outside the view.
#pragma once

#include <afxwin.h>

class CVectrineView;

constexpr UINT IDC_DROP_NOTHING = 434;

HCURSOR DragFeedbackCursor(CVectrineView* pView, UINT objectCursorId);
// The program's cursor of the id, loaded once and kept, as a shared cursor.
HCURSOR DropCursor(UINT id);
