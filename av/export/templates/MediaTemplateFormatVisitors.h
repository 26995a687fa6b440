// The interpreter visitor of each export file type: which interpreter handles
// which element of its presets. Elements a format does not read are passed
// over. Construct with the writable option set to apply a preset
// (VisitChildren of the preset; VisitMediaTemplate for Windows Media), with
// the const one to fill a preset.
#pragma once

#include "export/templates/MediaTemplateVisitorInterpreter.h"

namespace QuarnAV {

#define VN_DECLARE_FORMAT_VISITOR(Name)                                                            \
    class Name : public CMediaTemplateVisitorInterpreter                                           \
    {                                                                                              \
    public:                                                                                        \
        Name(CGraphOptions* options, bool report) : CMediaTemplateVisitorInterpreter(options, report) {}             \
        Name(const CGraphOptions* options, bool report) : CMediaTemplateVisitorInterpreter(options, report) {}       \
                                                                                                   \
    protected:                                                                                     \
        CMediaTemplateInterpreter* CreateInterpreter(Element element, bool applying) override;     \
    };

VN_DECLARE_FORMAT_VISITOR(CMediaTemplateVisitorAvi)
VN_DECLARE_FORMAT_VISITOR(CMediaTemplateVisitorWav)
VN_DECLARE_FORMAT_VISITOR(CMediaTemplateVisitorWmv)
VN_DECLARE_FORMAT_VISITOR(CMediaTemplateVisitorMov)

#undef VN_DECLARE_FORMAT_VISITOR

// Filling a whole preset also gives it the categories of its MPEG type, so
// that a DVD preset is found under "MPEG2" and "DVD".
class CMediaTemplateVisitorMpg : public CMediaTemplateVisitorInterpreter
{
public:
    CMediaTemplateVisitorMpg(CGraphOptions* options, bool report) : CMediaTemplateVisitorInterpreter(options, report) {}
    CMediaTemplateVisitorMpg(const CGraphOptions* options, bool report) : CMediaTemplateVisitorInterpreter(options, report) {}

    using CMediaTemplateVisitorInterpreter::VisitMediaTemplate;
    Visit_Result VisitMediaTemplate(CMediaTemplate* node) override;

protected:
    CMediaTemplateInterpreter* CreateInterpreter(Element element, bool applying) override;
};

} // namespace QuarnAV
