// The design templates: one set read from an XML template file is a tree of
// categories holding templates and further categories; a template holds named
// attributes (the document to open, its preview picture) and, for video
// presets, stream, compression and multiplexer sections and one embedded XML
// element. Every node owns its children.
#pragma once

#include <afxstr.h>

#include <Common/Tree.h>

struct IXMLDOMDocument;
struct IXMLDOMElement;
struct IXMLDOMNode;

namespace Wizard {

class CWizardTemplateVisitor;

class CWizardTemplateObject : public QCTree<CWizardTemplateObject>
{
public:
    CWizardTemplateObject() = default;
    ~CWizardTemplateObject() override = default;

    // Name, Label and Visible from the other object; children untouched.
    virtual void AssignBase(const CWizardTemplateObject& other);
    // Name, Label (case-sensitive) and Visible all equal.
    virtual bool operator==(const CWizardTemplateObject& other) const;
    bool operator!=(const CWizardTemplateObject& other) const { return !(*this == other); }
    // Reads the object from an element of its own name; E_FAIL for any other
    // node. A failure leaves a half-read object that the caller discards.
    virtual HRESULT Load(IXMLDOMNode* node);
    // Writes the object as a new last child element of parent, then its
    // children; the first failure ends the walk.
    virtual HRESULT Save(IXMLDOMDocument* document, IXMLDOMNode* parent) const;
    // Calls the visitor's hook of the object's own class (0 descend, 1 skip
    // the children, 2 stop).
    virtual int Accept(CWizardTemplateVisitor& visitor) const = 0;
    virtual int Accept(CWizardTemplateVisitor& visitor) = 0;
    // A deep copy of the object and its children.
    virtual CWizardTemplateObject* Clone() const = 0;
    virtual HRESULT SaveAttributes(IXMLDOMDocument* document, IXMLDOMElement* element) const;
    virtual const wchar_t* GetNodeName() const = 0;

    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    const CString& GetLabel() const { return m_label; }
    void SetLabel(const CString& label) { m_label = label; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

protected:
    // Reads Name, Label and Visible; false when the node is not an element of
    // the object's name.
    bool LoadBase(IXMLDOMNode* node, IXMLDOMElement** element);
    // The children's clones, appended to the copy in order.
    void CloneChildrenInto(CWizardTemplateObject& copy) const;
    // Reads attribute children from *child on while they read; leaves *child
    // at the first that does not (or none).
    void LoadAttributes(IXMLDOMNode** child);

private:
    CString m_name;
    CString m_label;
    bool m_visible { true };
};

class CWizardTemplateAttribute;
class CWizardCategory;
class CWizardTemplate;

class CWizardTemplates : public CWizardTemplateObject
{
public:
    explicit CWizardTemplates(float version = 0.0f) : m_version(version) {}

    HRESULT Load(IXMLDOMNode* node) override;
    int Accept(CWizardTemplateVisitor& visitor) const override;
    int Accept(CWizardTemplateVisitor& visitor) override;
    CWizardTemplateObject* Clone() const override;
    HRESULT SaveAttributes(IXMLDOMDocument* document, IXMLDOMElement* element) const override;
    const wchar_t* GetNodeName() const override { return L"wizard_templates"; }

    // A clone of the template; with copyFlags, the read-only flags of the
    // template its GenericTemplate names in this set are copied onto it.
    virtual CWizardTemplate* CloneTemplate(const CWizardTemplate& source, bool copyFlags) const;
    // The node after the last top-level child.
    virtual void AddNewTemplate(CWizardTemplateObject* node);
    // Puts the template in the place of the one of its name (ignoring case),
    // which is deleted; appended when there is none.
    virtual void ReplaceTemplate(CWizardTemplate* source);
    // Takes the other set's Name, Label and Visible and merges its categories
    // into this set's; what is not moved stays in the other set.
    virtual void Merge(CWizardTemplates& other);
    // Deletes the template of the name (ignoring case); false without one.
    virtual bool DeleteTemplate(const CWizardTemplate& source);
    virtual CWizardTemplate* GetDefaultTemplate();
    virtual bool IsDefaultTemplate(const CWizardTemplate& source) const;
    virtual void Assign(const CWizardTemplates& other);

