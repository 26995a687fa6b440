/*
 * Holds one picture in up to two forms, the decoded bitmap and the bytes of the file it came from.
 * Serialize and LoadFromFile put bytes into m_data and leave DecodeData to build m_bitmap from
 * them; both count on it to change nothing when it fails. The 24-bit copy and the mask are derived
 * from m_bitmap on demand, so code that replaces the picture must reset them too.
 */
#include "model/bitmaps/SharedBitmap.h"

#include "model/objects/metafile/PictureFile.h"

#include <Common/FF.h>

#include <windows.h>

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CSharedBitmap, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

// Schema 10 has no alpha flag or byte count and goes straight to the bitmap object; 11 and 12 are
// read alike.
constexpr int kSharedBitmapLowestSchema = 10;
constexpr int kSharedBitmapSchema = 12;

} // namespace

CSharedBitmap::CSharedBitmap(LPCTSTR name, QuarnGDI::CLtBitmap* bitmap) : m_name(name ? name : L""), m_bitmap(bitmap) {}

CSharedBitmap* CSharedBitmap::FromResource(HINSTANCE hModule, UINT nID, LPCTSTR name)
{
    HRSRC hInfo = ::FindResourceW(hModule, MAKEINTRESOURCEW(nID), RT_BITMAP);
    if (!hInfo)
        return nullptr;
    const DWORD size = ::SizeofResource(hModule, hInfo);
    HGLOBAL hResource = ::LoadResource(hModule, hInfo);
    const void* bits = hResource ? ::LockResource(hResource) : nullptr;
    if (!bits || size == 0)
        return nullptr;
    // The bitmap takes a block of its own.
    HGLOBAL hDib = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!hDib)
        return nullptr;
    // LockResource gives memory that belongs to the module, so the DIB is copied into a global
    // block that CreateFromHglobal can take.
    std::memcpy(::GlobalLock(hDib), bits, size);
    ::GlobalUnlock(hDib);
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap(new QuarnGDI::CLtBitmap);
    const bool made = bitmap->CreateFromHglobal(hDib);
    ::GlobalFree(hDib);
    if (!made)
        return nullptr;
    auto* shared = new CSharedBitmap(name, bitmap.Get());
    shared->AddRef();
    return shared;
}

void CSharedBitmap::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kSharedBitmapLowestSchema, kSharedBitmapSchema);
    Kernel::CRefCount::Serialize(ar);
    QCFF::Serialize(ar, m_name);
    if (ar.IsStoring()) {
        QCFF::Serialize(ar, m_bAlpha);
        ar << static_cast<LONG>(m_data.size());
        // Either the bytes or the object is written, never both; a count of zero tells the reader
        // that an object follows.
        if (!m_data.empty()) {
            ar.Write(m_data.data(), static_cast<UINT>(m_data.size()));
            return;
        }
        Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = m_bitmap ? m_bitmap : Kernel::CPtr<QuarnGDI::CLtBitmap>(new QuarnGDI::CLtBitmap);
        ar.WriteObject(bitmap.Get());
        return;
    }
    // Locals take the values first, so an exception in the reads below leaves the flag, bytes and
    // picture as they were. Schema 10 keeps these defaults.
    bool alpha = false;
    std::vector<BYTE> data;
    if (schema > kSharedBitmapLowestSchema) {
        QCFF::Serialize(ar, alpha);
        LONG size = 0;
        ar >> size;
        // The count is held against what the archive can still supply before memory is reserved
        // for it.
        if (size < 0 || static_cast<ULONGLONG>(size) > ar.GetAvailableBound())
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        data.resize(static_cast<size_t>(size));
        ar.EnsureRead(data.data(), static_cast<UINT>(size));
    }
    m_bAlpha = alpha;
    m_data = std::move(data);
    m_bitmap24.Reset();
    m_mask.Reset();
    if (m_data.empty() || !DecodeData()) {
        // Bytes that do not decode leave the bitmap empty; the reference
        // that names it then resolves to the default picture.
        Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
        // DecodeData clears m_data only when it succeeds, so empty here means that the archive
        // held no bytes and an object comes next. After bytes that failed to decode, reading an
        // object would eat into whatever follows.
        if (m_data.empty()) {
            using QuarnGDI::CLtBitmap;
            bitmap = static_cast<CLtBitmap*>(ar.ReadObject(RUNTIME_CLASS(CLtBitmap)));
        }
        m_data.clear();
        m_bitmap = bitmap ? bitmap : Kernel::CPtr<QuarnGDI::CLtBitmap>(new QuarnGDI::CLtBitmap);
    }
}

