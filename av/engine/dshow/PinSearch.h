// The pin search the DirectShow previews connect their graphs with, and how
// they let go of what they hold.
#pragma once
#include <strmif.h>

namespace QuarnAV::DShow {

// The index-th pin (counted from 0) of the wanted direction of a filter,
// with a reference. The count starts again when the filter's pins change
// during the search; past the last pin the answer is the enumerator's
// (S_FALSE) with no pin.
HRESULT FindPin(IUnknown *pFilter, IPin **ppPin, bool wantInput, int index);

// Lets go of a held interface and clears the holder.
template <class T> void ReleaseAndClear(T *&p)
{
    if (p) p->Release();
    p = nullptr;
}

} // namespace QuarnAV::DShow
