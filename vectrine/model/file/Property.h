// One property of a property-set section: id, variant type and its value in
// memory. Wide text is held as a 32-bit count (with the terminating zero)
// and wchar_t characters; counted bytes as a 32-bit count and the bytes;
// vectors, which this program only reads, as the stream holds them.
#pragma once

#include <afx.h>
#include <objidl.h>

#include <vector>

class CProperty : public CObject
{
    DECLARE_DYNAMIC(CProperty)
public:
    CProperty() = default;
    CProperty(DWORD dwID, const void* pValue, DWORD dwType);

    DWORD GetID() const { return m_dwID; }
    DWORD GetType() const { return m_dwType; }
    // See CPropertySection::SetProperty for what pValue points at.
    BOOL Set(const void* pValue, DWORD dwType);
    // The value and its size as CPropertySection::GetValue gives them.
    const void* Get(DWORD* pcbValue) const;

    // Type and value; the caller has placed the stream at the property.
    BOOL ReadFromStream(IStream* pStream);
    // Type, value and fill bytes up to a multiple of 4.
    BOOL WriteToStream(IStream* pStream) const;

private:
    DWORD m_dwID { 0 };
    DWORD m_dwType { 0 };
    std::vector<BYTE> m_value;
};
