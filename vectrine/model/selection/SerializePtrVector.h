// Counted lists of drawing objects in records: observer lists and the
// children of containers.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <afx.h>

// Stores the count (32 bits) and each object through the archive's object
// writing; loading checks the count against the bytes left before sizing
// the vector, then reads each element as a drawing object.
void SerializePtrVector(CArchive& ar, CBaseDoVector& objects);
