/*
 * Owns one enhanced metafile handle, made from raw bits or a global block, and takes its bounds
 * from the metafile's frame.
 */
#include "core/pictures/EnhMetafile.h"

IMPLEMENT_DYNAMIC(CEnhMetafile, CObject)

void CEnhMetafile::Free()
{
    if (m_hMetafile) {
        ::DeleteEnhMetaFile(m_hMetafile);
        m_hMetafile = nullptr;
    }
}

bool CEnhMetafile::LoadFromBits(UINT size, const BYTE* bits)
{
    HENHMETAFILE made = bits && size > 0 ? ::SetEnhMetaFileBits(size, bits) : nullptr;
    if (!made)
        return false;
    // The old picture is freed only once the new one exists, so a failed load keeps it.
    Free();
    m_hMetafile = made;
    ENHMETAHEADER header {};
    if (::GetEnhMetaFileHeader(made, sizeof header, &header) >= sizeof(RECTL) * 2 + 8)
        SetBounds(RECT { header.rclFrame.left, header.rclFrame.top, header.rclFrame.right, header.rclFrame.bottom }, 2540);
    return true;
}

bool CEnhMetafile::LoadFromGlobal(HGLOBAL block)
{
    if (!block)
        return false;
    const SIZE_T size = ::GlobalSize(block);
    const auto* bits = static_cast<const BYTE*>(::GlobalLock(block));
    const bool loaded = bits && size <= 0xFFFFFFFFu && LoadFromBits(static_cast<UINT>(size), bits);
    if (bits)
        ::GlobalUnlock(block);
    // The metafile has its own copy of the bits, so the block can go; after a failure it stays
    // with the caller.
    if (loaded)
        ::GlobalFree(block);
    return loaded;
}

void CEnhMetafile::SetBounds(const RECT& bounds, int unitsPerInch)
{
    m_bounds = bounds;
    // Zero or negative units fall back to 2540.
    m_unitsPerInch = unitsPerInch > 0 ? unitsPerInch : 2540;
}
