// Writes a tree of storages and streams as a complete compound file.
// Internal.
#pragma once
#include "ByteIo.h"
#include "CfbNode.h"

namespace oleimpl {

// Sector size 512 (version 3) or 4096 (version 4). STG_E_DOCFILETOOLARGE
// when the file would not fit the format, else the sink's or the streams'
// failure.
HRESULT WriteCompoundFile(const Node &root, unsigned sectorShift, ByteSink &sink);

} // namespace oleimpl
