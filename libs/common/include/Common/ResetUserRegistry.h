// Resetting the user's settings of the program to the machine's defaults,
// when the installation asks for it: the machine's program key holds a stamp
// (section "Install", value "Reset User Registry"); when the user's copy of
// the stamp is missing or older, the user's program key is emptied, filled
// from the machine's "User Defaults" key, and given the stamp. Without a
// machine stamp nothing happens.
#pragma once

#include "CommonForward.h"

// TRUE when the user's settings were reset.
BOOL QCResetUserRegistry();
