// The texts objects need over and over, held process-wide: the names of the
// object kinds (descriptions and undo names), the labels of the QuickShapes'
// handles, the names and filter descriptors of the built-in picture formats
// and the export options dialog's buttons. Each is made when the program's
// library is loaded, loads its text at its first use (from the resources in
// force then) and goes at exit.
#pragma once

#include "model/base/ResourceString.h"

namespace ResourceTexts {

enum class Group { ObjectKind, QuickShapeLabel, PictureFormat, ExportDialog };

// The text of a string of the list; an empty text for other ids.
const CResourceString& Get(UINT id);
bool Contains(UINT id);

// The list in order.
int GetCount();
UINT GetId(int index);
Group GetGroup(int index);

} // namespace ResourceTexts
