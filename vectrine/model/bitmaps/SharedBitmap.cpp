#include "model/bitmaps/SharedBitmap.h"

#include <Common/FF.h>

#include <windows.h>

#include <cstring>

IMPLEMENT_SERIAL(CSharedBitmap, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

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
        if (!m_data.empty()) {
            ar.Write(m_data.data(), static_cast<UINT>(m_data.size()));
            return;
        }
        Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = m_bitmap ? m_bitmap : Kernel::CPtr<QuarnGDI::CLtBitmap>(new QuarnGDI::CLtBitmap);
        ar.WriteObject(bitmap.Get());
        return;
    }
    bool alpha = false;
    std::vector<BYTE> data;
    if (schema > kSharedBitmapLowestSchema) {
        QCFF::Serialize(ar, alpha);
        LONG size = 0;
        ar >> size;
        if (size < 0 || static_cast<ULONGLONG>(size) > ar.GetAvailableBound())
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        data.resize(static_cast<size_t>(size));
        ar.EnsureRead(data.data(), static_cast<UINT>(size));
    }
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
    if (data.empty()) {
        using QuarnGDI::CLtBitmap;
        bitmap = static_cast<CLtBitmap*>(ar.ReadObject(RUNTIME_CLASS(CLtBitmap)));
    } else {
        bitmap = new QuarnGDI::CLtBitmap;
        if (bitmap->LoadFromMemory(data.data(), data.size(), alpha ? 32 : 24))
            bitmap->SetSerializeFormat(QuarnGDI::CLtBitmap::FormatPNG);
        // The file's bytes travel on only while they are smaller than the
        // picture they hold.
        const double estimated = double(bitmap->Width()) * bitmap->Height() * bitmap->GetBitsPerPixel() / 8 * 0.8;
        if (double(data.size()) > estimated)
            data.clear();
    }
    m_bAlpha = alpha;
    m_data = std::move(data);
    m_bitmap = bitmap ? bitmap : Kernel::CPtr<QuarnGDI::CLtBitmap>(new QuarnGDI::CLtBitmap);
}
