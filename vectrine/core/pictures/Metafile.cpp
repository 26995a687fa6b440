#include "core/pictures/Metafile.h"

#include <cstring>

void CMetafile::Free()
{
    if (m_hMetafile) {
        ::DeleteMetaFile(m_hMetafile);
        m_hMetafile = nullptr;
    }
}

bool CMetafile::LoadFromBits(UINT size, const BYTE* bits)
{
    HMETAFILE made = bits && size > 0 ? ::SetMetaFileBitsEx(size, bits) : nullptr;
    if (!made)
        return false;
    Free();
    m_hMetafile = made;
    return true;
}

bool CMetafile::LoadFromGlobal(HGLOBAL block)
{
    if (!block)
        return false;
    const SIZE_T size = ::GlobalSize(block);
    const auto* bits = static_cast<const BYTE*>(::GlobalLock(block));
    const bool loaded = bits && size <= 0xFFFFFFFFu && LoadFromBits(static_cast<UINT>(size), bits);
    if (bits)
        ::GlobalUnlock(block);
    if (loaded)
        ::GlobalFree(block);
    return loaded;
}

bool CMetafile::ReadHeader(METAHEADER& header)
{
    if (!m_hMetafile)
        return false;
    const UINT size = ::GetMetaFileBitsEx(m_hMetafile, 0, nullptr);
    if (size < sizeof(METAHEADER))
        return false;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return false;
    bool read = false;
    if (auto* bits = static_cast<BYTE*>(::GlobalLock(block))) {
        if (::GetMetaFileBitsEx(m_hMetafile, size, bits) == size) {
            std::memcpy(&header, bits, sizeof(METAHEADER));
            // The copy replaces the metafile the bits came from.
            read = LoadFromBits(size, bits);
        }
        ::GlobalUnlock(block);
    }
    ::GlobalFree(block);
    return read;
}

bool CMetafile::IsValidHeader(const METAHEADER& header)
{
    return (header.mtVersion == 0x100 || header.mtVersion == 0x300) && (header.mtType == 1 || header.mtType == 2);
}
