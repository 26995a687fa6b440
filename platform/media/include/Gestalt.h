/*
 * Queries a 32-bit system value by four-character selector.
 */
#pragma once
#include "MacTypes.h"

enum : OSType {
    /* Packs to 0x7174696D, 'q' highest. */
    gestaltQuickTime = FOUR_CHAR_CODE("qtim"),
};

OSErr Gestalt(OSType selector, SInt32 *response);
