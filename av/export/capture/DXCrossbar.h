// The analogue input routes of a capture device: from the capture filter's
// video input pin upstream through its chain of crossbars, every way a
// physical video input can reach the capture filter. A route lists one
// record per crossbar, from the one whose input is the connector down to the
// one next to the capture filter; each stored record holds a reference on
// its crossbar.
#pragma once

#include <afxtempl.h>
#include <dshow.h>

namespace QuarnAV::DX {

struct CDXRouting
{
    // Links to the neighbouring records while routes are found; not used in
    // a stored route.
    CDXRouting* upstream { nullptr };
    CDXRouting* downstream { nullptr };
    LONG inputIndex { 0 };
    LONG outputIndex { 0 };
    // The related (audio) pins, -1 for none.
    LONG inputRelatedIndex { -1 };
    LONG outputRelatedIndex { -1 };
    IAMCrossbar* crossbar { nullptr };
    LONG inputPhysicalType { 0 };
    LONG outputPhysicalType { 0 };
    // 0 next to the capture filter.
    LONG depth { 0 };
};

class CDXCrossbar
{
public:
    // The pin is not referenced: its filter outlives this object.
    explicit CDXCrossbar(IPin* captureInputPin);
    virtual ~CDXCrossbar();
    CDXCrossbar(const CDXCrossbar&) = delete;
    CDXCrossbar& operator=(const CDXCrossbar&) = delete;

    HRESULT GetInputCount(LONG* count) const;
    // The route count when no route is active.
    HRESULT GetInputIndex(LONG* index) const;
    // The physical connector type of the route's input.
    HRESULT GetInputType(LONG index, LONG* type) const;
    // Routes video (and the related audio pins) along the route; the result
    // of the last crossbar's video routing.
    HRESULT SetInputIndex(LONG index);

private:
    struct Route
    {
        LONG count;
        CDXRouting* records;
    };

    HRESULT BuildRoutingList(IPin* pin, CDXRouting* record, LONG depth);
    HRESULT SaveRouting(CDXRouting* last);
    HRESULT DestroyRoutingList();
    HRESULT FindCurrentRoute(LONG* index) const;
    HRESULT IsCurrentRoute(const Route& route) const;
    const Route* RouteAt(LONG index) const;
    static HRESULT GetCrossbarIPinAtIndex(IAMCrossbar* crossbar, LONG index, bool isInput, IPin** pin);
    static HRESULT GetCrossbarIndexFromIPin(IAMCrossbar* crossbar, LONG* index, bool isInput, IPin* pin);

    IPin* m_pin;
    CDXRouting m_discovery;
    CList<Route, const Route&> m_routes { 5 };
    LONG m_current { 0 };
};

} // namespace QuarnAV::DX
