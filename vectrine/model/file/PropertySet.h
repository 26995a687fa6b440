// A serialized property set: the 28-byte header, a table of sections and
// the sections, read from and written to an IStream.
#pragma once

#include <afx.h>
#include <afxcoll.h>
#include <objidl.h>

class CPropertySection;

class CPropertySet : public CObject
{
    DECLARE_DYNAMIC(CPropertySet)
public:
    CPropertySet();
    ~CPropertySet() override;

    WORD GetByteOrder() const { return m_wByteOrder; }
    WORD GetFormat() const { return m_wFormat; }
    DWORD GetOSVersion() const { return m_dwOSVersion; }
    DWORD GetSectionCount() const { return static_cast<DWORD>(m_sections.GetCount()); }

    CPropertySection* GetSection(REFGUID fmtid) const;
    // The existing section with that identifier, or a new empty one at the end.
    CPropertySection* AddSection(REFGUID fmtid);

    // A failed read keeps the sections read so far.
    BOOL ReadFromStream(IStream* pStream);
    BOOL WriteToStream(IStream* pStream);

private:
    void RemoveAll();

    WORD m_wByteOrder { 0xFFFE };
    WORD m_wFormat { 0 };
    DWORD m_dwOSVersion;
    CLSID m_clsid {};
    CObList m_sections;
};
