// The scoped lock every lock of the mine is taken through.
#pragma once

#include "engine/module/LockNow.h"
