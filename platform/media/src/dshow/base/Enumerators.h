// The pin and media-type enumerators the base classes hand out.
#pragma once
#include <dshowbase/BasePin.h>

namespace vn::dshow {

// Pins of a filter, by index; out of sync once the filter's pin version
// differs from the one seen at Reset.
HRESULT NewPinEnumerator(CBaseFilter *pFilter, IEnumPins **ppEnum);
// The media types a pin offers through GetMediaType.
HRESULT NewMediaTypeEnumerator(CBasePin *pPin, IEnumMediaTypes **ppEnum);

} // namespace vn::dshow
