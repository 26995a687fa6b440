/*
 * Visits of preset elements each set up an interpreter for their own level and hand it the
 * attributes and embedded XML found directly there. The shared state is m_current, the interpreter
 * of the element being visited; it is replaced on entering an element and put back on leaving, so
 * nesting works like a stack. Const nodes are visited with applying set to true, writable ones
 * with false.
 */
#include "export/templates/MediaTemplateVisitorInterpreter.h"

#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateInterpreter.h"
#include "export/templates/MediaTemplateStreams.h"

#include <memory>

namespace QuarnAV {

CMediaTemplateVisitorInterpreter::CMediaTemplateVisitorInterpreter(CGraphOptions* options, bool report)
    : CMediaTemplateVisitor(report), m_writable(options)
{
}

// The const_cast only makes the pointer fit the member. Options passed in as const must not be
// changed through m_readOnly.
CMediaTemplateVisitorInterpreter::CMediaTemplateVisitorInterpreter(const CGraphOptions* options, bool report)
    : CMediaTemplateVisitor(report), m_readOnly(const_cast<CGraphOptions*>(options))
{
}

CMediaTemplateVisitorInterpreter::~CMediaTemplateVisitorInterpreter() = default;

CMediaTemplateInterpreter* CMediaTemplateVisitorInterpreter::CreateInterpreter(Element, bool)
{
    // Null means that the element has no interpreter, and its attributes are then passed over. An
    // object returned instead belongs to VisitElement, which deletes it, so it must come from new.
    return nullptr;
}

template <class Node>
Visit_Result CMediaTemplateVisitorInterpreter::VisitElement(Node* node, Element element, bool applying)
{
    if (!node)
        return Visit_Stop;
    CMediaTemplateInterpreter* outer = m_current;
    std::unique_ptr<CMediaTemplateInterpreter> own(CreateInterpreter(element, applying));
    if (own)
        own->SetReportUnMatchedAttributes(IsReportUnMatchedAttributes());
    // This also happens when own is null, so the attributes of an element without an interpreter
    // do not fall to the enclosing one. Example: inside a video stream m_current is the stream's
    // interpreter, within its compression the compression's, and after that the stream's again for
    // any later child.
    m_current = own.get();
    const Visit_Result result = VisitChildren(node);
    // The outer interpreter must be back before own is destroyed at the end of the method, or
    // m_current would point to a deleted object.
    m_current = outer;
    return result;
}

Visit_Result CMediaTemplateVisitorInterpreter::VisitMediaTemplateAttribute(const CMediaTemplateAttribute* node)
{
    // Without a current interpreter the attribute is ignored and the pass goes on to the next
    // sibling.
    return m_current ? m_current->VisitMediaTemplateAttribute(node) : Visit_Continue;
}

Visit_Result CMediaTemplateVisitorInterpreter::VisitMediaTemplateAttribute(CMediaTemplateAttribute* node)
{
    return m_current ? m_current->VisitMediaTemplateAttribute(node) : Visit_Continue;
}

Visit_Result CMediaTemplateVisitorInterpreter::VisitMediaTemplateEmbeddedXml(const CMediaTemplateEmbeddedXml* node)
{
    return m_current ? m_current->VisitMediaTemplateEmbeddedXml(node) : Visit_Continue;
}

Visit_Result CMediaTemplateVisitorInterpreter::VisitMediaTemplateEmbeddedXml(CMediaTemplateEmbeddedXml* node)
{
    return m_current ? m_current->VisitMediaTemplateEmbeddedXml(node) : Visit_Continue;
}

Visit_Result CMediaTemplateVisitorInterpreter::VisitMediaTemplates(const CMediaTemplates*)
{
    // The collection gets no interpreter and does not visit its children itself, so reaching the
    // presets is left to the depth given to Traverse.
    return Visit_Continue;
}

Visit_Result CMediaTemplateVisitorInterpreter::VisitMediaTemplates(CMediaTemplates*)
{
    return Visit_Continue;
}

// The constness of the node sets the applying argument. These visits go through the children
// themselves, so visiting a preset alone already covers its streams and their compressions.
#define VN_INTERPRETED_ELEMENT(Visit, Class, ElementKind)                               \
    Visit_Result CMediaTemplateVisitorInterpreter::Visit(const Class* node)            \
    {                                                                                  \
        return VisitElement(node, ElementKind, true);                                  \
    }                                                                                  \
    Visit_Result CMediaTemplateVisitorInterpreter::Visit(Class* node)                  \
    {                                                                                  \
        return VisitElement(node, ElementKind, false);                                 \
    }

VN_INTERPRETED_ELEMENT(VisitMediaTemplate, CMediaTemplate, Element_Preset)
VN_INTERPRETED_ELEMENT(VisitMediaTemplateVideoStream, CMediaTemplateVideoStream, Element_VideoStream)
VN_INTERPRETED_ELEMENT(VisitMediaTemplateVideoCompression, CMediaTemplateVideoCompression, Element_VideoCompression)
VN_INTERPRETED_ELEMENT(VisitMediaTemplateAudioStream, CMediaTemplateAudioStream, Element_AudioStream)
VN_INTERPRETED_ELEMENT(VisitMediaTemplateAudioCompression, CMediaTemplateAudioCompression, Element_AudioCompression)
VN_INTERPRETED_ELEMENT(VisitMediaTemplateMux, CMediaTemplateMux, Element_Mux)

#undef VN_INTERPRETED_ELEMENT

} // namespace QuarnAV
