// The classes a drawing may hold: drawing objects and what they are made of
// (fills, transparencies, colours, line styles, curves and transforms, text,
// pictures, effects, routers and embedded items). Data that comes from
// outside the program names classes only of these; tables, settings,
// documents, spreads, layers and every other serial class of the process are
// refused before anything of them is made.
#pragma once

#include <afx.h>

// Whether the class, or one it derives from, is one of the content roots.
BOOL IsDocumentContentClass(const CRuntimeClass* pClassRef);
