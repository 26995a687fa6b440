// The XML document object model: a document created by class identifier
// (CLSID_DOMDocument40), its nodes, elements and parse errors.
//
// Documents are read with the model's defaults: text made only of white space
// between elements makes no node, and an XML declaration shows as the
// document's first child (a processing instruction named "xml"). Reading
// never touches the network, loads no external entity and no DTD; a document
// type declaration is refused as a parse error. save writes a new file beside
// the old one and renames it over the old one only when it is complete; it
// writes no XML declaration of its own.
#pragma once

#include "oaidl.h"
#include "objbase.h"
#include "oleauto.h"

typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12
} DOMNodeType;

EXTERN_C const CLSID CLSID_DOMDocument40;
EXTERN_C const IID IID_IXMLDOMNode;
EXTERN_C const IID IID_IXMLDOMElement;
EXTERN_C const IID IID_IXMLDOMDocument;
EXTERN_C const IID IID_IXMLDOMParseError;

struct IXMLDOMDocument;

struct DECLSPEC_NOVTABLE IXMLDOMNode : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_nodeName(BSTR *name) = 0;
    // The text of a text, comment or processing-instruction node; VT_NULL for
    // elements and documents.
    virtual HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType *type) = 0;
    // The get_ walks answer S_FALSE and null where there is no such node.
    virtual HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode **parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode **child) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode **child) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode **sibling) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode **sibling) = 0;
    // Moves newChild here as the last child; a node of another document is
    // copied in, and outNewChild (may be null) receives the node that was
    // appended.
    virtual HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode *newChild, IXMLDOMNode **outNewChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL *has) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument **document) = 0;
    // The node's text and that of everything below it.
    virtual HRESULT STDMETHODCALLTYPE get_text(BSTR *text) = 0;
    // The node's complete markup.
    virtual HRESULT STDMETHODCALLTYPE get_xml(BSTR *xml) = 0;
};
typedef IXMLDOMNode *LPXMLDOMNODE;
VN_DEFINE_UUIDOF(IXMLDOMNode, IID_IXMLDOMNode)

struct DECLSPEC_NOVTABLE IXMLDOMElement : public IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_tagName(BSTR *name) = 0;
    // VT_BSTR, or S_FALSE and VT_NULL when the element has no such attribute.
    virtual HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT *value) = 0;
    // The value is taken as text (VT_BSTR, or a number or bool in its text form).
    virtual HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) = 0;
};
VN_DEFINE_UUIDOF(IXMLDOMElement, IID_IXMLDOMElement)

struct DECLSPEC_NOVTABLE IXMLDOMParseError : public IUnknown {
    // 0 after a successful load.
    virtual HRESULT STDMETHODCALLTYPE get_errorCode(long *code) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_url(BSTR *url) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_reason(BSTR *reason) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_line(long *line) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_linepos(long *column) = 0;
};
VN_DEFINE_UUIDOF(IXMLDOMParseError, IID_IXMLDOMParseError)

struct DECLSPEC_NOVTABLE IXMLDOMDocument : public IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement **element) = 0;
    virtual HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement **element) = 0;
    // type: a DOMNodeType as a number (elements, text and comments).
    // namespaceURI must be empty: the model keeps no namespaces.
    virtual HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode **node) = 0;
    virtual HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMNode **node) = 0;
    // The error of the last load or loadXML.
    virtual HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError **error) = 0;
    // source: a path (VT_BSTR). S_OK and VARIANT_TRUE when the document was
    // read; S_FALSE and VARIANT_FALSE, with an empty document, when not.
    virtual HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL *isSuccessful) = 0;
    virtual HRESULT STDMETHODCALLTYPE loadXML(BSTR xml, VARIANT_BOOL *isSuccessful) = 0;
    // destination: a path (VT_BSTR).
    virtual HRESULT STDMETHODCALLTYPE save(VARIANT destination) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL *isAsync) = 0;
    // Reading is always synchronous; the flag is kept for callers that set it.
    virtual HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL isAsync) = 0;
};
VN_DEFINE_UUIDOF(IXMLDOMDocument, IID_IXMLDOMDocument)
