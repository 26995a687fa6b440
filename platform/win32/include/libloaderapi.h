// Filled in by its own stand-in.
#pragma once
#include "windef.h"
