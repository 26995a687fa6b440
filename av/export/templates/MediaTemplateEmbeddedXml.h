// One XML fragment stored whole inside a preset (a Windows Media profile).
// The text must be a single element to survive a save and a load.
#pragma once

#include "export/templates/MediaTemplateObject.h"

namespace QuarnAV {

class CMediaTemplateEmbeddedXml : public CMediaTemplateObject
{
public:
    CMediaTemplateEmbeddedXml() = default;
    CMediaTemplateEmbeddedXml(const CMediaTemplateEmbeddedXml& other) = default;

    CMediaTemplateObject& operator=(const CMediaTemplateObject& other) override;
    bool operator==(const CMediaTemplateObject& other) const override;
    long Load(IXMLDOMNode* node) override;
    long Save(IXMLDOMDocument* document, IXMLDOMNode* parent) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) override;

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    const CString& GetXml() const { return m_xml; }
    void SetXml(const CString& xml) { m_xml = xml; }
    void Swap(CMediaTemplateEmbeddedXml& other);

protected:
    CMediaTemplateObject* BaseClone() const override { return new CMediaTemplateEmbeddedXml(*this); }
    long SaveAttributes(IXMLDOMDocument* document, IXMLDOMNode* element) const override;
    LPCWSTR GetNodeName() const override { return L"embedded_xml"; }

private:
    bool m_readOnly { false };
    CString m_xml;
};

} // namespace QuarnAV
