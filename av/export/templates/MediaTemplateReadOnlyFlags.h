// The read-only flags of a preset's attributes and embedded XML: copied from
// another preset node by node at the same place (its path of container words
// and name), or cleared.
#pragma once

#include "export/templates/MediaTemplateVisitor.h"

#include <afxstr.h>

#include <map>

namespace QuarnAV {

class CCopyMediaTemplateReadOnlyFlags : public CMediaTemplateVisitor
{
public:
    CCopyMediaTemplateReadOnlyFlags() : CMediaTemplateVisitor(true) {}

    // Gives every attribute and embedded XML of target the flag of source's
    // node at the same place; nodes without a counterpart keep theirs.
    virtual Visit_Result Copy(const CMediaTemplate* source, CMediaTemplate* target);
    static Visit_Result StaticCopy(const CMediaTemplate* source, CMediaTemplate* target);

    Visit_Result VisitMediaTemplateAttribute(const CMediaTemplateAttribute* node) override;
    Visit_Result VisitMediaTemplateAttribute(CMediaTemplateAttribute* node) override;
    Visit_Result VisitMediaTemplateEmbeddedXml(const CMediaTemplateEmbeddedXml* node) override;
    Visit_Result VisitMediaTemplateEmbeddedXml(CMediaTemplateEmbeddedXml* node) override;
    Visit_Result VisitMediaTemplateVideoStream(const CMediaTemplateVideoStream* node) override;
    Visit_Result VisitMediaTemplateVideoStream(CMediaTemplateVideoStream* node) override;
    Visit_Result VisitMediaTemplateVideoCompression(const CMediaTemplateVideoCompression* node) override;
    Visit_Result VisitMediaTemplateVideoCompression(CMediaTemplateVideoCompression* node) override;
    Visit_Result VisitMediaTemplateAudioStream(const CMediaTemplateAudioStream* node) override;
    Visit_Result VisitMediaTemplateAudioStream(CMediaTemplateAudioStream* node) override;
    Visit_Result VisitMediaTemplateAudioCompression(const CMediaTemplateAudioCompression* node) override;
    Visit_Result VisitMediaTemplateAudioCompression(CMediaTemplateAudioCompression* node) override;
    Visit_Result VisitMediaTemplateMux(const CMediaTemplateMux* node) override;
    Visit_Result VisitMediaTemplateMux(CMediaTemplateMux* node) override;

protected:
    void AddToPrefix(LPCWSTR word);
    void RemoveFromPrefix(LPCWSTR word);
    Visit_Result VisitChildren(const CMediaTemplateObject* node, LPCWSTR word);
    Visit_Result VisitChildren(CMediaTemplateObject* node, LPCWSTR word);

private:
    void Remember(const CString& name, bool readOnly);
    const bool* Recall(const CString& name);

    std::map<CString, bool> m_flags;
    CString m_prefix;
};

// Makes every attribute of a preset writable (embedded XML keeps its flag);
// run with Traverse(preset, -1).
class CClearMediaTemplateReadOnlyFlags : public CMediaTemplateVisitor
{
public:
    CClearMediaTemplateReadOnlyFlags() : CMediaTemplateVisitor(true) {}
    using CMediaTemplateVisitor::VisitMediaTemplateAttribute;
    Visit_Result VisitMediaTemplateAttribute(CMediaTemplateAttribute* node) override;
};

} // namespace QuarnAV
