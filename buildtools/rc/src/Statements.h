// The block statements of a script, each turned into its resource bytes.
// The cursor stands just after the statement's keyword; `language` starts as
// the script's current language and a LANGUAGE option may change it.
#pragma once

#include "TokenCursor.h"

#include <cstdint>
#include <vector>

namespace Vnrc {

std::vector<uint8_t> CompileDialog(TokenCursor &c, bool extended, uint16_t &language);
std::vector<uint8_t> CompileMenu(TokenCursor &c, bool extended, uint16_t &language);
std::vector<uint8_t> CompileAccelerators(TokenCursor &c, uint16_t &language);
std::vector<uint8_t> CompileToolbar(TokenCursor &c, uint16_t &language);
std::vector<uint8_t> CompileVersionInfo(TokenCursor &c, uint16_t &language);
// BEGIN item, item ... END: numbers are WORDs (DWORDs with an L), narrow
// strings their bytes, wide strings UTF-16, none terminated.
std::vector<uint8_t> CompileRawData(TokenCursor &c);

} // namespace Vnrc
