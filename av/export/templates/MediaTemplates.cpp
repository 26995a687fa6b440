/*
 * Keeps the presets of one export file type as child nodes and moves them to and from an XML file.
 * Reading goes from Load with a path through DoLoad, which checks the root element and the
 * version, to Load with a node, which builds one CMediaTemplate per child; Save and DoSave go the
 * other way. Finding, replacing and deleting all go through FindTemplate, so presets are matched
 * by name rather than by address. The collection takes over the presets put into it, while
 * CloneTemplate hands its result to the caller.
 */
#include "export/templates/MediaTemplates.h"

#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateReadOnlyFlags.h"
#include "export/templates/MediaTemplateVisitor.h"
#include "export/templates/TemplateReading.h"

#include <Common/XMLUtils.h>
#include <objbase.h>

#include <utility>

namespace QuarnAV {

using namespace TemplateReading;

CMediaTemplates::CMediaTemplates(const CMediaTemplates& other)
    : CMediaTemplateObject(other), m_fileExtension(other.m_fileExtension), m_fileDescription(other.m_fileDescription)
{
}

// The argument has the base type, so the file extension and description are taken only when it
// really is a collection. The default-preset name stays as it was.
CMediaTemplateObject& CMediaTemplates::operator=(const CMediaTemplateObject& other)
{
    CMediaTemplateObject::operator=(other);
    if (auto* collection = dynamic_cast<const CMediaTemplates*>(&other)) {
        m_fileExtension = collection->m_fileExtension;
        m_fileDescription = collection->m_fileDescription;
    }
    return *this;
}

// Each collection keeps its own default-preset name.
void CMediaTemplates::Swap(CMediaTemplates& other)
{
    CMediaTemplateObject::Swap(other);
    std::swap(m_fileExtension, other.m_fileExtension);
    std::swap(m_fileDescription, other.m_fileDescription);
}

// Scans the children in order, so of two namesakes the first is found. A null name is searched for
// as an empty one.
CMediaTemplate* CMediaTemplates::FindTemplate(LPCWSTR name)
{
    const CString wanted(name ? name : L"");
    for (CMediaTemplateObject* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (auto* preset = dynamic_cast<CMediaTemplate*>(child); preset && preset->GetName().CompareNoCase(wanted) == 0)
            return preset;
    return nullptr;
}

const CMediaTemplate* CMediaTemplates::FindTemplate(LPCWSTR name) const
{
    return const_cast<CMediaTemplates*>(this)->FindTemplate(name);
}

// The flags come from the generic preset only if this collection holds one of that name; otherwise
// the clone stays as Clone made it.
CMediaTemplate* CMediaTemplates::CloneTemplate(const CMediaTemplate* preset, bool copyFlags) const
{
    if (!preset)
        return nullptr;
    CMediaTemplate* clone = preset->Clone();
    if (clone && copyFlags)
        if (const CMediaTemplate* generic = FindTemplate(preset->GetGenericTemplate()))
            CCopyMediaTemplateReadOnlyFlags::StaticCopy(generic, clone);
    return clone;
}

bool CMediaTemplates::AddNewTemplate(CMediaTemplate* preset)
{
    if (preset)
        AppendChild(preset);
    return true;
}

bool CMediaTemplates::ReplaceTemplate(CMediaTemplate* preset)
{
    if (!preset)
        return false;
    CMediaTemplate* old = FindTemplate(preset->GetName());
    // A preset that is already held must not reach the delete below, which would destroy it.
    if (!old || old == preset)
        return old == preset || AddNewTemplate(preset);
    // The newcomer goes in beside the old preset before that one is deleted, because the
    // neighbours are found through it. With A, B, C and a new b, the right neighbour is C: the
    // order becomes A, B, b, C and then A, b, C.
    if (CMediaTemplateObject* right = old->GetNextSibling())
        right->InsertLsibling(preset);
    else if (CMediaTemplateObject* left = old->GetPrevSibling())
        left->InsertRsibling(preset);
    else
        AppendChild(preset);
    delete old;
    return true;
}

bool CMediaTemplates::DeleteTemplate(const CMediaTemplate* preset)
{
    if (!preset)
        return false;
    // The argument serves only for its name, so a temporary preset carrying that name will do.
    CMediaTemplate* found = FindTemplate(preset->GetName());
    if (!found)
        return false;
    delete found;
    return true;
}

CMediaTemplate* CMediaTemplates::GetDefaultTemplate()
{
    return FindTemplate(m_defaultTemplate);
}

// Compares names only, so a clone or a preset of another collection can count as the default too.
bool CMediaTemplates::IsDefaultTemplate(const CMediaTemplate* preset) const
{
    return preset && preset->GetName().CompareNoCase(m_defaultTemplate) == 0;
}

long CMediaTemplates::Load(IXMLDOMNode* node)
{
    const long hr = LoadName(node);
    if (FAILED(hr))
        return hr;
    QCXMLUtils::CAttributeMap attributes(node);
    m_fileExtension = attributes.GetString(L"FileExtension", L"");
    m_fileDescription = attributes.GetString(L"FileDescription", L"");
    // Every child has to load as a preset: the first that does not ends the read with its error,
    // and the presets before it stay in the collection. Until AppendChild takes a preset over, the
    // unique_ptr destroys it on an early return.
    for (CComPtr<IXMLDOMNode> child = FirstChild(node); child; child = Next(child)) {
        auto preset = std::make_unique<CMediaTemplate>();
        const long loaded = preset->Load(child);
        if (FAILED(loaded))
            return loaded;
        AppendChild(preset.release());
    }
    return S_OK;
}

// Once a step fails, the later attributes are skipped and its error is returned. The
// default-preset name is not written here.
long CMediaTemplates::SaveAttributes(IXMLDOMDocument* document, IXMLDOMNode* element) const
{
    long hr = CMediaTemplateObject::SaveAttributes(document, element);
    QCXMLUtils::CAttributeMap attributes(document, element);
    if (SUCCEEDED(hr))
        hr = attributes.AddString(L"FileExtension", m_fileExtension);
    if (SUCCEEDED(hr))
        hr = attributes.AddString(L"FileDescription", m_fileDescription);
    return hr;
}

// Constness picks the visitor's overload and with it the direction of work:
// CMediaTemplateVisitorInterpreter applies a read-only preset but fills a writable one.
Visit_Result CMediaTemplates::Accept(CMediaTemplateVisitor& visitor) const
{
    return visitor.VisitMediaTemplates(this);
}

Visit_Result CMediaTemplates::Accept(CMediaTemplateVisitor& visitor)
{
    return visitor.VisitMediaTemplates(this);
}

namespace {

constexpr LPCWSTR kRootName = L"QuarnXML";
constexpr LPCWSTR kVersion = L"1.0";

// COM for the duration of one file operation on the calling thread.
class ComScope
{
public:
    ComScope() : m_hr(CoInitialize(nullptr)) {}
    ~ComScope()
    {
        // CoInitialize also succeeds, with S_FALSE, when COM already runs on the thread, and that
        // call needs its CoUninitialize too. A failed call must not be balanced.
        if (SUCCEEDED(m_hr))
            CoUninitialize();
    }
    bool Ok() const { return SUCCEEDED(m_hr); }

private:
    HRESULT m_hr;
};

CString ParseProblem(IXMLDOMDocument* document)
{
    CComPtr<IXMLDOMParseError> error;
    CComBSTR reason;
    long line = 0;
    if (document && SUCCEEDED(document->get_parseError(&error)) && error) {
        error->get_reason(&reason);
        error->get_line(&line);
    }
    CString text;
    if (line > 0)
        text.Format(L"%ls (line %ld)", reason ? reason.m_str : L"it is not well-formed XML", line);
    else
        text = reason ? reason.m_str : L"it is not well-formed XML";
    return text;
}

} // namespace

CMediaTemplates* CMediaTemplates::Load(LPCWSTR path, CString* why)
{
    CString reason;
    CMediaTemplates* loaded = nullptr;
    {
        // COM has to outlast the XML pointers. They are locals of DoLoad, so they are released
        // before this inner block ends and closes COM.
        ComScope com;
        if (com.Ok())
            loaded = DoLoad(path, reason);
        else
            reason = L"the XML reader is not available on this thread";
    }
    if (why)
        *why = loaded ? CString() : reason;
    return loaded;
}

CMediaTemplates* CMediaTemplates::DoLoad(LPCWSTR path, CString& why)
{
    CComPtr<IXMLDOMDocument> document;
    if (FAILED(document.CoCreateInstance(CLSID_DOMDocument40))) {
        why = L"the XML reader is not available";
        return nullptr;
    }
    CComVariant source(path ? path : L"");
    VARIANT_BOOL ok = VARIANT_FALSE;
    // load can return a success code for a document it did not load, so the flag is tested as
    // well.
    if (FAILED(document->load(source, &ok)) || ok != VARIANT_TRUE) {
        why = ParseProblem(document);
        return nullptr;
    }
    CComPtr<IXMLDOMNode> root = FirstChild(document);
    if (FAILED(QCXMLUtils::ValidateNodeName(root, kRootName))) {
        why.Format(L"it does not begin with the element %ls", kRootName);
        return nullptr;
    }
    // A missing version attribute reads as empty and is refused like any other mismatch.
    const CString version = QCXMLUtils::CAttributeMap(root).GetString(L"version", L"");
    if (version != kVersion) {
        why.Format(L"it is of version \"%ls\"; this version reads only version %ls", version.GetString(), kVersion);
        return nullptr;
    }
    // The first child of the root is taken as the collection; siblings after it are not read.
    CComPtr<IXMLDOMNode> collectionNode = FirstChild(root);
    if (!collectionNode) {
        why = L"it holds no presets";
        return nullptr;
    }
    auto collection = std::make_unique<CMediaTemplates>();
    if (FAILED(collection->Load(collectionNode))) {
        why = L"its presets are damaged";
        return nullptr;
    }
    return collection.release();
}

bool CMediaTemplates::Save(LPCWSTR path) const
{
    // Lives until DoSave has returned and released its XML pointers.
    ComScope com;
    return com.Ok() && DoSave(path);
}

bool CMediaTemplates::DoSave(LPCWSTR path) const
{
    CComPtr<IXMLDOMDocument> document;
    if (FAILED(document.CoCreateInstance(CLSID_DOMDocument40)))
        return false;
    CComVariant type;
    type.vt = VT_I4;
    type.lVal = NODE_ELEMENT;
    CComPtr<IXMLDOMNode> made, root;
    if (FAILED(document->createNode(type, CComBSTR(kRootName), nullptr, &made))
        || FAILED(document->appendChild(made, &root)))
        return false;
    if (FAILED(QCXMLUtils::CAttributeMap(document, root).AddString(L"version", kVersion)))
        return false;
    // Writes the collection beneath the root, where DoLoad looks for it.
    if (FAILED(CMediaTemplateObject::Save(document, root)))
        return false;
    return SUCCEEDED(document->save(CComVariant(path ? path : L"")));
}

} // namespace QuarnAV
