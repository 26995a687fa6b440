/*
 * Owns one Windows metafile handle, made from raw bits, a global block or the bytes of a file.
 * Each of these routes ends in LoadFromBits, which replaces the held metafile only after a new one
 * has been made. A placeable file also supplies bounds and units per inch.
 */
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
    // The block is freed only on success; otherwise the caller still owns it.
    if (loaded)
        ::GlobalFree(block);
    return loaded;
}

// Copies out the header and rebuilds the metafile from its own bits, so a handle fetched earlier
// is no longer valid after success. When only the rebuild fails, the result is false although the
// header has been filled.
bool CMetafile::ReadHeader(METAHEADER& header)
{
    if (!m_hMetafile)
        return false;
    // With a null buffer the call just returns the number of bytes needed.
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
    // The versions are the two Windows metafile formats, and the types are memory (1) and disk
    // (2).
    return (header.mtVersion == 0x100 || header.mtVersion == 0x300) && (header.mtType == 1 || header.mtType == 2);
}

void CMetafile::SetPlaceableBounds(const RECT& bounds, int unitsPerInch)
{
    m_bounds = bounds;
    // Zero is kept here to mean that no units per inch are given.
    m_unitsPerInch = unitsPerInch > 0 ? unitsPerInch : 0;
}

bool CMetafile::LoadFromFileBytes(const BYTE* bytes, size_t size)
{
    // Joins two bytes with the low one first: 34 12 gives 0x1234. Callers must check the size
    // beforehand.
    auto word = [bytes](size_t at) { return static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8)); };
    if (bytes == nullptr || size < 4)
        return false;
    const DWORD key = word(0) | (static_cast<DWORD>(word(2)) << 16);
    // Without the placeable key, the whole input is taken as plain metafile bits.
    if (key != static_cast<DWORD>(VN_PLACEABLE_KEY))
        return size <= 0xFFFFFFFFu && LoadFromBits(static_cast<UINT>(size), bytes);
    // The placeable header: key, handle, bounds (four 16-bit values), units
    // per inch, reserved, and the checksum of the ten words before it.
    constexpr size_t kPlaceable = 22;
    if (size < kPlaceable || size - kPlaceable > 0xFFFFFFFFu)
        return false;
    WORD sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= word(i);
    // A wrong checksum is refused before the held picture is touched.
    if (sum != word(20))
        return false;
    if (!LoadFromBits(static_cast<UINT>(size - kPlaceable), bytes + kPlaceable))
        return false;
    // The casts restore the sign, so a stored 0xFFFF becomes -1 rather than 65535.
    const RECT bounds { static_cast<SHORT>(word(6)), static_cast<SHORT>(word(8)), static_cast<SHORT>(word(10)),
                        static_cast<SHORT>(word(12)) };
    SetPlaceableBounds(bounds, word(14));
    return true;
}
