// The one-shot mark of a drop into the Gallery pane: its drop target sets it
// when it takes the drawing view's own selection, and the view's drag-out
// reads and clears it to know whether its copy went into the gallery.
#pragma once

void SetGalleryDropFlag();
// The mark, cleared as it is read.
bool TakeGalleryDropFlag();
