// Not the platform: a hook of the AVI multiplexer for tests.
#pragma once
#include "strmif.h"

// The size at which the AVI multiplexer closes a RIFF of a file with
// extended indexes and goes on in an extension (1 GiB unless set), for the
// graphs that start streaming from then on; 0 restores the default. Answers
// the size before.
ULONGLONG VnSetAviRiffLimit(ULONGLONG bytes);
