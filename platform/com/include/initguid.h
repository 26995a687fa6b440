// Identifiers made with DEFINE_GUID are inline constants defined in every
// unit that sees them, so nothing more is needed to instantiate them.
#pragma once
#include <windef.h>
