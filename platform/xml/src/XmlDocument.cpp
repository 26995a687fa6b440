/*
 * Implements the XML document object over libxml2 and registers it as a COM class. The registered
 * entry hands out a class object that creates documents; each document holds one tree and forwards
 * its general node calls to a node object made for the tree's document node. Loading gathers the
 * bytes, parses them under restricted settings, records the outcome for the error object and then
 * swaps the tree. Saving writes the current tree to a temporary file and renames it into place.
 */
#include "XmlTree.h"

#include <errhandlingapi.h>
#include <vnpath.h>
#include <vntext.h>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

EXTERN_C const CLSID CLSID_DOMDocument40 = { 0x88d969c0, 0xf192, 0x11d4, { 0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5 } };
EXTERN_C const IID IID_IXMLDOMDocument = { 0x2933BF81, 0x7B36, 0x11d2, { 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60 } };
EXTERN_C const IID IID_IXMLDOMParseError = { 0x3efaa426, 0x272f, 0x11d2, { 0x83, 0x6f, 0x00, 0x00, 0xf8, 0x7a, 0x77, 0x82 } };

namespace VnXml {

namespace {

// What the last load said, for get_parseError.
struct ParseResult
{
    // Stays 0 after a good parse; Parse sets another value whenever it returns no document.
    long code { 0 };
    std::string reason;
    std::string url;
    long line { 0 };
    long column { 0 };
};

// A snapshot of one load's outcome: it owns its copy of the result, so a later load on the
// document does not change an error object already handed out. The count starts at 1, and that
// first reference belongs to the caller of get_parseError.
class ParseError final : public IXMLDOMParseError
{
public:
    explicit ParseError(ParseResult result) : m_result(std::move(result)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IXMLDOMParseError))
            return E_NOINTERFACE;
        *object = static_cast<IXMLDOMParseError*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because m_refs is gone once the object has deleted itself.
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE get_errorCode(long* code) override { return Put(code, m_result.code); }
    HRESULT STDMETHODCALLTYPE get_url(BSTR* url) override { return Put(url, m_result.url); }
    HRESULT STDMETHODCALLTYPE get_reason(BSTR* reason) override { return Put(reason, m_result.reason); }
    HRESULT STDMETHODCALLTYPE get_line(long* line) override { return Put(line, m_result.line); }
    HRESULT STDMETHODCALLTYPE get_linepos(long* column) override { return Put(column, m_result.column); }

private:
    // The getters share two overloads, picked by the type of the out pointer; both refuse a null
    // pointer before writing.
    static HRESULT Put(long* out, long value)
    {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }
    static HRESULT Put(BSTR* out, const std::string& value)
    {
        if (!out)
            return E_POINTER;
        *out = ToBstr(value);
        return S_OK;
    }

    std::atomic<ULONG> m_refs { 1 };
    ParseResult m_result;
};

// The parse error code of a refused document type declaration: libxml2 has
// none of its own for it.
constexpr long kDoctypeRefused = 0x7FFF0001;

// Reached from the SAX callback through the parser's _private pointer, so it has to live as long
// as the parse runs; Parse keeps it on its own stack.
struct ParseState
{
    internalSubsetSAXFunc internalSubset { nullptr };
    bool doctype { false };
};

// A document type declaration could name external files and declare
// entities; the model reads neither, so it stops the parser at the first one.
void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    // libxml2 passes the parser context as the callback's first argument. The flag is set as well
    // as stopping the parser, so that Parse can tell this refusal from a syntax error.
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    static_cast<ParseState*>(parser->_private)->doctype = true;
    xmlStopParser(parser);
}

// Takes the place of libxml2's error output; Parse reads the details from parser->lastError
// afterwards.
void Quiet(void*, xmlErrorPtr) {}

bool IsBlank(const xmlChar* text)
{
    // Missing content counts as blank. Only the four white space characters of XML are tested, so
    // a no-break space keeps its node.
    if (!text)
        return true;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    return true;
}

