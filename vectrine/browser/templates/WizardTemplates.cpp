/*
 * Turns a wizard template XML file into a tree of objects and writes that tree back to a DOM.
 * Control runs from LoadWizardTemplates through ReadTemplates to the Load methods, where a node
 * checks its name and reads its attributes through LoadBase, then builds its children and appends
 * them to itself. Child order matters: a loader steps forward through siblings and expects each
 * kind in a fixed place, and Save writes children in list order so that they can be read again.
 * Visitors find templates by name within the tree. CPersistentWizardTemplates keeps a loaded set
 * together with a separately owned clone of it.
 */
#include "browser/templates/WizardTemplates.h"

#include "browser/templates/WizardTemplateVisitor.h"

#include <afxwin.h>

#include <atlbase.h>
#include <msxml2.h>

#include <charconv>
#include <cwctype>
#include <string>

namespace Wizard {

namespace {

// A node that is not an element, such as a comment or the XML declaration, fails the query and
// leaves the result null, so callers test the pointer and not an HRESULT.
CComPtr<IXMLDOMElement> AsElement(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMElement> element;
    if (node != nullptr)
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element));
    return element;
}

// Failure comes back as an empty string, which lets callers compare the result with an expected
// name without a separate null check.
CString NodeName(IXMLDOMNode* node)
{
    CComBSTR name;
    if (node == nullptr || FAILED(node->get_nodeName(&name)) || name.m_str == nullptr)
        return CString();
    return CString(name.m_str);
}

// An attribute's text; empty when it is missing.
CString ReadText(IXMLDOMElement* element, const wchar_t* name)
{
    // getAttribute reports a missing attribute with S_FALSE, which FAILED would let through, hence
    // the comparison with S_OK.
    CComVariant value;
    if (element == nullptr || element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR
        || value.bstrVal == nullptr)
        return CString();
    return CString(value.bstrVal);
}

// A leading whole number, as the C library reads one; 0 for none.
long ReadNumber(const CString& text)
{
    return wcstol(text.GetString(), nullptr, 10);
}

// The text is read as a number: "1" and "2" give true, while "0", a missing attribute and even
// "true" give false, because the last has no leading digits.
bool ReadFlag(IXMLDOMElement* element, const wchar_t* name) { return ReadNumber(ReadText(element, name)) != 0; }

// A leading decimal number in the C locale's form whatever the process's
// locale says; 0 when the text does not begin with one.
float ReadVersion(const CString& text)
{
    // from_chars accepts neither leading white space nor a plus sign, so both are skipped by hand
    // first. For example, L" +1.5b" is narrowed to "1.5b" and yields 1.5.
    std::string narrow;
    int i = 0;
    while (i < text.GetLength() && std::iswspace(text[i]))
        ++i;
    if (i < text.GetLength() && text[i] == L'+')
        ++i;
    // Copying stops at the first character outside ASCII, so the cast to char loses nothing, and
    // at 64 characters, which bounds the work on a long attribute.
    for (; i < text.GetLength() && text[i] < 0x80 && narrow.size() < 64; ++i)
        narrow += static_cast<char>(text[i]);
    float value = 0.0f;
    // Text left over after the number is no error, but a value out of range for a float is, and
    // gives 0 as well.
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    return result.ec == std::errc() ? value : 0.0f;
}

// The element is used without a check, so callers must pass one that is not null.
HRESULT WriteText(IXMLDOMElement* element, const wchar_t* name, const CString& value)
{
    return element->setAttribute(CComBSTR(name), CComVariant(value.GetString()));
}

// Writes the digits that ReadFlag understands; the words "true" and "false" would both read back
// as false there.
HRESULT WriteFlag(IXMLDOMElement* element, const wchar_t* name, bool value)
{
    return WriteText(element, name, value ? L"1" : L"0");
}

// Accepts null and gives null at the end of the list, so loops can advance without checks of their
// own. The result holds its own reference.
CComPtr<IXMLDOMNode> NextSibling(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMNode> next;
    if (node != nullptr)
        node->get_nextSibling(&next);
    return next;
}

CComPtr<IXMLDOMNode> FirstChild(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMNode> child;
    if (node != nullptr)
        node->get_firstChild(&child);
    return child;
}

