// A filter's information (name and graph) as the filter reports it; the
// graph reference it carries is released with it.
#pragma once
#include <strmif.h>
#include <afxstr.h>

namespace QuarnAV::DX {

class CDXFilterInfo : public FILTER_INFO {
public:
    CDXFilterInfo();
    // A copy holds a graph reference of its own, so that each copy's
    // destructor releases exactly the one it holds.
    CDXFilterInfo(const CDXFilterInfo &other);
    CDXFilterInfo &operator=(const CDXFilterInfo &other);
    virtual ~CDXFilterInfo();

    HRESULT GetName(CString &name) const;
};

} // namespace QuarnAV::DX