// Text made only of white space makes no node, as in the model's default.
void DropBlankText(xmlNodePtr parent)
{
    for (xmlNodePtr child = parent->children; child;) {
        // The successor is read first because the child may be freed below.
        xmlNodePtr next = child->next;
        // CDATA sections have a node type of their own and stay even when blank.
        if (child->type == XML_TEXT_NODE && IsBlank(child->content)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            DropBlankText(child);
        }
        child = next;
    }
}

bool StartsWithDeclaration(const std::string& bytes)
{
    size_t at = 0;
    // A UTF-8 byte order mark may stand before the declaration. It moves the start to 3 only when
    // those three bytes are present, so the next compare cannot begin past the end of the string.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        at = 3;
    // The white space after the name is required, since <?xml-stylesheet also begins with these
    // five characters but is an ordinary processing instruction.
    return bytes.compare(at, 5, "<?xml") == 0 && bytes.size() > at + 5
        && (bytes[at + 5] == ' ' || bytes[at + 5] == '\t' || bytes[at + 5] == '\r' || bytes[at + 5] == '\n');
}

// The declaration's text as the model shows it: version, encoding, standalone.
std::string DeclarationText(xmlDocPtr doc)
{
    // For a document declared with version 1.0, encoding UTF-8 and standalone yes, the result is
    // version="1.0" encoding="UTF-8" standalone="yes".
    std::string text = "version=\"";
    text += doc->version ? reinterpret_cast<const char*>(doc->version) : "1.0";
    text += "\"";
    if (doc->encoding)
        text += std::string(" encoding=\"") + reinterpret_cast<const char*>(doc->encoding) + "\"";
    // libxml2 uses negative values where standalone was not given; those add nothing.
    if (doc->standalone == 1)
        text += " standalone=\"yes\"";
    else if (doc->standalone == 0)
        text += " standalone=\"no\"";
    return text;
}

// Returns a tree that the caller owns, or null with a nonzero result.code; the two always go
// together. The previous result is cleared first, so nothing of an earlier load remains in it. An
// empty url means the text came from memory.
xmlDocPtr Parse(const std::string& bytes, const std::string& url, ParseResult& result)
{
    result = ParseResult {};
    result.url = url;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) {
        result.code = E_OUTOFMEMORY;
        result.reason = "out of memory";
        return nullptr;
    }
    ParseState state;
    parser->_private = &state;
    // These handlers belong to this parser context alone, so other users of libxml2 in the process
    // keep theirs.
    parser->sax->internalSubset = RefuseDoctype;
    parser->sax->externalSubset = nullptr;
    parser->sax->serror = Quiet;
    parser->vctxt.error = nullptr;
    parser->vctxt.warning = nullptr;
    // No network, no entity substitution, no DTD loading; libxml2's size and
    // depth limits stay in force (no XML_PARSE_HUGE).
    const int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
    xmlDocPtr doc = xmlCtxtReadMemory(parser, bytes.data(), int(bytes.size()), url.empty() ? nullptr : url.c_str(),
                                      nullptr, options);
    // Tested before the general failure, because the stopped parse may look like one, or may even
    // have returned a partial tree; the refusal needs its own code and reason.
    if (state.doctype) {
        result.code = kDoctypeRefused;
        result.reason = "a document type declaration is not allowed";
        result.line = xmlSAX2GetLineNumber(parser);
        result.column = xmlSAX2GetColumnNumber(parser);
    } else if (!doc || !parser->wellFormed) {
        const xmlError& error = parser->lastError;
        // The libxml2 code goes into the low bits, so error 76 becomes 0x7FFF004C. E_FAIL stands
        // in when no code was recorded, as 0 would read as success.
        result.code = error.code ? 0x7FFF0000 | error.code : E_FAIL;
        result.reason = error.message ? error.message : "not well-formed";
        // libxml2 ends its messages with a line break, which has no place in the reason text.
        while (!result.reason.empty() && (result.reason.back() == '\n' || result.reason.back() == ' '))
            result.reason.pop_back();
        result.line = error.line;
        // libxml2 keeps the column of a parser error in int2.
        result.column = error.int2;
    }
    // A partial tree must not reach the caller alongside an error.
    if (result.code != 0 && doc) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    // Freeing the context does not free the document. It does free lastError's message, which is
    // why the reason was copied into result above.
    xmlFreeParserCtxt(parser);
    if (!doc)
        return nullptr;
    // A libxml2 document begins with the same fields as a node, so the cast lets the walk start
    // from its children.
    DropBlankText(reinterpret_cast<xmlNodePtr>(doc));
    // libxml2 keeps the declaration in fields of the document and makes no node for it, so the
    // node that callers expect is built here.
    if (StartsWithDeclaration(bytes)) {
        xmlNodePtr pi = xmlNewDocPI(doc, reinterpret_cast<const xmlChar*>("xml"),
                                    reinterpret_cast<const xmlChar*>(DeclarationText(doc).c_str()));
        if (pi) {
            // The declaration has to come before everything else, including comments ahead of the
            // root element.
            if (doc->children)
                xmlAddPrevSibling(doc->children, pi);
            else
                LinkLast(reinterpret_cast<xmlNodePtr>(doc), pi);
        }
    }
    return doc;
}

