// One field of the document's database: its name and its descriptor
// ("Type,label,options"; a type beginning with "F" is a picture field).
#pragma once

#include <afx.h>

class CField : public CObject
{
    DECLARE_SERIAL(CField)
public:
    CField() = default;
    CField(const CField& other) : CObject(), m_strName(other.m_strName), m_strDescriptor(other.m_strDescriptor) {}
    bool operator==(const CField& other) const { return m_strName == other.m_strName && m_strDescriptor == other.m_strDescriptor; }

    const CString& GetName() const { return m_strName; }
    void SetName(LPCTSTR name) { m_strName = name; }
    const CString& GetDescriptor() const { return m_strDescriptor; }
    void SetDescriptor(LPCTSTR descriptor) { m_strDescriptor = descriptor; }
    // The descriptor's item at index, trimmed; empty when there is none.
    CString GetDelimitedField(int index) const;
    bool IsPictureField() const;

    void Serialize(CArchive& ar) override;

private:
    CString m_strName;
    CString m_strDescriptor;
};
