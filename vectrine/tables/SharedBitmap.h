// A bitmap shared by the fills and layers that show it, by reference count,
// under a name that the bitmap table keys it by.
#pragma once

#include <afx.h>

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <QuarnGDI/LtBitmap.h>

class CSharedBitmap : public CObject, public Kernel::CRefCount
{
public:
    CSharedBitmap() = default;
    CSharedBitmap(LPCTSTR name, QuarnGDI::CLtBitmap* bitmap);

    // A bitmap resource of the module (a packed DIB), carrying one reference
    // for the caller; null when it cannot be read.
    static CSharedBitmap* FromResource(HINSTANCE hModule, UINT nID, LPCTSTR name);

    const CString& GetName() const { return m_name; }
    QuarnGDI::CLtBitmap* GetBitmap() const { return m_bitmap.Get(); }

private:
    CString m_name;
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_bitmap;
};