// Returns null when libxml2 cannot allocate the document.
TreePtr NewTree()
{
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    return doc ? std::make_shared<XmlTree>(doc) : nullptr;
}

// The document holds its tree through a shared pointer, and a load replaces that pointer instead
// of editing the tree, so the former tree lives on for as long as anything else shares it. The
// methods use m_tree without a test: it must not be null once the object is in a caller's hands.
class Document final : public IXMLDOMDocument
{
public:
    Document() : m_tree(NewTree()) {}
    // The constructor cannot report a failed allocation, so the factory asks here before handing
    // the document out.
    bool IsValid() const { return m_tree != nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // The three interfaces form a single line of inheritance, so one pointer serves for each
        // of them.
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IXMLDOMNode)
            && !IsEqualGUID(riid, IID_IXMLDOMDocument))
            return E_NOINTERFACE;
        *object = static_cast<IXMLDOMDocument*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    // The node operations are those of the document node of the current tree.
    HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) override { return Self()->get_nodeName(name); }
    HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) override { return Self()->get_nodeValue(value); }
    HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) override { return Self()->get_nodeType(type); }
    HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) override { return Self()->get_parentNode(parent); }
    HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) override { return Self()->get_firstChild(child); }
    HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** child) override { return Self()->get_lastChild(child); }
    HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** sibling) override
    {
        return Self()->get_previousSibling(sibling);
    }
    HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) override { return Self()->get_nextSibling(sibling); }
    HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override
    {
        return Self()->appendChild(newChild, outNewChild);
    }
    HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* has) override { return Self()->hasChildNodes(has); }
    HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) override
    {
        if (!document)
            return E_POINTER;
        *document = nullptr;
        // A document has no owner, so the answer is null with S_FALSE rather than an error.
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_text(BSTR* text) override { return Self()->get_text(text); }
    HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) override { return Self()->get_xml(xml); }

    HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) override
    {
        if (!element)
            return E_POINTER;
        *element = nullptr;
        // Finds the first child that is an element, passing over the declaration node and
        // comments.
        xmlNodePtr root = xmlDocGetRootElement(m_tree->Doc());
        if (!root)
            return S_FALSE;
        IXMLDOMNode* node = MakeNode(m_tree, root);
        const HRESULT hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
        // QueryInterface took a reference for the caller; this drops the one that came with the
        // new node object.
        node->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) override
    {
        if (!element)
            return E_POINTER;
        *element = nullptr;
        // Goes through createNode, so the name check and the handover to the tree are the same for
        // both calls.
        VARIANT type;
        VariantInit(&type);
        type.vt = VT_I4;
        type.lVal = NODE_ELEMENT;
        IXMLDOMNode* node = nullptr;
        HRESULT hr = createNode(type, tagName, nullptr, &node);
        // On failure node is still null, so there is nothing to release.
        if (FAILED(hr))
            return hr;
        hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
        node->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) override
    {
        if (!node)
            return E_POINTER;
        *node = nullptr;
        if (namespaceURI && *namespaceURI)
            return E_NOTIMPL;
        VARIANT number;
        VariantInit(&number);
        // Converting first lets the type arrive in another numeric variant, such as a VT_I2
        // holding 1 for an element.
        if (FAILED(VariantChangeType(&number, &type, 0, VT_I4)))
            return E_INVALIDARG;
        const std::string text = ToUtf8(name);
        const auto* utf8 = reinterpret_cast<const xmlChar*>(text.c_str());
        xmlNodePtr made = nullptr;
        switch (number.lVal) {
        case NODE_ELEMENT:
            // xmlNewDocNode does not check names, so it is done here; an empty name fails. The 0
            // refuses surrounding blanks. A colon passes and stays part of the name.
            if (xmlValidateName(utf8, 0) != 0)
                return E_INVALIDARG;
            made = xmlNewDocNode(m_tree->Doc(), nullptr, utf8, nullptr);
            break;
        // Text and comment nodes start out empty, and the name argument is ignored for them.
        case NODE_TEXT: made = xmlNewDocText(m_tree->Doc(), nullptr); break;
        case NODE_COMMENT: made = xmlNewDocComment(m_tree->Doc(), nullptr); break;
        default: return E_INVALIDARG;
        }
        if (!made)
            return E_OUTOFMEMORY;
        // The new node is not linked to the document yet, and xmlFreeDoc frees only what is
        // linked, so it is handed to the tree before a node object is made for it.
        m_tree->Adopt(made);
        *node = MakeNode(m_tree, made);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMNode** node) override
    {
        if (!node)
            return E_POINTER;
        const std::string text = ToUtf8(data);
        // The data is taken literally: an ampersand or angle bracket stays a plain character in
        // the node and is escaped only when markup is written.
        xmlNodePtr made = xmlNewDocText(m_tree->Doc(), reinterpret_cast<const xmlChar*>(text.c_str()));
        if (!made)
            return E_OUTOFMEMORY;
        m_tree->Adopt(made);
        *node = MakeNode(m_tree, made);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** error) override
    {
        if (!error)
            return E_POINTER;
        *error = new ParseError(m_lastParse);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL* isSuccessful) override
    {
        // Cleared before anything can fail, so an early return also leaves the flag false. Callers
        // may pass null for it.
        if (isSuccessful)
            *isSuccessful = VARIANT_FALSE;
        if (source.vt != VT_BSTR || !source.bstrVal)
            return E_INVALIDARG;
        const std::string path = VnToNativePath(source.bstrVal);
        std::string bytes;
        if (path.empty() || !ReadFile(path, bytes)) {
            // The parser never runs on this path, so the outcome is filled in by hand; otherwise
            // get_parseError would still describe the previous load.
            m_lastParse = ParseResult {};
            m_lastParse.code = long(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
            m_lastParse.reason = "the file cannot be read";
            m_lastParse.url = path;
            return Replace(nullptr, isSuccessful);
        }
        // Parse finishes and fills m_lastParse before Replace touches the current tree.
        return Replace(Parse(bytes, path, m_lastParse), isSuccessful);
    }
    HRESULT STDMETHODCALLTYPE loadXML(BSTR xml, VARIANT_BOOL* isSuccessful) override
    {
        if (isSuccessful)
            *isSuccessful = VARIANT_FALSE;
        // The empty url leaves the error object without a source name.
        return Replace(Parse(ToUtf8(xml), std::string(), m_lastParse), isSuccessful);
    }
    HRESULT STDMETHODCALLTYPE save(VARIANT destination) override;
    HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* isAsync) override
    {
        if (!isAsync)
            return E_POINTER;
        *isAsync = m_async;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL isAsync) override
    {
        m_async = isAsync;
        return S_OK;
    }

