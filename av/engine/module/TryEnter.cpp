#include "engine/module/TryEnter.h"

// Every system this library runs on has TryEnterCriticalSection, so a caller
// that only tries never waits behind a lock.
bool TryEnter(CRITICAL_SECTION* section)
{
    return ::TryEnterCriticalSection(section) != FALSE;
}
