// File information of a file specification.
#pragma once
#include "MacTypes.h"

// fdType is 'MooV' for a movie file (recognised by its atoms), else '\?\?\?\?'.
OSErr FSpGetFInfo(const FSSpec *spec, FInfo *fndrInfo);
