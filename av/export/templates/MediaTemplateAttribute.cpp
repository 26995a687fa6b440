/*
 * Implements the attribute node, a name with a value and a read-only flag, and the helper that
 * collects a run of such nodes under a parent. CMediaTemplate::Load calls that helper first and
 * goes on with the child it returns.
 */
#include "export/templates/MediaTemplateAttribute.h"

#include "export/templates/MediaTemplateVisitor.h"
#include "export/templates/TemplateReading.h"

#include <Common/XMLUtils.h>

#include <utility>

namespace QuarnAV {

namespace TemplateReading {

// Appends the leading attributes to the parent in document order and returns the first child that
// is not one, or null when there are no more. For attribute, attribute, video stream it appends
// two and returns the stream.
CComPtr<IXMLDOMNode> ReadAttributes(CMediaTemplateObject& parent, CComPtr<IXMLDOMNode> child)
{
    while (child) {
        std::unique_ptr<CMediaTemplateAttribute> attribute = TryLoad<CMediaTemplateAttribute>(child);
        // An attribute that follows another kind of node is therefore not read here.
        if (!attribute)
            break;
        parent.AppendChild(attribute.release());
        child = Next(child);
    }
    return child;
}

} // namespace TemplateReading

CMediaTemplateObject& CMediaTemplateAttribute::operator=(const CMediaTemplateObject& other)
{
    CMediaTemplateObject::operator=(other);
    if (auto* attribute = dynamic_cast<const CMediaTemplateAttribute*>(&other)) {
        m_readOnly = attribute->m_readOnly;
        m_value = attribute->m_value;
    }
    return *this;
}

bool CMediaTemplateAttribute::operator==(const CMediaTemplateObject& other) const
{
    // An object of another kind is unequal even if its common part agrees. The flag counts too:
    // the same name and value with a different read-only flag are not equal.
    auto* attribute = dynamic_cast<const CMediaTemplateAttribute*>(&other);
    return attribute && CMediaTemplateObject::operator==(other) && m_value == attribute->m_value
        && m_readOnly == attribute->m_readOnly;
}

void CMediaTemplateAttribute::Swap(CMediaTemplateAttribute& other)
{
    CMediaTemplateObject::Swap(other);
    std::swap(m_readOnly, other.m_readOnly);
    std::swap(m_value, other.m_value);
}

long CMediaTemplateAttribute::Load(IXMLDOMNode* node)
{
    // If the name cannot be loaded, flag and value keep what they had.
    const long hr = LoadName(node);
    if (FAILED(hr))
        return hr;
    QCXMLUtils::CAttributeMap attributes(node);
    // A missing flag means the attribute can be edited, and a missing value loads as an empty
    // string; neither is an error.
    m_readOnly = attributes.GetBool(L"ReadOnly", false);
    m_value = attributes.GetString(L"Value", L"");
    return S_OK;
}

long CMediaTemplateAttribute::SaveAttributes(IXMLDOMDocument* document, IXMLDOMNode* element) const
{
    // The common part is written first, and if that fails, neither flag nor value is added.
    long hr = CMediaTemplateObject::SaveAttributes(document, element);
    QCXMLUtils::CAttributeMap attributes(document, element);
    if (SUCCEEDED(hr))
        hr = attributes.AddBool(L"ReadOnly", m_readOnly);
    if (SUCCEEDED(hr))
        hr = attributes.AddString(L"Value", m_value);
    return hr;
}

Visit_Result CMediaTemplateAttribute::Accept(CMediaTemplateVisitor& visitor) const
{
    return visitor.VisitMediaTemplateAttribute(this);
}

Visit_Result CMediaTemplateAttribute::Accept(CMediaTemplateVisitor& visitor)
{
    return visitor.VisitMediaTemplateAttribute(this);
}

} // namespace QuarnAV
