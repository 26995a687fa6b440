// The streaming base classes filters and clocks are built from.
#pragma once
#include "dshow.h"
#include "dshowbase/Unknown.h"
#include "dshowbase/MediaType.h"
#include "dshowbase/ReferenceClock.h"
#include "dshowbase/MemAllocator.h"
#include "dshowbase/BaseFilter.h"
#include "dshowbase/BasePin.h"
#include "dshowbase/Source.h"
