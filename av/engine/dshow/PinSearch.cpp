/*
 * Finds a pin by direction and position by walking the filter's own enumerator. Each pin fetched
 * is either handed to the caller with its reference or released before the next one. When the
 * enumerator reports that the pins changed, counting begins again from zero.
 */
#include "engine/dshow/PinSearch.h"

namespace QuarnAV::DShow {

HRESULT FindPin(IUnknown *pFilter, IPin **ppPin, bool wantInput, int index)
{
    if (!pFilter || !ppPin) return E_POINTER;
    *ppPin = nullptr;
    IBaseFilter *filter = nullptr;
    HRESULT hr = pFilter->QueryInterface(IID_IBaseFilter, reinterpret_cast<void **>(&filter));
    if (FAILED(hr)) return hr;
    IEnumPins *pins = nullptr;
    hr = filter->EnumPins(&pins);
    filter->Release();
    if (FAILED(hr)) return hr;
    if (!pins) return E_FAIL;
    const PIN_DIRECTION wanted = wantInput ? PINDIR_INPUT : PINDIR_OUTPUT;
    // A filter whose pins never stop changing does not hold the search forever.
    for (int attempt = 0; attempt < 64; ++attempt) {
        pins->Reset();
        int count = 0;
        bool restart = false;
        for (;;) {
            IPin *pin = nullptr;
            ULONG fetched = 0;
            hr = pins->Next(1, &pin, &fetched);
            if (hr == VFW_E_ENUM_OUT_OF_SYNC) {
                restart = true;
                break;
            }
            // The end of the list arrives here as S_FALSE, which stays in hr and becomes the
            // result.
            if (hr != S_OK || fetched != 1 || !pin) {
                if (pin && fetched == 1) pin->Release();
                break;
            }
            PIN_INFO info {};
            hr = pin->QueryPinInfo(&info);
            // QueryPinInfo hands out the owning filter with a reference, so it must be released
            // for each pin, matching or not.
            if (info.pFilter) info.pFilter->Release();
            if (SUCCEEDED(hr) && info.dir == wanted) {
                if (count == index) {
                    *ppPin = pin;
                    pins->Release();
                    return hr;
                }
                ++count;
            }
            pin->Release();
        }
        if (!restart) break;
        // Stands as the result if the last of the 64 attempts was also interrupted.
        hr = VFW_E_ENUM_OUT_OF_SYNC;
    }
    pins->Release();
    return hr;
}

} // namespace QuarnAV::DShow
