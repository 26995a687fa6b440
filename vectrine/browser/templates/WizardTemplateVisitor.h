// Walks over a template tree: one hook per node class, in a variant for
// read-only trees and one for trees the visitor may change. A hook answers
// 0 to descend into the node's children, 1 to skip them, 2 to stop the walk.
// The visitors of the model find categories and templates by name, filter
// templates by category, merge template sets and copy read-only flags.
#pragma once

#include "browser/templates/WizardTemplates.h"

#include <map>
#include <string>
#include <vector>

namespace Wizard {

class CWizardTemplateStream;

class CWizardTemplateVisitor
{
public:
    enum Result { Continue = 0, SkipChildren = 1, Stop = 2 };

    virtual ~CWizardTemplateVisitor() = default;

    virtual int Traverse(const CWizardTemplates& templates) { return Traverse(static_cast<const CWizardTemplateObject*>(&templates), -1); }
    virtual int Traverse(CWizardTemplates& templates) { return Traverse(static_cast<CWizardTemplateObject*>(&templates), -1); }
    virtual int Traverse(const CWizardTemplate& source) { return Traverse(static_cast<const CWizardTemplateObject*>(&source), -1); }
    virtual int Traverse(CWizardTemplate& source) { return Traverse(static_cast<CWizardTemplateObject*>(&source), -1); }
    // Visits the node and, as its hook says, its children down to depth
    // levels (-1: all); 2 when a hook stopped the walk, else 0.
    virtual int Traverse(const CWizardTemplateObject* node, int depth);
    virtual int Traverse(CWizardTemplateObject* node, int depth);
    // Visits the node's direct children until one answers 2; always 0.
    virtual int VisitChildren(const CWizardTemplateObject* node);
    virtual int VisitChildren(CWizardTemplateObject* node);

    virtual int VisitWizardTemplateObject(const CWizardTemplateObject&) { return 0; }
    virtual int VisitWizardTemplateObject(CWizardTemplateObject&) { return 0; }
    virtual int VisitWizardTemplateAttribute(const CWizardTemplateAttribute&) { return 0; }
    virtual int VisitWizardTemplateAttribute(CWizardTemplateAttribute&) { return 0; }
    virtual int VisitWizardTemplates(const CWizardTemplates&) { return 0; }
    virtual int VisitWizardTemplates(CWizardTemplates&) { return 0; }
    virtual int VisitWizardTemplate(const CWizardTemplate&) { return 0; }
    virtual int VisitWizardTemplate(CWizardTemplate&) { return 0; }
    virtual int VisitWizardCategory(const CWizardCategory&) { return 0; }
    virtual int VisitWizardCategory(CWizardCategory&) { return 0; }
    virtual int VisitWizardTemplateStream(const CWizardTemplateStream&) { return 0; }
    virtual int VisitWizardTemplateStream(CWizardTemplateStream&) { return 0; }
    virtual int VisitWizardTemplateVideoStream(const CWizardTemplateVideoStream&) { return 0; }
    virtual int VisitWizardTemplateVideoStream(CWizardTemplateVideoStream&) { return 0; }
    virtual int VisitWizardTemplateVideoCompression(const CWizardTemplateVideoCompression&) { return 0; }
    virtual int VisitWizardTemplateVideoCompression(CWizardTemplateVideoCompression&) { return 0; }
    virtual int VisitWizardTemplateAudioStream(const CWizardTemplateAudioStream&) { return 0; }
    virtual int VisitWizardTemplateAudioStream(CWizardTemplateAudioStream&) { return 0; }
    virtual int VisitWizardTemplateAudioCompression(const CWizardTemplateAudioCompression&) { return 0; }
    virtual int VisitWizardTemplateAudioCompression(CWizardTemplateAudioCompression&) { return 0; }
    virtual int VisitWizardTemplateMux(const CWizardTemplateMux&) { return 0; }
    virtual int VisitWizardTemplateMux(CWizardTemplateMux&) { return 0; }
    virtual int VisitWizardTemplateEmbeddedXml(const CWizardTemplateEmbeddedXml&) { return 0; }
    virtual int VisitWizardTemplateEmbeddedXml(CWizardTemplateEmbeddedXml&) { return 0; }
};

// The direct child category of exactly that name (case-sensitive), or none.
CWizardCategory* FindCategory(CWizardTemplateObject* parent, const CString& name);

class CWizardTemplateVisitorCatExists : public CWizardTemplateVisitor
{
public:
    explicit CWizardTemplateVisitorCatExists(const CString& name) : m_name(name) {}
    using CWizardTemplateVisitor::VisitWizardCategory;
    int VisitWizardCategory(CWizardCategory& category) override;
    CWizardCategory* GetFound() const { return m_pFound; }

private:
    CString m_name;
    CWizardCategory* m_pFound { nullptr };
};

// Passes into the templates whose category list holds the filter.
class CWizardTemplateVisitorTemplateByCategory : public CWizardTemplateVisitor
{
public:
    using CWizardTemplateVisitor::VisitWizardTemplate;
    int VisitWizardTemplate(const CWizardTemplate& source) override;
    int VisitWizardTemplate(CWizardTemplate& source) override;
    virtual void SetCategory(const CString& category) { m_category = category; }
    const CString& GetCategoryFilter() const { return m_category; }