bool CSharedBitmap::DecodeData()
{
    if (m_data.empty())
        return false;
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap;
    if (!bitmap->LoadFromMemory(m_data.data(), m_data.size(), m_bAlpha ? 32 : 24))
        return false;
    bitmap->SetSerializeFormat(QuarnGDI::CLtBitmap::FormatPNG);
    m_bitmap = bitmap;
    m_bitmap24.Reset();
    m_mask.Reset();
    // The file's bytes travel on only while they are smaller than the
    // picture they hold.
    if (double(m_data.size()) > EstimatedSize())
        m_data.clear();
    return true;
}

bool CSharedBitmap::LoadFromFile(LPCTSTR path)
{
    std::vector<BYTE> bytes;
    bool alpha = false;
    if (!ReadPictureFileBytes(path, bytes, alpha))
        return false;
    // DecodeData works on the members, so the new bytes go in first; on failure the second pair of
    // swaps brings the old ones back.
    std::swap(m_data, bytes);
    std::swap(m_bAlpha, alpha);
    if (DecodeData())
        return true;
    std::swap(m_data, bytes);
    std::swap(m_bAlpha, alpha);
    return false;
}

QuarnGDI::CLtBitmap* CSharedBitmap::GetBitmap24() const
{
    if (m_bitmap24 || !m_bitmap)
        return m_bitmap24 ? m_bitmap24.Get() : nullptr;
    if (m_bitmap->GetBitsPerPixel() == 24)
        return m_bitmap.Get();
    Kernel::CPtr<QuarnGDI::CLtBitmap> converted = new QuarnGDI::CLtBitmap(*m_bitmap);
    converted->AdjustBitmapDepth(24);
    converted->SetTransparent(false);
    m_bitmap24 = converted;
    return m_bitmap24.Get();
}

QuarnGDI::CLtBitmap* CSharedBitmap::GetMask() const
{
    if (m_mask || !m_bitmap || !m_bitmap->IsValid() || !m_bitmap->HasAlpha())
        return m_mask ? m_mask.Get() : nullptr;
    std::vector<DWORD> pixels;
    m_bitmap->GetARGB(pixels);
    for (DWORD& pixel : pixels) {
        const DWORD level = pixel >> 24;
        // Alpha 0x80 becomes the opaque grey 0xFF808080.
        pixel = 0xFF000000u | (level << 16) | (level << 8) | level;
    }
    Kernel::CPtr<QuarnGDI::CLtBitmap> mask = new QuarnGDI::CLtBitmap;
    if (!mask->SetARGB(m_bitmap->Width(), m_bitmap->Height(), pixels.data(), false))
        return nullptr;
    m_mask = mask;
    return m_mask.Get();
}

double CSharedBitmap::EstimatedSize() const
{
    if (!m_bitmap)
        return 0.0;
    // 100 x 100 at 24 bits gives 30000 x 0.8 = 24000, so DecodeData keeps a 20000-byte file and
    // drops a 25000-byte one.
    return double(m_bitmap->Width()) * m_bitmap->Height() * m_bitmap->GetBitsPerPixel() / 8 * 0.8;
}

double CSharedBitmap::StorageSize() const
{
    const double estimated = EstimatedSize();
    return m_data.empty() ? estimated : std::min(double(m_data.size()), estimated);
}

void CSharedBitmap::TakeSmallerData(CSharedBitmap& other)
{
    // Only the bytes change hands, not the bitmaps, so both objects must hold the same picture and
    // alpha flag.
    if (other.StorageSize() < StorageSize())
        std::swap(m_data, other.m_data);
}

bool CSharedBitmap::IsEqual(const CSharedBitmap& other) const
{
    if (m_bAlpha != other.m_bAlpha)
        return false;
    // Two missing pictures are equal; a missing and a present one are not.
    if (!m_bitmap || !other.m_bitmap)
        return m_bitmap.Get() == other.m_bitmap.Get();
    return *m_bitmap == *other.m_bitmap;
}
