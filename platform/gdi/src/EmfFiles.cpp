// Enhanced-metafile handles: bits in and out, files, the header and description.
#include "GdiInternal.h"

#include <errhandlingapi.h>
#include <vntext.h>
#include <winerror.h>

namespace VnGdi {
bool CheckEmf(const BYTE *p, size_t n, EmfHeader &h);
std::shared_ptr<MetaFileData> GetEmf(HENHMETAFILE h);
}  // namespace VnGdi

using namespace VnGdi;

// All handle creation here goes through this function, whether the bits come from memory, a file
// or another handle. CheckEmf sets h.bytes to the end of the EMR_EOF record, so anything after it
// is dropped and the handle owns a private copy of the rest.
static HENHMETAFILE NewEmf(const BYTE *p, size_t n)
{
    EmfHeader h;
    if (!CheckEmf(p, n, h)) return nullptr;
    auto mf = std::make_shared<MetaFileData>(OBJ_ENHMETAFILE);
    mf->bytes.assign(p, p + h.bytes);
    // The stored size is what was found to be there.
    if (mf->bytes.size() >= 52) {
        // Offset 48 is the header's nBytes field, rewritten low byte first: a length of 300
        // (0x12C) is stored as 2C 01 00 00.
        DWORD b = (DWORD)mf->bytes.size();
        for (int i = 0; i < 4; ++i) mf->bytes[48 + i] = BYTE(b >> (8 * i));
    }
    return (HENHMETAFILE)AddHandle(mf);
}

HENHMETAFILE SetEnhMetaFileBits(UINT n, const BYTE *p) { return NewEmf(p, n); }

UINT GetEnhMetaFileBits(HENHMETAFILE h, UINT n, LPBYTE out)
{
    auto m = GetEmf(h);
    if (!m) return 0;
    if (!out) return (UINT)m->bytes.size();
    // A buffer that is too small gets nothing at all, not a truncated picture.
    if (n < m->bytes.size()) return 0;
    std::memcpy(out, m->bytes.data(), m->bytes.size());
    return (UINT)m->bytes.size();
}

HENHMETAFILE GetEnhMetaFileW(LPCWSTR name)
{
    std::vector<BYTE> data;
    if (!name || !ReadWholeFile(name, data, size_t(1) << 30)) return nullptr;
    return NewEmf(data.data(), data.size());
}

HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE h, LPCWSTR file)
{
    auto m = GetEmf(h);
    if (!m) return nullptr;
    // The file is written before the new handle is made, so a failed write returns null and leaves
    // no handle behind.
    if (file && !WriteWholeFile(file, m->bytes)) return nullptr;
    return NewEmf(m->bytes.data(), m->bytes.size());
}

BOOL DeleteEnhMetaFile(HENHMETAFILE h)
{
    // The typed lookup comes first so that a handle of another kind is refused instead of being
    // removed.
    if (!GetEmf(h)) return FALSE;
    return RemoveHandle(h);
}

UINT GetEnhMetaFileHeader(HENHMETAFILE h, UINT n, LPENHMETAHEADER out)
{
    auto m = GetEmf(h);
    if (!m) return 0;
    // Older headers are shorter than the structure. With a stored size of 100, at most 100 bytes
    // are reported and copied, and szlMicrometers is left out.
    UINT size = std::min<UINT>((UINT)sizeof(ENHMETAHEADER), Le32(m->bytes.data() + 4));
    if (!out) return size;
    ENHMETAHEADER hdr{};
    Reader r(m->bytes.data(), m->bytes.size());
    hdr.iType = r.U32();
    hdr.nSize = r.U32();
    hdr.rclBounds = r.Rect();
    hdr.rclFrame = r.Rect();
    hdr.dSignature = r.U32();
    hdr.nVersion = r.U32();
    hdr.nBytes = r.U32();
    hdr.nRecords = r.U32();
    hdr.nHandles = r.U16();
    hdr.sReserved = r.U16();
    hdr.nDescription = r.U32();
    hdr.offDescription = r.U32();
    hdr.nPalEntries = r.U32();
    hdr.szlDevice.cx = r.I32();
    hdr.szlDevice.cy = r.I32();
    hdr.szlMillimeters.cx = r.I32();
    hdr.szlMillimeters.cy = r.I32();
    if (hdr.nSize >= 100) {
        hdr.cbPixelFormat = r.U32();
        hdr.offPixelFormat = r.U32();
        hdr.bOpenGL = r.U32();
    }
    if (hdr.nSize >= 108) {
        hdr.szlMicrometers.cx = r.I32();
        hdr.szlMicrometers.cy = r.I32();
    }
    UINT k = std::min(n, size);
    std::memcpy(out, &hdr, k);
    return k;
}

UINT GetEnhMetaFileDescriptionW(HENHMETAFILE h, UINT cch, LPWSTR out)
{
    auto m = GetEmf(h);
    if (!m) return GDI_ERROR;
    DWORD n = Le32(m->bytes.data() + 60), off = Le32(m->bytes.data() + 64);
    if (!n) return 0;
    std::wstring s = VnUtf16LeToWide(m->bytes.data() + off, n);
    if (!out) return (UINT)s.size();
    // A short buffer receives the first cch characters, and no terminator is added.
    UINT k = std::min<UINT>(cch, (UINT)s.size());
    std::memcpy(out, s.data(), k * sizeof(WCHAR));
    return k;
}

UINT GetEnhMetaFilePaletteEntries(HENHMETAFILE h, UINT, LPPALETTEENTRY)
{
    auto m = GetEmf(h);
    if (!m) return GDI_ERROR;
    return 0;  // our pictures carry no palette
}
