/*
 * Manages the graph reference inside a FILTER_INFO, so that the structure can be copied and
 * destroyed like a value.
 */
#include "export/dx/DXFilterInfo.h"
#include <cstring>
#include <cwchar>

namespace QuarnAV::DX {

// The cast limits the clearing to the FILTER_INFO part, sparing the virtual table pointer. A null
// pGraph tells the destructor there is nothing to release.
CDXFilterInfo::CDXFilterInfo() { std::memset(static_cast<FILTER_INFO *>(this), 0, sizeof(FILTER_INFO)); }

CDXFilterInfo::CDXFilterInfo(const CDXFilterInfo &other)
{
    std::memcpy(static_cast<FILTER_INFO *>(this), static_cast<const FILTER_INFO *>(&other), sizeof(FILTER_INFO));
    if (pGraph) pGraph->AddRef();
}

CDXFilterInfo &CDXFilterInfo::operator=(const CDXFilterInfo &other)
{
    if (this == &other) return *this;
    IFilterGraph *old = pGraph;
    std::memcpy(static_cast<FILTER_INFO *>(this), static_cast<const FILTER_INFO *>(&other), sizeof(FILTER_INFO));
    // The new graph is referenced before the old one is released, since both may be the same
    // object.
    if (pGraph) pGraph->AddRef();
    if (old) old->Release();
    return *this;
}

CDXFilterInfo::~CDXFilterInfo()
{
    if (pGraph) pGraph->Release();
}

HRESULT CDXFilterInfo::GetName(CString &name) const
{
    try {
        // The name need not be terminated within its 128 characters.
        name = CString(achName, static_cast<int>(wcsnlen(achName, MAX_FILTER_NAME)));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace QuarnAV::DX
