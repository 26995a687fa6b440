/*
 * Supplies what the nodes of a template tree share: the name, deep copying and the steps of
 * loading and saving. Save makes the node's element, lets the virtual SaveAttributes fill it, then
 * saves the children beneath it. A derived class can thus add attributes without repeating the
 * element handling.
 */
#include "export/templates/MediaTemplateObject.h"

#include <Common/XMLUtils.h>
#include <atlbase.h>

#include <utility>

namespace QuarnAV {

// The tree base starts out empty, so the copy has no parent or siblings. BaseClone runs the copy
// constructor of each child's own class, which carries the copying down the subtree.
CMediaTemplateObject::CMediaTemplateObject(const CMediaTemplateObject& other) : QCTree<CMediaTemplateObject>(), m_name(other.m_name)
{
    for (const CMediaTemplateObject* child = other.GetFirstChild(); child; child = child->GetNextSibling())
        AppendChild(child->BaseClone());
}

CMediaTemplateObject& CMediaTemplateObject::operator=(const CMediaTemplateObject& other)
{
    m_name = other.m_name;
    return *this;
}

bool CMediaTemplateObject::operator==(const CMediaTemplateObject& other) const
{
    return m_name == other.m_name;
}

// Exchanges names only; children and places in the tree stay.
void CMediaTemplateObject::Swap(CMediaTemplateObject& other)
{
    std::swap(m_name, other.m_name);
}

long CMediaTemplateObject::LoadName(IXMLDOMNode* node)
{
    // The check comes first so that an element of another kind leaves the name unchanged.
    const long hr = QCXMLUtils::ValidateNodeName(node, GetNodeName());
    if (FAILED(hr))
        return hr;
    m_name = QCXMLUtils::CAttributeMap(node).GetString(L"Name", L"");
    return S_OK;
}

// Creates no children; a class that has them must override this.
long CMediaTemplateObject::Load(IXMLDOMNode* node)
{
    return LoadName(node);
}

long CMediaTemplateObject::SaveAttributes(IXMLDOMDocument* document, IXMLDOMNode* element) const
{
    return QCXMLUtils::CAttributeMap(document, element).AddString(L"Name", m_name);
}

long CMediaTemplateObject::SaveElement(IXMLDOMDocument* document, IXMLDOMNode* parent, IXMLDOMNode** element) const
{
    *element = nullptr;
    if (!document || !parent)
        return E_INVALIDARG;
    CComVariant type;
    type.vt = VT_I4;
    type.lVal = NODE_ELEMENT;
    CComPtr<IXMLDOMNode> made;
    long hr = document->createNode(type, CComBSTR(GetNodeName()), nullptr, &made);
    if (FAILED(hr))
        return hr;
    CComPtr<IXMLDOMNode> appended;
    hr = parent->appendChild(made, &appended);
    if (FAILED(hr))
        return hr;
    hr = SaveAttributes(document, appended);
    if (FAILED(hr))
        return hr;
    *element = appended.Detach();
    // The reference passes to the caller, who must release it.
    return S_OK;
}

// Children are written in sibling order, and the first failure ends the loop.
long CMediaTemplateObject::SaveChildren(IXMLDOMDocument* document, IXMLDOMNode* element) const
{
    for (const CMediaTemplateObject* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        const long hr = child->Save(document, element);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

long CMediaTemplateObject::Save(IXMLDOMDocument* document, IXMLDOMNode* parent) const
{
    CComPtr<IXMLDOMNode> element;
    const long hr = SaveElement(document, parent, &element);
    if (FAILED(hr))
        return hr;
    return SaveChildren(document, element);
}

} // namespace QuarnAV