// Loads a node of class T from the DOM node and appends it to parent; false
// (nothing appended) when it does not load.
template <class T>
bool LoadChild(CWizardTemplateObject& parent, IXMLDOMNode* node)
{
    // The child stays a local object until it has loaded, so a failed attempt leaves the parent's
    // list untouched. That lets callers use a failed load as a test for "this node is of another
    // kind" and try the next class on the same node.
    T* child = new T;
    if (FAILED(child->Load(node))) {
        delete child;
        return false;
    }
    // From here on the child belongs to the parent's tree and is no longer deleted by this
    // function.
    parent.AppendChild(child);
    return true;
}

// Reads the children from child on as categories, each merged into the one
// of its name under parent or appended as a new one.
HRESULT LoadCategories(CWizardTemplateObject& parent, CComPtr<IXMLDOMNode> child)
{
    // A null start means there are no categories and counts as success. Any node that does not
    // load as a category ends the loop with its error; categories handled before it stay under
    // parent, so the caller must discard or accept a partly filled tree.
    for (; child != nullptr; child = NextSibling(child)) {
        const CString name = ReadText(AsElement(child), L"Name");
        // Loading into the existing category overwrites its label and visibility and adds the new
        // templates behind those it already has. Two categories named "A" with two and three
        // templates thus become one with five.
        if (CWizardCategory* existing = FindCategory(&parent, name)) {
            const HRESULT hr = existing->Load(child);
            if (FAILED(hr))
                return hr;
            continue;
        }
        auto* category = new CWizardCategory;
        const HRESULT hr = category->Load(child);
        if (FAILED(hr)) {
            delete category;
            return hr;
        }
        parent.AppendChild(category);
    }
    return S_OK;
}

} // namespace

// ---------------------------------------------------------------------------

void CWizardTemplateObject::AssignBase(const CWizardTemplateObject& other)
{
    // Copies the node's own fields but neither its children nor its place in a tree. Clone methods
    // add the children separately through CloneChildrenInto.
    m_name = other.m_name;
    m_label = other.m_label;
    m_visible = other.m_visible;
}

// Compares the three base fields alone: children and the extra fields of derived classes play no
// part, so two templates of different type can be equal here.
bool CWizardTemplateObject::operator==(const CWizardTemplateObject& other) const
{
    return m_name == other.m_name && m_label == other.m_label && m_visible == other.m_visible;
}

// Common first step of the Load methods. On success the caller receives a reference it must
// release, usually by passing the address of an empty CComPtr; on failure the pointer is null.
bool CWizardTemplateObject::LoadBase(IXMLDOMNode* node, IXMLDOMElement** element)
{
    *element = nullptr;
    // Both checks come before any field is written, so a node of the wrong kind leaves this object
    // as it was. The name comparison is case-sensitive.
    if (NodeName(node) != GetNodeName())
        return false;
    CComPtr<IXMLDOMElement> e = AsElement(node);
    if (e == nullptr)
        return false;
    m_name = ReadText(e, L"Name");
    m_label = ReadText(e, L"Label");
    const CString visible = ReadText(e, L"Visible");
    // A missing attribute means visible. Otherwise just "true", in any case, does: "TRUE" shows
    // the node, while "1" hides it, unlike the flags read by ReadFlag.
    m_visible = visible.IsEmpty() || visible.CompareNoCase(L"true") == 0;
    *element = e.Detach();
    return true;
}

// For a node with nothing but base fields; child nodes are not looked at.
HRESULT CWizardTemplateObject::Load(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMElement> element;
    return LoadBase(node, &element) ? S_OK : E_FAIL;
}

// Consumes the run of attribute nodes at the front of a child list and moves *child to the first
// node that is not one, or to null at the end. Callers continue with their other sections from
// there.
void CWizardTemplateObject::LoadAttributes(IXMLDOMNode** child)
{
    // The local pointer takes a reference of its own, so the caller's reference can be released at
    // the end before the new position, with its reference, is handed over by Detach. Callers pass
    // &child.p because the address operator of CComPtr expects an empty pointer.
    CComPtr<IXMLDOMNode> at(*child);
    while (at != nullptr && LoadChild<CWizardTemplateAttribute>(*this, at))
        at = NextSibling(at);
    if (*child != nullptr)
        (*child)->Release();
    *child = at.Detach();
}

