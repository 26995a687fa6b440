// A named text value of a preset element; its meaning is the interpreters'.
// A read-only attribute makes the option it sets read-only.
#pragma once

#include "export/templates/MediaTemplateObject.h"

namespace QuarnAV {

class CMediaTemplateAttribute : public CMediaTemplateObject
{
public:
    CMediaTemplateAttribute() = default;
    CMediaTemplateAttribute(const CMediaTemplateAttribute& other) = default;

    CMediaTemplateObject& operator=(const CMediaTemplateObject& other) override;
    // Name, value and read-only flag.
    bool operator==(const CMediaTemplateObject& other) const override;
    long Load(IXMLDOMNode* node) override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) override;

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void GetValue(CString& value) const { value = m_value; }
    const CString& GetValue() const { return m_value; }
    void SetValue(LPCWSTR value) { m_value = value ? value : L""; }
    void Swap(CMediaTemplateAttribute& other);

protected:
    CMediaTemplateObject* BaseClone() const override { return new CMediaTemplateAttribute(*this); }
    long SaveAttributes(IXMLDOMDocument* document, IXMLDOMNode* element) const override;
    LPCWSTR GetNodeName() const override { return L"attribute"; }

private:
    bool m_readOnly { false };
    CString m_value;
};

} // namespace QuarnAV