private:
    // A node object for the document node; released at the end of the call.
    struct SelfNode
    {
        // Holds the reference that came from MakeNode. The temporary lasts to the end of the full
        // expression, so Release runs after the forwarded call has returned.
        IXMLDOMNode* node;
        ~SelfNode() { node->Release(); }
        IXMLDOMNode* operator->() const { return node; }
    };
    SelfNode Self() const { return SelfNode { MakeNode(m_tree, reinterpret_cast<xmlNodePtr>(m_tree->Doc())) }; }

    static bool ReadFile(const std::string& path, std::string& bytes)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream all;
        // For an empty file this sets the fail state of the string stream, not of the file, so the
        // read succeeds with no bytes and Parse then rejects them.
        all << in.rdbuf();
        if (in.bad())
            return false;
        bytes = all.str();
        return true;
    }

    // A failed read leaves an empty document, as the model does.
    HRESULT Replace(xmlDocPtr doc, VARIANT_BOOL* isSuccessful)
    {
        if (doc) {
            m_tree = std::make_shared<XmlTree>(doc);
            if (isSuccessful)
                *isSuccessful = VARIANT_TRUE;
            return S_OK;
        }
        // If even an empty tree cannot be made, the former one stays, because m_tree must not
        // become null.
        if (TreePtr empty = NewTree())
            m_tree = empty;
        return S_FALSE;
    }

    std::atomic<ULONG> m_refs { 1 };
    TreePtr m_tree;
    ParseResult m_lastParse;
    VARIANT_BOOL m_async { VARIANT_TRUE };
};