// Writes this node under parent and then its children below it, depth first. A failure stops at
// once and leaves what has been appended so far in the document, so the caller should not keep
// that document.
HRESULT CWizardTemplateObject::Save(IXMLDOMDocument* document, IXMLDOMNode* parent) const
{
    if (document == nullptr || parent == nullptr)
        return E_POINTER;
    CComPtr<IXMLDOMNode> node;
    HRESULT hr = document->createNode(CComVariant(int(NODE_ELEMENT)), CComBSTR(GetNodeName()), CComBSTR(L""), &node);
    if (FAILED(hr))
        return hr;
    CComPtr<IXMLDOMNode> appended;
    hr = parent->appendChild(node, &appended);
    if (FAILED(hr))
        return hr;
    // Attributes and children go to the node that appendChild handed back, which is the one now in
    // the document.
    CComPtr<IXMLDOMElement> element = AsElement(appended);
    if (element == nullptr)
        return E_FAIL;
    hr = SaveAttributes(document, element);
    if (FAILED(hr))
        return hr;
    for (const CWizardTemplateObject* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        hr = child->Save(document, appended);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CWizardTemplateObject::SaveAttributes(IXMLDOMDocument*, IXMLDOMElement* element) const
{
    HRESULT hr = WriteText(element, L"Name", m_name);
    if (SUCCEEDED(hr))
        hr = WriteText(element, L"Label", m_label);
    // Visible is written for hidden nodes alone, since LoadBase treats its absence as visible.
    if (SUCCEEDED(hr) && !m_visible)
        hr = WriteText(element, L"Visible", L"false");
    return hr;
}

// Each child clones its own subtree, so the recursion runs through Clone; appending in list order
// keeps the sibling order that loading depends on.
void CWizardTemplateObject::CloneChildrenInto(CWizardTemplateObject& copy) const
{
    for (const CWizardTemplateObject* child = GetFirstChild(); child; child = child->GetNextSibling())
        copy.AppendChild(child->Clone());
}

// ---------------------------------------------------------------------------

HRESULT CWizardTemplates::Load(IXMLDOMNode* node)
{
    // The set's children must all be categories; one that fails to load fails the whole set. The
    // version is not read here, because ReadTemplates takes it from the root element and passes it
    // to the constructor.
    CComPtr<IXMLDOMElement> element;
    if (!LoadBase(node, &element))
        return E_FAIL;
    m_fileExtension = ReadText(element, L"FileExtension");
    m_fileDescription = ReadText(element, L"FileDescription");
    return LoadCategories(*this, FirstChild(node));
}

// Accept picks the visitor's hook for this class, and the const and non-const forms pass the
// object on with matching constness. It does not go on to the children; that is left to the
// visitor.
int CWizardTemplates::Accept(CWizardTemplateVisitor& visitor) const { return visitor.VisitWizardTemplates(*this); }
int CWizardTemplates::Accept(CWizardTemplateVisitor& visitor) { return visitor.VisitWizardTemplates(*this); }

CWizardTemplateObject* CWizardTemplates::Clone() const
{
    auto* copy = new CWizardTemplates;
    copy->AssignBase(*this);
    copy->m_fileExtension = m_fileExtension;
    copy->m_fileDescription = m_fileDescription;
    CloneChildrenInto(*copy);
    return copy;
}

HRESULT CWizardTemplates::SaveAttributes(IXMLDOMDocument* document, IXMLDOMElement* element) const
{
    HRESULT hr = CWizardTemplateObject::SaveAttributes(document, element);
    if (SUCCEEDED(hr))
        hr = WriteText(element, L"FileExtension", m_fileExtension);
    if (SUCCEEDED(hr))
        hr = WriteText(element, L"FileDescription", m_fileDescription);
    return hr;
}

// Clones a template, and with copyFlags also passes the clone and the template named by the
// source's generic name to the read-only flag copier. The generic template is looked up in this
// set, which need not hold the source; if it is not found, the clone is returned without that
// step. The caller owns the result.
CWizardTemplate* CWizardTemplates::CloneTemplate(const CWizardTemplate& source, bool copyFlags) const
{
    auto* copy = static_cast<CWizardTemplate*>(source.Clone());
    if (copyFlags) {
        // The lookup takes a non-const set, so constness is cast away just for the search.
        auto* self = const_cast<CWizardTemplates*>(this);
        if (const CWizardTemplate* generic =
                CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(self, source.GetGenericTemplate()))
            CCopyWizardTemplateReadOnlyFlags::StaticCopy(generic, copy);
    }
    return copy;
}

// Adds the node at the end of the set's top-level list, beside the categories and not inside one.
// A null node is ignored.
void CWizardTemplates::AddNewTemplate(CWizardTemplateObject* node)
{
    if (node == nullptr)
        return;
    if (CWizardTemplateObject* last = GetLastChild())
        last->AddRsibling(node);
    else
        AddChild(node);
}

// Puts source in the place of the template with the same name, or adds it at top level when there
// is none. The old template is deleted, so pointers to it are dead afterwards.
void CWizardTemplates::ReplaceTemplate(CWizardTemplate* source)
{
    if (source == nullptr)
        return;
    CWizardTemplate* old = CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(this, source->GetName());
    // Nothing is replaced when source is itself the match or lies below it, because deleting the
    // old node would then hit the tree that source is part of.
    if (old == nullptr || old == source || old->IsAncestorOf(source)) {
        if (old == nullptr)
            AddNewTemplate(source);
        return;
    }
    // The neighbours are read before the delete, as old cannot be asked afterwards. With A, B, C
    // and B replaced, source goes in before C; with C replaced, after B; a lone child is replaced
    // through its parent.
    CWizardTemplateObject* next = old->GetNextSibling();
    CWizardTemplateObject* prev = old->GetPrevSibling();
    CWizardTemplateObject* parent = old->GetParent();
    delete old;
    if (next != nullptr)
        next->InsertLsibling(source);
    else if (prev != nullptr)
        prev->InsertRsibling(source);
    else if (parent != nullptr)
        parent->AddChild(source);
}

void CWizardTemplates::Merge(CWizardTemplates& other)
{
    // Name, label and visibility are taken from the other set, while this set's file extension,
    // description, default name and version stay. The children of both sets are left to
    // MergeTemplateLists.
    AssignBase(other);
    MergeTemplateLists(other.GetFirstChild(), GetFirstChild());
}

// The match is by name, so source may come from another set. If source is the very object found,
// the reference is dead once this returns true.
bool CWizardTemplates::DeleteTemplate(const CWizardTemplate& source)
{
    CWizardTemplate* found = CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(this, source.GetName());
    if (found == nullptr)
        return false;
    delete found;
    return true;
}

// Returns null when no template bears the default name, for instance after it was deleted.
CWizardTemplate* CWizardTemplates::GetDefaultTemplate()
{
    return CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(this, m_defaultTemplateName);
}

// Compares names without regard to case and not addresses, so a clone of the default template
// counts as the default too.
bool CWizardTemplates::IsDefaultTemplate(const CWizardTemplate& source) const
{
    return source.GetName().CompareNoCase(m_defaultTemplateName) == 0;
}

void CWizardTemplates::Assign(const CWizardTemplates& other)
{
    // Copies the set's own fields alone; the categories already under this set remain.
    AssignBase(other);
    m_fileExtension = other.m_fileExtension;
    m_fileDescription = other.m_fileDescription;
    m_defaultTemplateName = other.m_defaultTemplateName;
    m_version = other.m_version;
}

// ---------------------------------------------------------------------------

HRESULT CWizardCategory::Load(IXMLDOMNode* node)
{
    // A template that follows a sub-category fails the load: template, template, category is
    // accepted, but in template, category, template the last node reaches LoadCategories, which
    // accepts categories only.
    CComPtr<IXMLDOMElement> element;
    if (!LoadBase(node, &element))
        return E_FAIL;
    CComPtr<IXMLDOMNode> child = FirstChild(node);
    // Templates first; from the first child that is none, sub-categories.
    while (child != nullptr && LoadChild<CWizardTemplate>(*this, child))
        child = NextSibling(child);
    return LoadCategories(*this, child);
}

int CWizardCategory::Accept(CWizardTemplateVisitor& visitor) const { return visitor.VisitWizardCategory(*this); }
int CWizardCategory::Accept(CWizardTemplateVisitor& visitor) { return visitor.VisitWizardCategory(*this); }

CWizardTemplateObject* CWizardCategory::Clone() const
{
    auto* copy = new CWizardCategory;
    copy->Assign(*this);
    CloneChildrenInto(*copy);
    return copy;
}

void CWizardCategory::Assign(const CWizardCategory& other) { AssignBase(other); }

// ---------------------------------------------------------------------------

HRESULT CWizardTemplate::Load(IXMLDOMNode* node)
{
    // Once the node itself is accepted, the load succeeds whatever its children are, so a template
    // can come out with sections missing.
    CComPtr<IXMLDOMElement> element;
    if (!LoadBase(node, &element))
        return E_FAIL;
    m_type = ReadText(element, L"Type");
    m_category = ReadText(element, L"Category");
    m_custom = ReadFlag(element, L"CustomTemplate");
    m_generic = ReadText(element, L"Generic");
    CComPtr<IXMLDOMNode> child = FirstChild(node);
    LoadAttributes(&child.p);
    // At most one of each section, in this order; one that does not read is
    // dropped and the next kind is tried on the same child.
    if (child != nullptr && LoadChild<CWizardTemplateVideoStream>(*this, child))
        child = NextSibling(child);
    // Because the kinds are tried once each, order decides what is kept. With audio before video,
    // the video attempt fails on the audio node, audio loads, and then mux and embedded XML are
    // tried on the video node and fail, so the video section is left out.
    if (child != nullptr && LoadChild<CWizardTemplateAudioStream>(*this, child))
        child = NextSibling(child);
    if (child != nullptr && LoadChild<CWizardTemplateMux>(*this, child))
        child = NextSibling(child);
    if (child != nullptr)
        LoadChild<CWizardTemplateEmbeddedXml>(*this, child);
    return S_OK;
}

int CWizardTemplate::Accept(CWizardTemplateVisitor& visitor) const { return visitor.VisitWizardTemplate(*this); }
int CWizardTemplate::Accept(CWizardTemplateVisitor& visitor) { return visitor.VisitWizardTemplate(*this); }

CWizardTemplateObject* CWizardTemplate::Clone() const
{
    auto* copy = new CWizardTemplate;
    copy->Assign(*this);
    CloneChildrenInto(*copy);
    return copy;
}

HRESULT CWizardTemplate::SaveAttributes(IXMLDOMDocument* document, IXMLDOMElement* element) const
{
    // Base fields come first, and each further write runs only while the earlier ones succeeded,
    // so the first error is the one returned.
    HRESULT hr = CWizardTemplateObject::SaveAttributes(document, element);
    if (SUCCEEDED(hr))
        hr = WriteText(element, L"Type", m_type);
    if (SUCCEEDED(hr))
        hr = WriteText(element, L"Category", m_category);
    if (SUCCEEDED(hr))
        hr = WriteFlag(element, L"CustomTemplate", m_custom);
    if (SUCCEEDED(hr))
        hr = WriteText(element, L"Generic", m_generic);
    return hr;
}

void CWizardTemplate::Assign(const CWizardTemplate& other)
{
    AssignBase(other);
    m_type = other.m_type;
    m_category = other.m_category;
    m_custom = other.m_custom;
    m_generic = other.m_generic;
}

// ---------------------------------------------------------------------------

HRESULT CWizardTemplateAttribute::Load(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMElement> element;
    if (!LoadBase(node, &element))
        return E_FAIL;
    m_value = ReadText(element, L"Value");
    m_readOnly = ReadFlag(element, L"ReadOnly");
    return S_OK;
}

int CWizardTemplateAttribute::Accept(CWizardTemplateVisitor& visitor) const { return visitor.VisitWizardTemplateAttribute(*this); }
int CWizardTemplateAttribute::Accept(CWizardTemplateVisitor& visitor) { return visitor.VisitWizardTemplateAttribute(*this); }

CWizardTemplateObject* CWizardTemplateAttribute::Clone() const
{
    // The usual Clone pattern: a new object, its own fields through Assign, then deep copies of
    // the children. A new field in a class must be added to its Assign or the clone will lack it.
    auto* copy = new CWizardTemplateAttribute;
    copy->Assign(*this);
    CloneChildrenInto(*copy);
    return copy;
}

HRESULT CWizardTemplateAttribute::SaveAttributes(IXMLDOMDocument* document, IXMLDOMElement* element) const
{
    HRESULT hr = CWizardTemplateObject::SaveAttributes(document, element);
    if (SUCCEEDED(hr))
        hr = WriteFlag(element, L"ReadOnly", m_readOnly);
    if (SUCCEEDED(hr))
        hr = WriteText(element, L"Value", m_value);
    return hr;
}

void CWizardTemplateAttribute::Assign(const CWizardTemplateAttribute& other)
{
    AssignBase(other);
    m_readOnly = other.m_readOnly;
    m_value = other.m_value;
}

// ---------------------------------------------------------------------------

HRESULT CWizardTemplateEmbeddedXml::Load(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMElement> element;
    if (!LoadBase(node, &element))
        return E_FAIL;
    // ReadOnly is read before the content is checked, but an element without content still fails,
    // and LoadChild then discards the object.
    m_readOnly = ReadFlag(element, L"ReadOnly");
    CComPtr<IXMLDOMNode> child = FirstChild(node);
    if (child == nullptr)
        return E_FAIL;
    CComBSTR xml;
    if (FAILED(child->get_xml(&xml)))
        return E_FAIL;
    // The content is kept as markup text and not as DOM nodes, so it does not depend on the
    // document it came from. Only the first child is kept: from <a/><b/> the text is <a/>.
    m_xml = xml.m_str != nullptr ? CString(xml.m_str) : CString();
    return S_OK;
}

HRESULT CWizardTemplateEmbeddedXml::Save(IXMLDOMDocument* document, IXMLDOMNode* parent) const
{
    if (document == nullptr || parent == nullptr)
        return E_POINTER;
    // Repeats the steps of the base Save instead of calling it, because the embedded content must
    // go under the newly appended element, which the base method does not hand out.
    CComPtr<IXMLDOMNode> node;
    HRESULT hr = document->createNode(CComVariant(int(NODE_ELEMENT)), CComBSTR(GetNodeName()), CComBSTR(L""), &node);
    if (FAILED(hr))
        return hr;
    CComPtr<IXMLDOMNode> appended;
    hr = parent->appendChild(node, &appended);
    if (FAILED(hr))
        return hr;
    CComPtr<IXMLDOMElement> element = AsElement(appended);
    if (element == nullptr)
        return E_FAIL;
    hr = SaveAttributes(document, element);
    if (FAILED(hr))
        return hr;
    // The text is read again by a parser of its own, under the same rules as
    // a template file, and its element copied in.
    CComPtr<IXMLDOMDocument> embedded;
    if (FAILED(embedded.CoCreateInstance(CLSID_DOMDocument40, nullptr, CLSCTX_INPROC_SERVER)) || embedded == nullptr)
        return S_OK;
    VARIANT_BOOL parsed = VARIANT_FALSE;
    // loadXML reports bad markup with S_FALSE and not a failure code, so both results are checked.
    // Text that does not parse fails the save after the outer element has already been added to
    // parent.
    if (embedded->loadXML(CComBSTR(m_xml.GetString()), &parsed) != S_OK || parsed != VARIANT_TRUE)
        return E_FAIL;
    CComPtr<IXMLDOMNode> first = FirstChild(embedded);
    if (first == nullptr)
        return E_FAIL;
    return appended->appendChild(first, nullptr);
}

int CWizardTemplateEmbeddedXml::Accept(CWizardTemplateVisitor& visitor) const { return visitor.VisitWizardTemplateEmbeddedXml(*this); }
int CWizardTemplateEmbeddedXml::Accept(CWizardTemplateVisitor& visitor) { return visitor.VisitWizardTemplateEmbeddedXml(*this); }

CWizardTemplateObject* CWizardTemplateEmbeddedXml::Clone() const
{
    auto* copy = new CWizardTemplateEmbeddedXml;
    copy->Assign(*this);
    CloneChildrenInto(*copy);
    return copy;
}

HRESULT CWizardTemplateEmbeddedXml::SaveAttributes(IXMLDOMDocument* document, IXMLDOMElement* element) const
{
    HRESULT hr = CWizardTemplateObject::SaveAttributes(document, element);
    if (SUCCEEDED(hr))
        hr = WriteFlag(element, L"ReadOnly", m_readOnly);
    return hr;
}

void CWizardTemplateEmbeddedXml::Assign(const CWizardTemplateEmbeddedXml& other)
{
    AssignBase(other);
    m_readOnly = other.m_readOnly;
    m_xml = other.m_xml;
}

// ---------------------------------------------------------------------------

void CWizardTemplateStream::Assign(const CWizardTemplateStream& other) { AssignBase(other); }

HRESULT CWizardTemplateVideoStream::Load(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMElement> element;
    // Stricter than the audio stream: a first child after the attributes that is not a readable
    // compression section fails the whole stream, and CWizardTemplate::Load then leaves the stream
    // out.
    if (!LoadBase(node, &element))
        return E_FAIL;
    CComPtr<IXMLDOMNode> child = FirstChild(node);
    LoadAttributes(&child.p);
    // After the attributes, a video compression section or nothing.
    if (child != nullptr && !LoadChild<CWizardTemplateVideoCompression>(*this, child))
        return E_FAIL;
    return S_OK;
}

int CWizardTemplateVideoStream::Accept(CWizardTemplateVisitor& visitor) const { return visitor.VisitWizardTemplateVideoStream(*this); }
int CWizardTemplateVideoStream::Accept(CWizardTemplateVisitor& visitor) { return visitor.VisitWizardTemplateVideoStream(*this); }

CWizardTemplateObject* CWizardTemplateVideoStream::Clone() const
{
    auto* copy = new CWizardTemplateVideoStream;
    copy->Assign(*this);
    CloneChildrenInto(*copy);
    return copy;
}

void CWizardTemplateVideoStream::Assign(const CWizardTemplateVideoStream& other) { CWizardTemplateStream::Assign(other); }

HRESULT CWizardTemplateAudioStream::Load(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMElement> element;
    if (!LoadBase(node, &element))
        return E_FAIL;
    CComPtr<IXMLDOMNode> child = FirstChild(node);
    LoadAttributes(&child.p);
    // The result is ignored on purpose of the flow here: an unreadable compression section is
    // dropped and the audio stream is kept with its attributes.
    if (child != nullptr)
        LoadChild<CWizardTemplateAudioCompression>(*this, child);
    return S_OK;
}

int CWizardTemplateAudioStream::Accept(CWizardTemplateVisitor& visitor) const { return visitor.VisitWizardTemplateAudioStream(*this); }
int CWizardTemplateAudioStream::Accept(CWizardTemplateVisitor& visitor) { return visitor.VisitWizardTemplateAudioStream(*this); }

CWizardTemplateObject* CWizardTemplateAudioStream::Clone() const
{
    auto* copy = new CWizardTemplateAudioStream;
    copy->Assign(*this);
    CloneChildrenInto(*copy);
    return copy;
}

void CWizardTemplateAudioStream::Assign(const CWizardTemplateAudioStream& other) { CWizardTemplateStream::Assign(other); }

// ---------------------------------------------------------------------------

#define VN_WIZARD_ATTRIBUTES_ONLY(Class, Hook)                                                     \
    HRESULT Class::Load(IXMLDOMNode* node)                                                         \
    {                                                                                              \
        CComPtr<IXMLDOMElement> element;                                                           \
        if (!LoadBase(node, &element))                                                             \
            return E_FAIL;                                                                         \
        CComPtr<IXMLDOMNode> child = FirstChild(node);                                             \
        LoadAttributes(&child.p);                                                                  \
        return S_OK;                                                                               \
    }                                                                                              \
    int Class::Accept(CWizardTemplateVisitor& visitor) const { return visitor.Hook(*this); }      \
    int Class::Accept(CWizardTemplateVisitor& visitor) { return visitor.Hook(*this); }            \
    CWizardTemplateObject* Class::Clone() const                                                    \
    {                                                                                              \
        auto* copy = new Class;                                                                    \
        copy->Assign(*this);                                                                       \
        CloneChildrenInto(*copy);                                                                  \
        return copy;                                                                               \
    }                                                                                              \
    void Class::Assign(const Class& other) { AssignBase(other); }

// These three classes hold nothing beyond the base fields and a leading run of attributes, so one
// macro supplies their methods. Children after that run are ignored and the load still succeeds. A
// class that gains a field of its own needs its own Load, Assign and SaveAttributes.
VN_WIZARD_ATTRIBUTES_ONLY(CWizardTemplateVideoCompression, VisitWizardTemplateVideoCompression)
VN_WIZARD_ATTRIBUTES_ONLY(CWizardTemplateAudioCompression, VisitWizardTemplateAudioCompression)
VN_WIZARD_ATTRIBUTES_ONLY(CWizardTemplateMux, VisitWizardTemplateMux)

#undef VN_WIZARD_ATTRIBUTES_ONLY

// ---------------------------------------------------------------------------

CString FormatXmlParseError(IXMLDOMDocument* document)
{
    // The defaults stand for whatever cannot be fetched, so a null document still gives a complete
    // message with zeros and empty texts.
    long code = 0, line = 0, column = 0;
    CComBSTR reason, url;
    CComPtr<IXMLDOMParseError> error;
    if (document != nullptr && SUCCEEDED(document->get_parseError(&error)) && error != nullptr) {
        error->get_errorCode(&code);
        error->get_reason(&reason);
        error->get_line(&line);
        error->get_linepos(&column);
        error->get_url(&url);
    }
    // The parser gives no offset into the file nor the line's text.
    CString text;
    // The long values are cast to int to match %d, and null strings are replaced because %s needs
    // a valid pointer.
    text.Format(L"Error #: %d : %s\nLine #: %d\nLine Position: %d\nPosition In File: %d\nSource Text: %s\nDocument URL: %s\n",
                int(code), reason.m_str ? reason.m_str : L"", int(line), int(column), 0, L"",
                url.m_str ? url.m_str : L"");
    return text;
}

// Shows a modal box, so loading waits until the user closes it. When the XML is well formed but
// has the wrong structure, the parser has no error to give and the box shows error number 0.
void ReportXmlParseError(IXMLDOMDocument* document)
{
    AfxMessageBox(FormatXmlParseError(document), MB_OK | MB_ICONEXCLAMATION);
}

namespace {

CWizardTemplates* ReadTemplates(IXMLDOMDocument* document, LPCWSTR path)
{
    // Loading is asynchronous by default, and load could return before the tree is there; this
    // must be set first.
    document->put_async(VARIANT_FALSE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = document->load(CComVariant(path), &loaded);
    CComPtr<IXMLDOMNode> first = FirstChild(document);
    if (hr != S_OK || loaded != VARIANT_TRUE || first == nullptr) {
        ReportXmlParseError(document);
        return nullptr;
    }
    // The root, first or after the XML declaration.
    CComPtr<IXMLDOMNode> root;
    // Only the first two top-level nodes are considered. A declaration followed directly by the
    // root works; a declaration, a comment and then the root is rejected, as the second node is
    // the comment.
    if (NodeName(first) == L"QuarnXML")
        root = first;
    else if (CComPtr<IXMLDOMNode> second = NextSibling(first); NodeName(second) == L"QuarnXML")
        root = second;
    if (root == nullptr) {
        ReportXmlParseError(document);
        return nullptr;
    }
    const float version = ReadVersion(ReadText(AsElement(root), L"version"));
    // The root's first child is taken as the template set, and later children are not read.
    CComPtr<IXMLDOMNode> set = FirstChild(root);
    if (set == nullptr) {
        ReportXmlParseError(document);
        return nullptr;
    }
    auto* templates = new CWizardTemplates(version);
    // A failed load may have filled part of the set already, so the whole object is discarded and
    // the caller sees either a complete load or null.
    if (FAILED(templates->Load(set))) {
        delete templates;
        ReportXmlParseError(document);
        return nullptr;
    }
    return templates;
}

} // namespace

// The caller owns the returned set. Null means a null path, COM or the parser not being available,
// or a file that did not load; the user gets a message box only in the last case.
CWizardTemplates* LoadWizardTemplates(LPCWSTR path)
{
    // CoInitialize also succeeds with S_FALSE when the thread is already initialised, and that
    // call needs its CoUninitialize too. A failed call must not be balanced, so it returns
    // directly.
    if (path == nullptr || FAILED(CoInitialize(nullptr)))
        return nullptr;
    CWizardTemplates* templates = nullptr;
    {
        // The inner block releases the document before CoUninitialize; releasing it afterwards
        // would call into a library that COM may already have unloaded.
        CComPtr<IXMLDOMDocument> document;
        if (SUCCEEDED(document.CoCreateInstance(CLSID_DOMDocument40, nullptr, CLSCTX_INPROC_SERVER)) && document)
            templates = ReadTemplates(document, path);
    }
    CoUninitialize();
    return templates;
}

// ---------------------------------------------------------------------------

CPersistentWizardTemplates::~CPersistentWizardTemplates() { Clear(); }

// Deletes both trees, so pointers into either become invalid. Resetting them to null makes a
// second call harmless, such as the one from the destructor.
void CPersistentWizardTemplates::Clear()
{
    delete m_pMaster;
    delete m_pWorking;
    m_pMaster = m_pWorking = nullptr;
    m_modified = 0;
}

bool CPersistentWizardTemplates::SetTemplates(CWizardTemplates* templates)
{
    // A set already held is not replaced; Clear must be called first. In this case the passed set
    // is not taken over and stays with the caller.
    if (m_pMaster != nullptr)
        return false;
    m_pMaster = templates;
    // The working set is a deep clone, so changes to its nodes do not reach the master.
    m_pWorking = templates != nullptr ? static_cast<CWizardTemplates*>(templates->Clone()) : nullptr;
    // A null argument ends here and returns false. Once past the first check the object owns what
    // it was given, and Clear deletes it on failure, so the caller must not delete it again.
    if (m_pMaster == nullptr || m_pWorking == nullptr) {
        Clear();
        return false;
    }
    return true;
}

} // namespace Wizard
