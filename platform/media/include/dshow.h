// The streaming platform: interfaces, identifiers, video formats and the
// Video Mixing Renderer 9.
#pragma once
#include <windows.h>
#include "strmif.h"
#include "uuids.h"
#include "amvideo.h"
#include "vmr9.h"
#include "readingif.h"
#include "dvdmedia.h"
#include "mpegtype.h"
#include "captureif.h"
