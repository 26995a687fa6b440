// A try-lock on a critical section: true when the section was free and is now
// held by the caller, false at once when another thread holds it.
#pragma once

#include <windows.h>

bool TryEnter(CRITICAL_SECTION* section);
