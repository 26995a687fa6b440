// What the data objects of the library share. Internal.
#pragma once
#include <ole2.h>
#include <vector>

namespace oleimpl {

// {8C1E4F27-3B6A-4D95-B0E2-5A7C9D1F3E64}: a data source's own object.
DEFINE_GUID(IID_VnDataSource, 0x8C1E4F27, 0x3B6A, 0x4D95, 0xB0, 0xE2, 0x5A, 0x7C, 0x9D, 0x1F, 0x3E, 0x64);

HRESULT MakeFormatEtcEnum(std::vector<FORMATETC> formats, IEnumFORMATETC **ppenum);
// A new block with the bytes of h; null when out of memory.
HGLOBAL DuplicateGlobal(HGLOBAL h);
// A medium the caller may release: global memory copied, interfaces with a
// reference of their own, GDI handles shared with pOwner as pUnkForRelease.
HRESULT CopyStgMedium(const STGMEDIUM &src, STGMEDIUM &dst, IUnknown *pOwner);
// Whether an offered format serves what is asked: the same format, aspect
// and item, no target device, and a medium in common.
bool FormatServes(const FORMATETC &offered, const FORMATETC &asked);

} // namespace oleimpl
