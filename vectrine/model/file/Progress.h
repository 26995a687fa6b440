// Progress reporting of the older base library. The base class does
// nothing, so a caller without a progress display passes the shared default.
#pragma once

#include <afx.h>

class CProgress : public CObject
{
    DECLARE_DYNAMIC(CProgress)
public:
    // The instance that stands in when a caller gives none.
    static CProgress& Default();

    // Begin, SetRange and SetText in that order.
    virtual void Start(int nMin, int nMax, LPCTSTR lpszText);
    virtual void Begin() {}
    virtual void SetRange(int /*nMin*/, int /*nMax*/) {}
    virtual void SetText(LPCTSTR /*lpszText*/) {}
    virtual void SetPos(int /*nPos*/) {}
    virtual void Step(int /*nAmount*/) {}
    virtual void End() {}
    virtual void Reserved() {}
};
