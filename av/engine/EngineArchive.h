// The two archive helpers every persistent engine class uses in its Serialize.
#pragma once

#include "EngineForward.h"

namespace QuarnAV {

// Writes the class's current schema; on loading reads one and rejects a schema newer
// than the current one with a bad-schema archive exception. Returns the schema.
LONG SerializeSchema(CArchive& ar, LONG current);
// Writes or reads the 8 bytes of a double.
void SerializeDouble(CArchive& ar, double& value);

} // namespace QuarnAV
