// Attributes of XML elements as texts and booleans, and the element-name test
// of readers that walk a document node by node. Booleans are written "true"
// and "false"; reading also takes "1" and "0", without regard to letter case.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>
#include <atlbase.h>
#include <msxml2.h>

namespace QCXMLUtils {

class CAttributeMap
{
public:
    // For reading the attributes of an element.
    explicit CAttributeMap(IXMLDOMNode* element);
    // For writing attributes onto an element of the document.
    CAttributeMap(IXMLDOMDocument* document, IXMLDOMNode* element);

    // The attribute's text, or the default when it is absent (or the node is
    // no element).
    CString GetString(LPCWSTR name, LPCWSTR defaultValue) const;
    // The attribute as a boolean; a text that is no boolean gives the default.
    bool GetBool(LPCWSTR name, bool defaultValue) const;

    long AddString(LPCWSTR name, LPCWSTR value);
    long AddBool(LPCWSTR name, bool value);

private:
    CComPtr<IXMLDOMElement> m_element;
};

// S_OK when the node is an element of that name (case-sensitive), else a
// failure (E_INVALIDARG for a null node, E_FAIL otherwise).
long ValidateNodeName(IXMLDOMNode* node, LPCWSTR name);

} // namespace QCXMLUtils
