// The start of the DirectShow previews' graphs: a new filter graph holding the
// engine's push source as "Source".
#pragma once

#include <strmif.h>

struct IAVPushSource;
struct IFilterGraph2;

namespace QuarnAV::DShow {

// On success the three hold a reference each; on failure whatever was made
// is held too (the caller lets go of it as after any build).
HRESULT MakePushSourceGraph(IFilterGraph2** graph, IBaseFilter** source, IAVPushSource** push);

} // namespace QuarnAV::DShow
