/*
 * Presents libxml2 nodes through the MSXML DOM interfaces. A node object pairs a shared tree with
 * one raw node of it and keeps no content of its own, so its getters read the tree as it stands
 * and convert the UTF-8 text to BSTR. Navigation passes through Walk and MakeNode, which wrap the
 * node found in a new object holding the same tree. appendChild goes the other way: NodeOf
 * recovers the tree and raw node behind an interface pointer, and the node is then moved, or
 * copied if it belongs to another tree.
 */
#include "XmlTree.h"

#include <vntext.h>

#include <libxml/xmlsave.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

// The identifier by which this library finds its own node objects behind an
// interface pointer; no other object answers it.
DEFINE_GUID(IID_VnXmlNodeImpl, 0x6c1e3a52, 0x0d4b, 0x4f7e, 0x9b, 0x21, 0x3e, 0x55, 0x10, 0x8a, 0x7c, 0x41);

// Definitions of the identifiers that msxml2.h declares; QueryInterface compares requests with
// them by value.
EXTERN_C const IID IID_IXMLDOMNode = { 0x2933BF80, 0x7B36, 0x11d2, { 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60 } };
EXTERN_C const IID IID_IXMLDOMElement = { 0x2933BF86, 0x7B36, 0x11d2, { 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60 } };

