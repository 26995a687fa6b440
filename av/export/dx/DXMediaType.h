// Owns one DirectShow media type (task memory) with its format block and
// object reference, copies it deeply, and finds the bitmap header inside a
// video format block.
#pragma once

#include <strmif.h>
#include <wingdi.h>

namespace QuarnAV::DX {

class CDXMediaType
{
public:
    CDXMediaType() = default;
    // Deep copies; an allocation failure leaves the holder empty.
    explicit CDXMediaType(const AM_MEDIA_TYPE& type) { Copy(type); }
    CDXMediaType(const CDXMediaType& other);
    CDXMediaType& operator=(const CDXMediaType& other);
    AM_MEDIA_TYPE* operator=(const AM_MEDIA_TYPE& type);
    virtual ~CDXMediaType() { Free(); }

    operator AM_MEDIA_TYPE*() { return m_type; }
    operator const AM_MEDIA_TYPE*() const { return m_type; }
    AM_MEDIA_TYPE* operator->() { return m_type; }
    const AM_MEDIA_TYPE* operator->() const { return m_type; }
    // The held pointer's address, for an out-argument (the holder must be empty).
    AM_MEDIA_TYPE** operator&() { return &m_type; }

    // Frees the held type and takes ownership of type.
    void Attach(AM_MEDIA_TYPE* type);
    AM_MEDIA_TYPE* Detach();
    HRESULT CreateEmpty();
    HRESULT Free();
    HRESULT FreeMembers();
    // 0x80070490 for a format block without a bitmap header.
    HRESULT GetBitmapInfoHeader(BITMAPINFOHEADER** header);
    HRESULT GetBitmapInfoHeader(const BITMAPINFOHEADER** header) const;

    static HRESULT Alloc(AM_MEDIA_TYPE** type);
    static HRESULT Copy(const AM_MEDIA_TYPE& source, AM_MEDIA_TYPE** copy);
    static HRESULT FreeMembers(AM_MEDIA_TYPE* type);
    static HRESULT Delete(AM_MEDIA_TYPE* type);

protected:
    HRESULT GetBitmapInfoHeaderOffset(UINT& offset) const;
    HRESULT Copy(const AM_MEDIA_TYPE& source);

private:
    AM_MEDIA_TYPE* m_type { nullptr };
};

} // namespace QuarnAV::DX
