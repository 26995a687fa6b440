// Walks media-template trees: one visit operation per node class, called back
// by the node's Accept, in a read-only and a writable form. Every visit of
// the base answers Visit_Continue; Traverse descends as deep as asked and as
// the visits allow.
#pragma once

#include "export/VisitResult.h"

namespace QuarnAV {

class CMediaTemplateObject;
class CMediaTemplateAttribute;
class CMediaTemplates;
class CMediaTemplate;
class CMediaTemplateStream;
class CMediaTemplateVideoStream;
class CMediaTemplateVideoCompression;
class CMediaTemplateAudioStream;
class CMediaTemplateAudioCompression;
class CMediaTemplateMux;
class CMediaTemplateEmbeddedXml;

class CMediaTemplateVisitor
{
public:
    explicit CMediaTemplateVisitor(bool reportUnmatchedAttributes = true) : m_reportUnmatched(reportUnmatchedAttributes) {}
    virtual ~CMediaTemplateVisitor() = default;

    // Visits node and the levels below it that depth allows: 0 the node
    // alone, 1 also its children, negative the whole subtree.
    virtual Visit_Result Traverse(const CMediaTemplate* node, int depth);
    virtual Visit_Result Traverse(CMediaTemplate* node, int depth);
    virtual Visit_Result Traverse(const CMediaTemplates* node, int depth);
    virtual Visit_Result Traverse(CMediaTemplates* node, int depth);
    virtual Visit_Result Traverse(const CMediaTemplateObject* node, int depth);
    virtual Visit_Result Traverse(CMediaTemplateObject* node, int depth);
    // Accept of each direct child in order, up to a Visit_Stop; answers Visit_Continue.
    virtual Visit_Result VisitChildren(const CMediaTemplateObject* node);
    virtual Visit_Result VisitChildren(CMediaTemplateObject* node);

    virtual Visit_Result VisitMediaTemplateObject(const CMediaTemplateObject*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateObject(CMediaTemplateObject*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateAttribute(const CMediaTemplateAttribute*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateAttribute(CMediaTemplateAttribute*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplates(const CMediaTemplates*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplates(CMediaTemplates*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplate(const CMediaTemplate*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplate(CMediaTemplate*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateStream(const CMediaTemplateStream*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateStream(CMediaTemplateStream*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateVideoStream(const CMediaTemplateVideoStream*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateVideoStream(CMediaTemplateVideoStream*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateVideoCompression(const CMediaTemplateVideoCompression*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateVideoCompression(CMediaTemplateVideoCompression*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateAudioStream(const CMediaTemplateAudioStream*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateAudioStream(CMediaTemplateAudioStream*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateAudioCompression(const CMediaTemplateAudioCompression*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateAudioCompression(CMediaTemplateAudioCompression*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateMux(const CMediaTemplateMux*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateMux(CMediaTemplateMux*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateEmbeddedXml(const CMediaTemplateEmbeddedXml*) { return Visit_Continue; }
    virtual Visit_Result VisitMediaTemplateEmbeddedXml(CMediaTemplateEmbeddedXml*) { return Visit_Continue; }

protected:
    bool IsReportUnMatchedAttributes() const { return m_reportUnmatched; }

private:
    bool m_reportUnmatched;
};

} // namespace QuarnAV
