// The presets of one export file type, in file order, as one template file
// holds them. Presets are known by name, without regard to letter case.
#pragma once

#include "export/templates/MediaTemplateObject.h"

namespace QuarnAV {

class CMediaTemplate;

class CMediaTemplates : public CMediaTemplateObject
{
public:
    CMediaTemplates() = default;
    // The copy's default-preset name is empty.
    CMediaTemplates(const CMediaTemplates& other);

    using CMediaTemplateObject::Save;

    CMediaTemplateObject& operator=(const CMediaTemplateObject& other) override;
    long Load(IXMLDOMNode* node) override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) override;

    // A copy of preset, not inserted; with copyFlags the read-only flags of
    // the preset it names as its generic one are copied onto it.
    virtual CMediaTemplate* CloneTemplate(const CMediaTemplate* preset, bool copyFlags) const;
    // Takes the preset over as the last one.
    virtual bool AddNewTemplate(CMediaTemplate* preset);
    // Takes the preset over in place of its namesake (destroyed), or as the
    // last one when there is none.
    virtual bool ReplaceTemplate(CMediaTemplate* preset);
    // Destroys the preset's namesake (which may be preset itself).
    virtual bool DeleteTemplate(const CMediaTemplate* preset);
    virtual CMediaTemplate* GetDefaultTemplate();
    virtual bool IsDefaultTemplate(const CMediaTemplate* preset) const;

    CMediaTemplates* Clone() const { return static_cast<CMediaTemplates*>(BaseClone()); }
    CMediaTemplate* FindTemplate(LPCWSTR name);
    const CMediaTemplate* FindTemplate(LPCWSTR name) const;
    void SetDefaultTemplateName(LPCWSTR name) { m_defaultTemplate = name ? name : L""; }
    CString GetDefaultTemplateName() const { return m_defaultTemplate; }
    void GetFileExtension(CString& extension) const { extension = m_fileExtension; }
    const CString& GetFileExtension() const { return m_fileExtension; }
    void SetFileExtension(LPCWSTR extension) { m_fileExtension = extension ? extension : L""; }
    void GetFileDescription(CString& description) const { description = m_fileDescription; }
    const CString& GetFileDescription() const { return m_fileDescription; }
    void SetFileDescription(LPCWSTR description) { m_fileDescription = description ? description : L""; }
    void Swap(CMediaTemplates& other);

    // Reads a template file: a new collection, or null. why (may be null)
    // receives the reason a file was not read.
    static CMediaTemplates* Load(LPCWSTR path, CString* why = nullptr);
    // Writes the collection as a template file, replacing the old file only
    // once the new one is complete.
    bool Save(LPCWSTR path) const;

protected:
    CMediaTemplateObject* BaseClone() const override { return new CMediaTemplates(*this); }
    long SaveAttributes(IXMLDOMDocument* document, IXMLDOMNode* element) const override;
    LPCWSTR GetNodeName() const override { return L"media_templates"; }

private:
    static CMediaTemplates* DoLoad(LPCWSTR path, CString& why);
    bool DoSave(LPCWSTR path) const;

    CString m_fileExtension;
    CString m_fileDescription;
    CString m_defaultTemplate;
};

} // namespace QuarnAV
