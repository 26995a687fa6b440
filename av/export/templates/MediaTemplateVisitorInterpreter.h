// Applies a preset to an option set or fills it from one: each element of the
// preset gets the interpreter its format gives it (CreateInterpreter), which
// handles the element's attributes and embedded XML while its children are
// visited. An element of a read-only preset is applied to the writable set;
// one of a writable preset is filled from the read-only set.
#pragma once

#include "export/templates/MediaTemplateVisitor.h"
#include "export/options/GraphOptions.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

class CMediaTemplateInterpreter;

class CMediaTemplateVisitorInterpreter : public CMediaTemplateVisitor
{
public:
    CMediaTemplateVisitorInterpreter(CGraphOptions* options, bool reportUnmatchedAttributes);
    CMediaTemplateVisitorInterpreter(const CGraphOptions* options, bool reportUnmatchedAttributes);
    ~CMediaTemplateVisitorInterpreter() override;

    Visit_Result VisitMediaTemplateAttribute(const CMediaTemplateAttribute* node) override;
    Visit_Result VisitMediaTemplateAttribute(CMediaTemplateAttribute* node) override;
    Visit_Result VisitMediaTemplates(const CMediaTemplates* node) override;
    Visit_Result VisitMediaTemplates(CMediaTemplates* node) override;
    Visit_Result VisitMediaTemplate(const CMediaTemplate* node) override;
    Visit_Result VisitMediaTemplate(CMediaTemplate* node) override;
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
    Visit_Result VisitMediaTemplateEmbeddedXml(const CMediaTemplateEmbeddedXml* node) override;
    Visit_Result VisitMediaTemplateEmbeddedXml(CMediaTemplateEmbeddedXml* node) override;

    // The elements a preset has; the format visitors make an interpreter for
    // the ones their format reads.
    enum Element {
        Element_Preset,
        Element_VideoStream,
        Element_VideoCompression,
        Element_AudioStream,
        Element_AudioCompression,
        Element_Mux,
    };

protected:
    // The interpreter of an element, or null when the format reads none of
    // it: over the writable set when applying, the read-only set when filling.
    virtual CMediaTemplateInterpreter* CreateInterpreter(Element element, bool applying);
    CGraphOptions* WritableOptions() const { return m_writable.Get(); }
    const CGraphOptions* ReadOnlyOptions() const { return m_readOnly.Get(); }

private:
    template <class Node>
    Visit_Result VisitElement(Node* node, Element element, bool applying);

    CMediaTemplateInterpreter* m_current { nullptr };
    Kernel::CPtr<CGraphOptions> m_writable;
    Kernel::CPtr<CGraphOptions> m_readOnly;
};

} // namespace QuarnAV
