/*
 * Carries one XML fragment as plain text through loading, comparing, copying and saving of a
 * preset tree. Load turns the element's first child into text, and Save parses that text back into
 * a node under a new element, so the fragment is never held as child objects. Both build on the
 * base class for the name and add the read-only flag.
 */
#include "export/templates/MediaTemplateEmbeddedXml.h"

#include "export/templates/MediaTemplateVisitor.h"
#include "export/templates/TemplateReading.h"

#include <Common/XMLUtils.h>

#include <utility>

namespace QuarnAV {

// An object of another class passes on its name alone; the flag and text stay as they were.
CMediaTemplateObject& CMediaTemplateEmbeddedXml::operator=(const CMediaTemplateObject& other)
{
    CMediaTemplateObject::operator=(other);
    if (auto* xml = dynamic_cast<const CMediaTemplateEmbeddedXml*>(&other)) {
        m_readOnly = xml->m_readOnly;
        m_xml = xml->m_xml;
    }
    return *this;
}

bool CMediaTemplateEmbeddedXml::operator==(const CMediaTemplateObject& other) const
{
    auto* xml = dynamic_cast<const CMediaTemplateEmbeddedXml*>(&other);
    return xml && CMediaTemplateObject::operator==(other) && m_xml == xml->m_xml && m_readOnly == xml->m_readOnly;
}

void CMediaTemplateEmbeddedXml::Swap(CMediaTemplateEmbeddedXml& other)
{
    CMediaTemplateObject::Swap(other);
    std::swap(m_readOnly, other.m_readOnly);
    std::swap(m_xml, other.m_xml);
}

long CMediaTemplateEmbeddedXml::Load(IXMLDOMNode* node)
{
    const long hr = LoadName(node);
    if (FAILED(hr))
        return hr;
    // A missing ReadOnly attribute reads as false. The name and flag are already replaced if a
    // later step fails, while m_xml keeps its old text.
    m_readOnly = QCXMLUtils::CAttributeMap(node).GetBool(L"ReadOnly", false);
    CComPtr<IXMLDOMNode> content = TemplateReading::FirstChild(node);
    if (!content)
        return E_FAIL;
    CComBSTR xml;
    const long read = content->get_xml(&xml);
    if (FAILED(read))
        return read;
    m_xml = xml ? xml.m_str : L"";
    return S_OK;
}

long CMediaTemplateEmbeddedXml::SaveAttributes(IXMLDOMDocument* document, IXMLDOMNode* element) const
{
    long hr = CMediaTemplateObject::SaveAttributes(document, element);
    if (SUCCEEDED(hr))
        hr = QCXMLUtils::CAttributeMap(document, element).AddBool(L"ReadOnly", m_readOnly);
    return hr;
}

// Replaces the base Save because the content is text; SaveChildren is not called, so child objects
// would not be written.
long CMediaTemplateEmbeddedXml::Save(IXMLDOMDocument* document, IXMLDOMNode* parent) const
{
    CComPtr<IXMLDOMNode> element;
    long hr = SaveElement(document, parent, &element);
    if (FAILED(hr))
        return hr;
    // The fragment is parsed in a document of its own and its element copied in.
    CComPtr<IXMLDOMDocument> fragment;
    if (FAILED(fragment.CoCreateInstance(CLSID_DOMDocument40)))
        return S_OK;
    VARIANT_BOOL parsed = VARIANT_FALSE;
    fragment->loadXML(CComBSTR(m_xml.GetString()), &parsed);
    CComPtr<IXMLDOMNode> content = TemplateReading::FirstChild(fragment);
    // Text that does not parse leaves no node to append, and the save fails here.
    if (!content)
        return E_FAIL;
    return element->appendChild(content, nullptr);
}

Visit_Result CMediaTemplateEmbeddedXml::Accept(CMediaTemplateVisitor& visitor) const
{
    return visitor.VisitMediaTemplateEmbeddedXml(this);
}

Visit_Result CMediaTemplateEmbeddedXml::Accept(CMediaTemplateVisitor& visitor)
{
    return visitor.VisitMediaTemplateEmbeddedXml(this);
}

} // namespace QuarnAV
