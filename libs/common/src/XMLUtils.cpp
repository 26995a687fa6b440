/*
 * Reads and writes attributes of an XML element and checks a node's name. CAttributeMap asks the
 * node for its element interface once, in the constructor. A null node or one that is no element
 * leaves the map empty: reads then give the default and writes return E_POINTER.
 */
#include "Common/XMLUtils.h"

#include <winerror.h>

namespace QCXMLUtils {

namespace {

IXMLDOMElement* AsElement(IXMLDOMNode* node)
{
    // QueryInterface hands out a counted reference, which the constructors take over with Attach,
    // adding no second one.
    IXMLDOMElement* element = nullptr;
    if (node)
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element));
    return element;
}

} // namespace

CAttributeMap::CAttributeMap(IXMLDOMNode* element)
{
    m_element.Attach(AsElement(element));
}

CAttributeMap::CAttributeMap(IXMLDOMDocument*, IXMLDOMNode* element)
{
    m_element.Attach(AsElement(element));
}

CString CAttributeMap::GetString(LPCWSTR name, LPCWSTR defaultValue) const
{
    const CString fallback(defaultValue ? defaultValue : L"");
    if (!m_element || !name)
        return fallback;
    CComVariant value;
    // A missing attribute answers S_FALSE, which SUCCEEDED would let through, so the test is for
    // S_OK itself.
    if (m_element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR)
        return fallback;
    return CString(value.bstrVal ? value.bstrVal : L"");
}

bool CAttributeMap::GetBool(LPCWSTR name, bool defaultValue) const
{
    // A missing attribute gives empty text here and, like an unknown word such as "yes", ends at
    // defaultValue.
    CString text = GetString(name, nullptr);
    text.Trim();
    if (text.CompareNoCase(L"true") == 0 || text == L"1")
        return true;
    if (text.CompareNoCase(L"false") == 0 || text == L"0")
        return false;
    return defaultValue;
}

long CAttributeMap::AddString(LPCWSTR name, LPCWSTR value)
{
    if (!m_element)
        return E_POINTER;
    if (!name || !*name)
        return E_INVALIDARG;
    return m_element->setAttribute(CComBSTR(name), CComVariant(value ? value : L""));
}

long CAttributeMap::AddBool(LPCWSTR name, bool value)
{
    return AddString(name, value ? L"true" : L"false");
}

long ValidateNodeName(IXMLDOMNode* node, LPCWSTR name)
{
    if (!node || !name)
        return E_INVALIDARG;
    DOMNodeType type = NODE_INVALID;
    if (FAILED(node->get_nodeType(&type)) || type != NODE_ELEMENT)
        return E_FAIL;
    CComBSTR nodeName;
    if (FAILED(node->get_nodeName(&nodeName)) || !nodeName)
        return E_FAIL;
    // The comparison is case-sensitive and includes any namespace prefix.
    return wcscmp(nodeName, name) == 0 ? S_OK : E_FAIL;
}

} // namespace QCXMLUtils
