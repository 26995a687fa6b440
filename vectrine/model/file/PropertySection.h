// One section of a property set: its format identifier, its properties in
// order, and the dictionary of property names (property id 0).
#pragma once

#include <afx.h>
#include <afxcoll.h>
#include <afxtempl.h>
#include <objidl.h>

class CProperty;

class CPropertySection : public CObject
{
    DECLARE_DYNAMIC(CPropertySection)
public:
    explicit CPropertySection(REFGUID fmtid);
    ~CPropertySection() override;

    const GUID& GetFormatID() const { return m_fmtid; }
    const CString& GetSectionName() const { return m_strSectionName; }
    void SetSectionName(LPCTSTR lpszName) { m_strSectionName = lpszName; }
    // Names of the dictionary, id 0 excluded.
    BOOL GetName(DWORD dwID, CString& rName) const { return m_names.Lookup(dwID, rName); }
    void SetName(DWORD dwID, LPCTSTR lpszName) { m_names[dwID] = lpszName; }
    DWORD GetCount() const { return m_dwCount; }
    DWORD GetSize() const { return m_dwSize; }

    CProperty* GetProperty(DWORD dwID) const;
    // Fixed types: the raw bytes; wide text: the characters; VT_LPSTR and VT_CF:
    // the bytes after the count; other counted types: the count and bytes.
    const void* GetValue(DWORD dwID, DWORD* pcbValue) const;
    // Replaces the value and type of an existing property in place, or adds one.
    // pValue: a wide string for the wide-text types, an ANSI string for
    // VT_LPSTR, the counted form for the other counted types, the raw bytes
    // for fixed types, null for an empty value.
    BOOL SetProperty(DWORD dwID, const void* pValue, DWORD dwType);

    // The caller has placed the stream at the section's start.
    BOOL ReadFromStream(IStream* pStream);
    // Adds the dictionary when there is none; leaves the stream at the section's end.
    BOOL WriteToStream(IStream* pStream);

private:
    void RemoveAll();
    BOOL ReadDictionary(IStream* pStream);
    BOOL WriteDictionary(IStream* pStream) const;

    GUID m_fmtid;
    DWORD m_dwSize { 0 };
    DWORD m_dwCount { 0 };
    CObList m_properties;
    CMap<DWORD, DWORD, CString, LPCTSTR> m_names;
    CString m_strSectionName;
};