HRESULT Document::save(VARIANT destination)
{
    if (destination.vt != VT_BSTR || !destination.bstrVal)
        return E_INVALIDARG;
    const std::string path = VnToNativePath(destination.bstrVal);
    // The fallback matters: an error of 0 would turn into S_OK, and the caller would believe the
    // file was saved.
    if (path.empty())
        return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_BAD_PATHNAME);
    // A new file beside the old one, renamed over it only once it is whole.
    const std::string temporary = path + ".vnxml-new";
    // A declaration that was loaded is a node of the tree and is written with the rest; without
    // XML_SAVE_NO_DECL libxml2 would add a second one.
    xmlSaveCtxtPtr writer = xmlSaveToFilename(temporary.c_str(), "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    if (!writer)
        return HRESULT_FROM_WIN32(VnErrorFromErrno(errno ? errno : EACCES, temporary));
    const long written = xmlSaveDoc(writer, m_tree->Doc());
    // Closing writes out what is still buffered, so an error may show up only here and both
    // results have to be tested.
    const int closed = xmlSaveClose(writer);
    if (written < 0 || closed < 0) {
        std::remove(temporary.c_str());
        return E_FAIL;
    }
    // The temporary name lies in the same directory, which keeps both on one file system as rename
    // requires. Until this succeeds, the old file is untouched.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved at once, since the removal below may change errno.
        const int error = errno;
        std::remove(temporary.c_str());
        return HRESULT_FROM_WIN32(VnErrorFromErrno(error, path));
    }
    return S_OK;
}

HRESULT STDAPICALLTYPE GetDocumentClass(REFCLSID, REFIID riid, LPVOID* ppv);

// Holds no state and is never destroyed through Release, so its counts are constants and
// QueryInterface needs no AddRef.
class DocumentFactory final : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IClassFactory))
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // One factory for the life of the library.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Aggregation is refused because Document has no way to delegate to an outer object.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* document = new (std::nothrow) Document;
        if (!document)
            return E_OUTOFMEMORY;
        // Release deletes the unusable document, whose count is still 1.
        if (!document->IsValid()) {
            document->Release();
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = document->QueryInterface(riid, object);
        // Drops the creation reference. After a successful query the caller holds the only one
        // left; after a failed query this deletes the document.
        document->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

DocumentFactory g_factory;

HRESULT STDAPICALLTYPE GetDocumentClass(REFCLSID, REFIID riid, LPVOID* ppv)
{
    return g_factory.QueryInterface(riid, ppv);
}

const VN_CLASS_ENTRY g_documentClass { &CLSID_DOMDocument40, nullptr, nullptr,
                                       GetDocumentClass };

// Ties the class entry to the life of the library. It is the last object defined here, so the
// factory and the entry exist before registration and until after revocation.
struct Registration
{
    Registration()
    {
        // libxml2 wants its global state set up before several threads use it, so this comes
        // before the class can be found.
        xmlInitParser();
        VnRegisterClassEntry(&g_documentClass);
    }
    ~Registration() { VnRevokeClassEntry(&g_documentClass); }
} g_registration;

} // namespace

} // namespace VnXml