    // True for an empty filter, or when a piece of the ";"-separated list
    // equals the filter ignoring case (empty pieces count for nothing).
    static bool CategoryMatch(const CString& filter, const CString& categories);

private:
    CString m_category;
};

class CWizardTemplateVisitorGetTemplateFromName : public CWizardTemplateVisitorTemplateByCategory
{
public:
    int VisitWizardTemplate(const CWizardTemplate& source) override;
    int VisitWizardTemplate(CWizardTemplate& source) override;

    // The template of that name (ignoring case) anywhere in the tree under
    // the node, hidden categories included, within the category (none: any).
    static CWizardTemplate* StaticGetTemplate(CWizardTemplateObject* root, const CString& name,
                                              const CString* category = nullptr);

private:
    CString m_name;
    const CWizardTemplate* m_pFoundConst { nullptr };
    CWizardTemplate* m_pFound { nullptr };
};

// Merges a list of source nodes into a target list (see MergeTemplateLists).
class CWizardTemplateVisitorMergeTemplate : public CWizardTemplateVisitor
{
public:
    explicit CWizardTemplateVisitorMergeTemplate(CWizardTemplateObject* target) : m_pTarget(target) {}
    using CWizardTemplateVisitor::VisitWizardCategory;
    using CWizardTemplateVisitor::VisitWizardTemplate;
    int VisitWizardTemplate(CWizardTemplate& source) override;
    int VisitWizardCategory(CWizardCategory& source) override;

private:
    CWizardTemplateObject* m_pTarget;
    std::vector<CWizardTemplateObject*> m_pending;
};

// Merges the source list (its first node) into the target list: categories
// of the same name merge their children, templates of a name the target
// holds stay behind. False, nothing done, when either is none.
bool MergeTemplateLists(CWizardTemplateObject* source, CWizardTemplateObject* target);

// Copies the read-only flags of a template's attributes and embedded
// elements, by their path of names, onto another template.
class CCopyWizardTemplateReadOnlyFlags : public CWizardTemplateVisitor
{
public:
    int VisitWizardTemplateAttribute(const CWizardTemplateAttribute& node) override;
    int VisitWizardTemplateAttribute(CWizardTemplateAttribute& node) override;
    int VisitWizardTemplateEmbeddedXml(const CWizardTemplateEmbeddedXml& node) override;
    int VisitWizardTemplateEmbeddedXml(CWizardTemplateEmbeddedXml& node) override;
    int VisitWizardTemplateStream(const CWizardTemplateStream& node) override;
    int VisitWizardTemplateStream(CWizardTemplateStream& node) override;
    int VisitWizardTemplateVideoStream(const CWizardTemplateVideoStream& node) override;
    int VisitWizardTemplateVideoStream(CWizardTemplateVideoStream& node) override;
    int VisitWizardTemplateVideoCompression(const CWizardTemplateVideoCompression& node) override;
    int VisitWizardTemplateVideoCompression(CWizardTemplateVideoCompression& node) override;
    int VisitWizardTemplateAudioStream(const CWizardTemplateAudioStream& node) override;
    int VisitWizardTemplateAudioStream(CWizardTemplateAudioStream& node) override;
    int VisitWizardTemplateAudioCompression(const CWizardTemplateAudioCompression& node) override;
    int VisitWizardTemplateAudioCompression(CWizardTemplateAudioCompression& node) override;
    int VisitWizardTemplateMux(const CWizardTemplateMux& node) override;
    int VisitWizardTemplateMux(CWizardTemplateMux& node) override;
    virtual void Copy(const CWizardTemplateObject* source, CWizardTemplateObject* target);

    static void StaticCopy(const CWizardTemplateObject* source, CWizardTemplateObject* target);

private:
    void Enter(const CString& part);
    void Leave();
    int Section(const CWizardTemplateObject& node, const wchar_t* word);
    int Section(CWizardTemplateObject& node, const wchar_t* word);

    CString m_prefix;
    std::map<std::wstring, bool> m_flags; // ordered case-sensitively
};

} // namespace Wizard
