/*
 * Makes a named, counted bitmap from a module's bitmap resource: the bytes are copied into a
 * movable block, the bitmap is created from that, and the block is freed whether or not this
 * worked.
 */
#include "tables/SharedBitmap.h"

#include <windows.h>

#include <cstring>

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
    // This is the reference the caller receives; CBitmapTableVn::Add would take it over.
    shared->AddRef();
    return shared;
}
