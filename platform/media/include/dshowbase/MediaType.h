// A media type that owns its format block.
#pragma once
#include <strmif.h>

// Extends the plain AM_MEDIA_TYPE by public inheritance and adds no fields, so an object passes
// wherever the structure is expected. The inline accessors work directly on the inherited fields,
// and pbFormat with cbFormat describes the format block. Copying only the base structure
// duplicates the pointer, not the block.
class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    explicit CMediaType(const GUID *majortype);
    CMediaType(const AM_MEDIA_TYPE &mt, HRESULT *phr = nullptr);
    CMediaType(const CMediaType &mt);
    ~CMediaType();
    CMediaType &operator=(const CMediaType &mt);
    CMediaType &operator=(const AM_MEDIA_TYPE &mt);
    bool operator==(const CMediaType &mt) const;
    bool operator!=(const CMediaType &mt) const { return !(*this == mt); }

    HRESULT Set(const CMediaType &mt);
    HRESULT Set(const AM_MEDIA_TYPE &mt);
    // Tests the major type alone; a subtype or format set without it leaves the type invalid.
    BOOL IsValid() const { return majortype != GUID_NULL; }
    const GUID *Type() const { return &majortype; }
    void SetType(const GUID *ptype) { majortype = *ptype; }
    const GUID *Subtype() const { return &subtype; }
    void SetSubtype(const GUID *ptype) { subtype = *ptype; }
    const GUID *FormatType() const { return &formattype; }
    void SetFormatType(const GUID *pformattype) { formattype = *pformattype; }
    BOOL IsFixedSize() const { return bFixedSizeSamples; }
    void SetTemporalCompression(BOOL bCompressed) { bTemporalCompression = bCompressed; }
    void SetSampleSize(ULONG sz);
    // SetVariableSize leaves lSampleSize untouched, so after a fixed 4096 the stale number is
    // masked here and 0 is returned.
    ULONG GetSampleSize() const { return IsFixedSize() ? lSampleSize : 0; }
    void SetVariableSize() { bFixedSizeSamples = FALSE; }

    // The block stays owned by this object: callers must not free it.
    BYTE *Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    // A zeroed block of length bytes (the old one is kept when as long); null
    // when out of memory.
    BYTE *AllocFormatBuffer(ULONG length);
    BYTE *ReallocFormatBuffer(ULONG length);
    BOOL SetFormat(const BYTE *pFormat, ULONG length);
    void ResetFormatBuffer();
    void InitMediaType();
    BOOL MatchesPartial(const CMediaType *ppartial) const;
    BOOL IsPartiallySpecified() const;
};