    const CString& GetFileExtension() const { return m_fileExtension; }
    void SetFileExtension(const CString& text) { m_fileExtension = text; }
    const CString& GetFileDescription() const { return m_fileDescription; }
    void SetFileDescription(const CString& text) { m_fileDescription = text; }
    const CString& GetDefaultTemplateName() const { return m_defaultTemplateName; }
    void SetDefaultTemplateName(const CString& name) { m_defaultTemplateName = name; }
    float GetVersion() const { return m_version; }

private:
    CString m_fileExtension;
    CString m_fileDescription;
    CString m_defaultTemplateName;
    float m_version;
};

class CWizardCategory : public CWizardTemplateObject
{
public:
    HRESULT Load(IXMLDOMNode* node) override;
    int Accept(CWizardTemplateVisitor& visitor) const override;
    int Accept(CWizardTemplateVisitor& visitor) override;
    CWizardTemplateObject* Clone() const override;
    const wchar_t* GetNodeName() const override { return L"wizard_category"; }
    virtual void Assign(const CWizardCategory& other);
};

class CWizardTemplate : public CWizardTemplateObject
{
public:
    HRESULT Load(IXMLDOMNode* node) override;
    int Accept(CWizardTemplateVisitor& visitor) const override;
    int Accept(CWizardTemplateVisitor& visitor) override;
    CWizardTemplateObject* Clone() const override;
    HRESULT SaveAttributes(IXMLDOMDocument* document, IXMLDOMElement* element) const override;
    const wchar_t* GetNodeName() const override { return L"wizard_template"; }
    virtual void Assign(const CWizardTemplate& other);