namespace VnXml {

XmlTree::~XmlTree()
{
    // The nodes outside the document that hang from nothing, found before any
    // is freed: freeing one frees its children, which may be listed too.
    std::vector<xmlNodePtr> roots;
    // A listed node may have been linked in since. If element a and text t are both adopted and t
    // is then appended to a, only a is a root and t is freed with it; once a hangs in the
    // document, neither is. The find keeps a node adopted twice from being freed twice.
    for (xmlNodePtr node : m_unlinked)
        if (!node->parent && std::find(roots.begin(), roots.end(), node) == roots.end())
            roots.push_back(node);
    for (xmlNodePtr node : roots)
        xmlFreeNode(node);
    // Goes last, because freeing a node consults its document's dictionary to tell which strings
    // the node owns.
    xmlFreeDoc(m_doc);
}

std::string ToUtf8(const wchar_t* text)
{
    return text ? VnWideToUtf8(text) : std::string();
}

BSTR ToBstr(const xmlChar* text)
{
    // Null text becomes an empty BSTR, not a null one. The caller owns the result and frees it
    // with SysFreeString.
    const std::wstring wide = VnUtf8ToWide(text ? reinterpret_cast<const char*>(text) : "");
    return SysAllocStringLen(wide.data(), UINT(wide.size()));
}

BSTR ToBstr(const std::string& text)
{
    return ToBstr(reinterpret_cast<const xmlChar*>(text.c_str()));
}

void LinkLast(xmlNodePtr parent, xmlNodePtr child)
{
    // Overwrites the child's links without mending its old neighbours, so the child must be
    // unlinked first. With children a and b, adding c sets c's prev to b, b's next to c and last
    // to c; in an empty parent c becomes both first and last.
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

std::string Markup(xmlNodePtr node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return {};
    std::string text;
    // A document is written child by child, so the result holds comments and the root element but
    // no XML declaration.
    if (node->type == XML_DOCUMENT_NODE) {
        for (xmlNodePtr child = node->children; child; child = child->next)
            xmlNodeDump(buffer, node->doc, child, 0, 0);
    } else {
        xmlNodeDump(buffer, node->doc, node, 0, 0);
    }
    text.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

namespace {

DOMNodeType TypeOf(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE: return NODE_ENTITY_REFERENCE;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    case XML_DOCUMENT_NODE: return NODE_DOCUMENT;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return NODE_DOCUMENT_TYPE;
    case XML_DOCUMENT_FRAG_NODE: return NODE_DOCUMENT_FRAGMENT;
    default: return NODE_INVALID;
    }
}

HRESULT Walk(const TreePtr& tree, xmlNodePtr target, IXMLDOMNode** out)
{
    // A missing relative is not an error: the caller gets null and S_FALSE. Otherwise the caller
    // receives the new object's first reference and must release it.
    if (!out)
        return E_POINTER;
    *out = target ? MakeNode(tree, target) : nullptr;
    return target ? S_OK : S_FALSE;
}

class Node final : public IXMLDOMElement
{
public:
    Node(TreePtr tree, xmlNodePtr node) : m_tree(std::move(tree)), m_node(node) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (IsEqualGUID(riid, IID_VnXmlNodeImpl)) {
            *object = static_cast<IXMLDOMElement*>(this);  // not counted: for NodeOf only
            return S_OK;
        }
        // The element interface is granted to element nodes alone, so the attribute methods,
        // reached through it, can treat m_node as an element.
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IXMLDOMNode)
            || (IsEqualGUID(riid, IID_IXMLDOMElement) && m_node->type == XML_ELEMENT_NODE)) {
            *object = static_cast<IXMLDOMElement*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object may be gone by the return.
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) override
    {
        if (!name)
            return E_POINTER;
        switch (m_node->type) {
        case XML_TEXT_NODE: *name = SysAllocString(L"#text"); break;
        case XML_COMMENT_NODE: *name = SysAllocString(L"#comment"); break;
        case XML_CDATA_SECTION_NODE: *name = SysAllocString(L"#cdata-section"); break;
        case XML_DOCUMENT_NODE: *name = SysAllocString(L"#document"); break;
        default: *name = ToBstr(m_node->name); break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) override
    {
        if (!value)
            return E_POINTER;
        VariantInit(value);
        if (m_node->type == XML_ELEMENT_NODE || m_node->type == XML_DOCUMENT_NODE) {
            value->vt = VT_NULL;
            return S_FALSE;
        }
        value->vt = VT_BSTR;
        value->bstrVal = ToBstr(m_node->content);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) override
    {
        if (!type)
            return E_POINTER;
        *type = TypeOf(m_node);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) override
    {
        return Walk(m_tree, m_node->type == XML_DOCUMENT_NODE ? nullptr : m_node->parent, parent);
    }
    HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) override
    {
        return Walk(m_tree, HasChildren() ? m_node->children : nullptr, child);
    }
    HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** child) override
    {
        return Walk(m_tree, HasChildren() ? m_node->last : nullptr, child);
    }
    HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** sibling) override
    {
        return Walk(m_tree, m_node->type == XML_DOCUMENT_NODE ? nullptr : m_node->prev, sibling);
    }
    HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) override
    {
        return Walk(m_tree, m_node->type == XML_DOCUMENT_NODE ? nullptr : m_node->next, sibling);
    }
    HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override;
    HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* has) override
    {
        if (!has)
            return E_POINTER;
        *has = HasChildren() && m_node->children ? VARIANT_TRUE : VARIANT_FALSE;
        return *has ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) override
    {
        if (!document)
            return E_POINTER;
        // Node objects do not lead back to a document object.
        *document = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_text(BSTR* text) override
    {
        if (!text)
            return E_POINTER;
        // An allocated copy of the text of the whole subtree: for <a>x<b>y</b></a> it is "xy".
        xmlChar* content = xmlNodeGetContent(m_node);
        *text = ToBstr(content);
        xmlFree(content);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) override
    {
        if (!xml)
            return E_POINTER;
        *xml = ToBstr(Markup(m_node));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_tagName(BSTR* name) override { return get_nodeName(name); }
    HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) override
    {
        if (!value)
            return E_POINTER;
        VariantInit(value);
        // Set before the name is checked, so that the caller holds a valid variant on failure too.
        value->vt = VT_NULL;
        if (!name)
            return E_INVALIDARG;
        const std::string key = ToUtf8(name);
        xmlAttrPtr attribute = xmlHasProp(m_node, reinterpret_cast<const xmlChar*>(key.c_str()));
        // xmlHasProp may also return a default declared in the DTD, which is a declaration and not
        // an attribute of this element; it counts as absent.
        if (!attribute || attribute->type != XML_ATTRIBUTE_NODE)
            return S_FALSE;
        // The 1 asks for entity references to be replaced by their text. A present but empty
        // attribute gives an empty string, a missing one VT_NULL.
        xmlChar* text = xmlNodeListGetString(m_node->doc, attribute->children, 1);
        value->vt = VT_BSTR;
        value->bstrVal = ToBstr(text);
        xmlFree(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) override
    {
        if (!name || !*name)
            return E_INVALIDARG;
        VARIANT text;
        VariantInit(&text);
        // Converts into a separate variant, leaving the caller's value alone: the integer 5
        // becomes "5". VT_NULL has no text form, so it fails here before the element is touched.
        HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
        if (FAILED(hr))
            return hr;
        const std::string key = ToUtf8(name);
        const std::string data = ToUtf8(text.bstrVal ? text.bstrVal : L"");
        VariantClear(&text);
        // Non-zero means not an XML name, such as "1a" or "a b", which would make the markup
        // unreadable.
        if (xmlValidateName(reinterpret_cast<const xmlChar*>(key.c_str()), 0) != 0)
            return E_INVALIDARG;
        return xmlSetProp(m_node, reinterpret_cast<const xmlChar*>(key.c_str()),
                          reinterpret_cast<const xmlChar*>(data.c_str()))
            ? S_OK
            : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) override
    {
        if (!name)
            return E_INVALIDARG;
        const std::string key = ToUtf8(name);
        xmlAttrPtr attribute = xmlHasProp(m_node, reinterpret_cast<const xmlChar*>(key.c_str()));
        // Removing an attribute that is not there still succeeds.
        if (attribute && attribute->type == XML_ATTRIBUTE_NODE)
            xmlRemoveProp(attribute);
        return S_OK;
    }

    const TreePtr& Tree() const { return m_tree; }
    xmlNodePtr Raw() const { return m_node; }

private:
    // Keeps navigation away from the text nodes inside an attribute and from the entity
    // declaration that an entity reference points to as its child.
    bool HasChildren() const { return m_node->type == XML_ELEMENT_NODE || m_node->type == XML_DOCUMENT_NODE; }

    // Starts at one, the reference handed to whoever called MakeNode.
    std::atomic<ULONG> m_refs { 1 };
    TreePtr m_tree;
    xmlNodePtr m_node;
};

HRESULT Node::appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild)
{
    if (outNewChild)
        *outNewChild = nullptr;
    TreePtr childTree;
    xmlNodePtr child = nullptr;
    if (!newChild || !NodeOf(newChild, childTree, child))
        return E_INVALIDARG;
    if (!HasChildren() || child->type == XML_DOCUMENT_NODE || child->type == XML_ATTRIBUTE_NODE)
        return E_FAIL;
    if (m_node->type == XML_DOCUMENT_NODE && child->type == XML_ELEMENT_NODE && xmlDocGetRootElement(m_tree->Doc()))
        return E_FAIL;  // one root element
    if (childTree == m_tree) {
        // Starts at this node itself, so appending a node to itself is refused as well as
        // appending an ancestor, which would close the tree into a loop.
        for (xmlNodePtr at = m_node; at; at = at->parent)
            if (at == child)
                return E_INVALIDARG;  // a node below itself
        xmlUnlinkNode(child);
    } else {
        // A deep copy made for this tree. The original stays where it was and newChild still
        // refers to it; only outNewChild leads to the copy.
        child = xmlDocCopyNode(child, m_tree->Doc(), 1);
        if (!child)
            return E_OUTOFMEMORY;
    }
    LinkLast(m_node, child);
    if (outNewChild)
        *outNewChild = MakeNode(m_tree, child);
    return S_OK;
}

} // namespace

IXMLDOMNode* MakeNode(const TreePtr& tree, xmlNodePtr node)
{
    // Each call makes a new object, so two different pointers may stand for one node; compare raw
    // nodes, as appendChild does.
    return new Node(tree, node);
}

bool NodeOf(IXMLDOMNode* object, TreePtr& tree, xmlNodePtr& node)
{
    void* raw = nullptr;
    // object must not be null. On failure tree and node are left untouched.
    if (FAILED(object->QueryInterface(IID_VnXmlNodeImpl, &raw)) || !raw)
        return false;
    // The casts retrace the path by which QueryInterface stored the pointer. No Release follows,
    // since that answer added no reference.
    auto* impl = static_cast<Node*>(static_cast<IXMLDOMElement*>(raw));
    tree = impl->Tree();
    node = impl->Raw();
    return true;
}

} // namespace VnXml
