/*
 * Defines the two shared locks, constructed during static initialisation.
 */
#include "engine/module/ProcessLocks.h"

CCriticalSection g_csGDI;
CCriticalSection g_csStory;