    const CString& GetType() const { return m_type; }
    void SetType(const CString& type) { m_type = type; }
    // Category names separated by ";".
    const CString& GetCategory() const { return m_category; }
    void SetCategory(const CString& category) { m_category = category; }
    bool IsCustomTemplate() const { return m_custom; }
    void SetCustomTemplate(bool custom) { m_custom = custom; }
    const CString& GetGenericTemplate() const { return m_generic; }
    void SetGenericTemplate(const CString& name) { m_generic = name; }

private:
    CString m_type;
    CString m_category;
    bool m_custom { false };
    CString m_generic;
};

class CWizardTemplateAttribute : public CWizardTemplateObject
{
public:
    HRESULT Load(IXMLDOMNode* node) override;
    int Accept(CWizardTemplateVisitor& visitor) const override;
    int Accept(CWizardTemplateVisitor& visitor) override;
    CWizardTemplateObject* Clone() const override;
    HRESULT SaveAttributes(IXMLDOMDocument* document, IXMLDOMElement* element) const override;
    const wchar_t* GetNodeName() const override { return L"attribute"; }
    virtual void Assign(const CWizardTemplateAttribute& other);

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    const CString& GetValue() const { return m_value; }
    void SetValue(const CString& value) { m_value = value; }

private:
    bool m_readOnly { false };
    CString m_value;
};

class CWizardTemplateEmbeddedXml : public CWizardTemplateObject
{
public:
    HRESULT Load(IXMLDOMNode* node) override;
    // The element, then the Xml text parsed again and appended inside it;
    // a text that does not parse fails the save.
    HRESULT Save(IXMLDOMDocument* document, IXMLDOMNode* parent) const override;
    int Accept(CWizardTemplateVisitor& visitor) const override;
    int Accept(CWizardTemplateVisitor& visitor) override;
    CWizardTemplateObject* Clone() const override;
    HRESULT SaveAttributes(IXMLDOMDocument* document, IXMLDOMElement* element) const override;
    const wchar_t* GetNodeName() const override { return L"embedded_xml"; }
    virtual void Assign(const CWizardTemplateEmbeddedXml& other);

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    const CString& GetXml() const { return m_xml; }
    void SetXml(const CString& xml) { m_xml = xml; }

private:
    bool m_readOnly { false };
    CString m_xml;
};

class CWizardTemplateStream : public CWizardTemplateObject
{
public:
    virtual void Assign(const CWizardTemplateStream& other);
};

class CWizardTemplateVideoStream : public CWizardTemplateStream
{
public:
    HRESULT Load(IXMLDOMNode* node) override;
    int Accept(CWizardTemplateVisitor& visitor) const override;
    int Accept(CWizardTemplateVisitor& visitor) override;
    CWizardTemplateObject* Clone() const override;
    const wchar_t* GetNodeName() const override { return L"video_stream"; }
    virtual void Assign(const CWizardTemplateVideoStream& other);
};

class CWizardTemplateAudioStream : public CWizardTemplateStream
{
public:
    HRESULT Load(IXMLDOMNode* node) override;
    int Accept(CWizardTemplateVisitor& visitor) const override;
    int Accept(CWizardTemplateVisitor& visitor) override;
    CWizardTemplateObject* Clone() const override;
    const wchar_t* GetNodeName() const override { return L"audio_stream"; }
    virtual void Assign(const CWizardTemplateAudioStream& other);
};

class CWizardTemplateVideoCompression : public CWizardTemplateObject
{
public:
    HRESULT Load(IXMLDOMNode* node) override;
    int Accept(CWizardTemplateVisitor& visitor) const override;
    int Accept(CWizardTemplateVisitor& visitor) override;
    CWizardTemplateObject* Clone() const override;
    const wchar_t* GetNodeName() const override { return L"video_compression"; }
    virtual void Assign(const CWizardTemplateVideoCompression& other);
};

class CWizardTemplateAudioCompression : public CWizardTemplateObject
{
public:
    HRESULT Load(IXMLDOMNode* node) override;
    int Accept(CWizardTemplateVisitor& visitor) const override;
    int Accept(CWizardTemplateVisitor& visitor) override;
    CWizardTemplateObject* Clone() const override;
    const wchar_t* GetNodeName() const override { return L"audio_compression"; }
    virtual void Assign(const CWizardTemplateAudioCompression& other);
};

class CWizardTemplateMux : public CWizardTemplateObject
{
public:
    HRESULT Load(IXMLDOMNode* node) override;
    int Accept(CWizardTemplateVisitor& visitor) const override;
    int Accept(CWizardTemplateVisitor& visitor) override;
    CWizardTemplateObject* Clone() const override;
    const wchar_t* GetNodeName() const override { return L"mux"; }
    virtual void Assign(const CWizardTemplateMux& other);
};

// Reads one template file: the "QuarnXML" root (after an XML declaration or
// first), its "version", and the set in its first child. None, after the
// parser's report in a message box, when the file or the set does not read.
// The caller owns the result.
CWizardTemplates* LoadWizardTemplates(LPCWSTR path);
// The report the template loader shows for a document that did not read.
CString FormatXmlParseError(IXMLDOMDocument* document);
void ReportXmlParseError(IXMLDOMDocument* document);

// A master set and the working copy the browsers change.
class CPersistentWizardTemplates
{
public:
    CPersistentWizardTemplates() = default;
    CPersistentWizardTemplates(const CPersistentWizardTemplates&) = delete;
    CPersistentWizardTemplates& operator=(const CPersistentWizardTemplates&) = delete;
    virtual ~CPersistentWizardTemplates();

    // Takes the set as master and clones the working copy; false (the set not
    // taken) when a master is held already, false and the store emptied when
    // the set is none.
    bool SetTemplates(CWizardTemplates* templates);
    CWizardTemplates* GetWorking() const { return m_pWorking; }
    CWizardTemplates* GetMaster() const { return m_pMaster; }
    bool IsModified() const { return m_modified != 0; }

private:
    void Clear();

    CWizardTemplates* m_pMaster { nullptr };
    CWizardTemplates* m_pWorking { nullptr };
    int m_modified { 0 };
};

} // namespace Wizard
