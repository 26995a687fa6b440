// Walks the pins of one filter. Visits answer 0 to go on, 2 when found (the
// walk stops and answers 2), or a failure (the walk stops with it).
#pragma once
#include "engine/dshow/ComEnum.h"

#include <winerror.h>

namespace QuarnAV::DX {

// What a visit that found nothing answers.
inline const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

class CDXPinVisitor : public CComEnum<IEnumPins, IPin> {
public:
    HRESULT GetEnum(IEnumPins **ppEnum) override;
    HRESULT Visit(IPin *) override { return 0; }
    HRESULT Delete(IPin *pPin) override;
    ~CDXPinVisitor() override = default;
    // Batches of 10 pins; E_FAIL for no filter.
    virtual HRESULT VisitPins(IBaseFilter *pFilter);

protected:
    IBaseFilter *m_pFilter { nullptr };  // referenced while VisitPins runs
};

// Sends each pin to VisitInput or VisitOutput by its direction.
class CDXVisitPinDir : public CDXPinVisitor {
public:
    HRESULT Visit(IPin *pPin) override;
    virtual HRESULT VisitInput(IPin *) { return 0; }
    virtual HRESULT VisitOutput(IPin *) { return 0; }
};

// Further by the pin's category (read through IKsPropertySet) and major type;
// either is null when the pin does not tell it.
class CDXVisitPinType : public CDXVisitPinDir {
public:
    HRESULT VisitInput(IPin *pPin) override;
    HRESULT VisitOutput(IPin *pPin) override;
    virtual HRESULT VisitInput(IPin *, const GUID *category, const GUID *type) { return 0; }
    virtual HRESULT VisitOutput(IPin *, const GUID *category, const GUID *type) { return 0; }

protected:
    typedef HRESULT (CDXVisitPinType::*TypedVisit)(IPin *, const GUID *, const GUID *);
    virtual HRESULT DoVisit(IPin *pPin, TypedVisit member);
};

// The major type of what a pin carries: its connection's, else the first it
// offers; GUID_NULL when it tells none.
HRESULT PinMajorType(IPin *pPin, GUID *pMajorType);

} // namespace QuarnAV::DX
