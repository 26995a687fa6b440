// String ids of the drawing view and its selection (View.rc2).
#pragma once

#define IDS_SELECTION_EMPTY 392
#define IDS_SELECTION_OBJECTS 663
