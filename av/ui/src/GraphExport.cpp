/*
 * Turns media templates into graph exports. A factory picks a template class from the template's
 * type string, and that class moves settings both ways between the media template and the option
 * set kept in the export config. The matching export file then builds a fresh option set of its
 * own, fills it with the working path and the template's values, and hands it to the engine. The
 * formats differ mainly in their visitor, option and builder types, so two macros generate most of
 * their code, and Windows Media departs where its profile must travel with the template.
 */
#include "AVUI/GraphExport.h"

#include "AVUI/ExportInfo.h"
#include "AVUI/ExportOptionPages.h"
#include "AVUI/QuickTimeOptionPages.h"
#include "AVUI/WmOptionPages.h"
#include "AVUI/Module.h"
#include "engine/RenderEngine.h"
#include "export/options/GraphOptionIds.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateFormatVisitors.h"

#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

using namespace ExportInfo;

namespace {

// The option set takes the media template (the template's children walked).
template <class Visitor>
void ApplyChildren(const CMediaTemplate& preset, CGraphOptions* options)
{
    // The template is read and the option set written here, the reverse of FillChildren. A null
    // option set leaves nothing to fill and is skipped.
    if (options)
        Visitor(options, true).VisitChildren(static_cast<const CMediaTemplateObject*>(&preset));
}

// The media template takes the option set.
template <class Visitor>
void FillChildren(CMediaTemplate& preset, const CGraphOptions* options)
{
    // With no option set the template keeps the values it has.
    if (options)
        Visitor(options, true).VisitChildren(static_cast<CMediaTemplateObject*>(&preset));
}

} // namespace

// The type string must match exactly, since the CString comparison is case-sensitive: "avi" finds
// no exporter. WMV and WMA share one class, which tells them apart later in CreateOptionPages.
// Null comes back for a missing preset as well as for an unknown type, so callers must check the
// result before using it.
CExportTemplate* CGraphExportFileType::CreateExporter(CMediaTemplate* preset)
{
    if (!preset)
        return nullptr;
    const CString& type = preset->GetType();
    if (type == L"AVI")
        return new CGraphExportTemplateAvi(*preset, GetExportConfig());
    if (type == L"MPG")
        return new CGraphExportTemplateMainConceptMpg(*preset, GetExportConfig());
    if (type == L"WAV")
        return new CGraphExportTemplateWav(*preset, GetExportConfig());
    if (type == L"MOV")
        return new CGraphExportTemplateMov(*preset, GetExportConfig());
    if (type == L"WMV" || type == L"WMA")
        return new CGraphExportTemplateWmv(*preset, GetExportConfig());
    return nullptr;
}

// ---------------------------------------------------------------------------
// Templates

CString CGraphExportTemplate::GetName() const
{
    return GetMediaTemplate().GetName();
}

// Fallback that ignores the length, as this class has no size builder. The classes generated below
// define their own version. The text is empty if the resource string cannot be loaded.
CString CGraphExportTemplate::GetEstimatedSize(const CTDur&) const
{
    CResourceScope scope;
    return ResourceString(IDS_AVUI_UNKNOWN);
}

CString CGraphExportTemplate::GetInfo() const
{
    return L"Info";
}

CExportProgressDlg* CGraphExportTemplate::CreateExportProgessDlg(CExportFile& file)
{
    return new CGraphExportProgressDlg(file);
}

// Generates the members that differ by type alone. Given a config, the constructor has it create
// options for the file type Code, so that Fill and Apply later find a set of the matching kind.
// UpdateFromExportOptions uses Fill to bring options into the template, and SetExportOptions uses
// Apply for the way back. Without a config both do nothing. Info and Size are builder classes,
// created as temporaries for a single call.
#define VN_DEFINE_GRAPH_TEMPLATE(Name, Code, File, Fill, Apply, Info, Size)                        \
    Name::Name(CMediaTemplate& preset, CExportConfig* config) : CGraphExportTemplate(preset, config) \
    {                                                                                              \
        if (config)                                                                                \
            config->CreateExportOptions(Code);                                                     \
    }                                                                                              \
    CString Name::GetEstimatedSize(const CTDur& length) const                                      \
    {                                                                                              \
        return Size(CTPos(length.Ticks())).GetEstimatedSize(&GetMediaTemplate(), GetExportConfig()); \
    }                                                                                              \
    CString Name::GetInfo() const                                                                  \
    {                                                                                              \
        return Info().GetInfo(&GetMediaTemplate(), GetExportConfig());                 \
    }                                                                                              \
    CExportFile* Name::CreateExportFile(const CString& path) { return new File(*this, path); }     \
    void Name::UpdateFromExportOptions()                                                           \
    {                                                                                              \
        if (CExportConfig* config = GetExportConfig())                                             \
            Fill(GetMediaTemplate(), config->GetExportOptions());                                  \
    }                                                                                              \
    void Name::SetExportOptions() const                                                            \
    {                                                                                              \
        if (CExportConfig* config = GetExportConfig())                                             \
            Apply(GetMediaTemplate(), config->GetExportOptions());                                 \
    }

namespace {

// The MPEG visitor's visit of the whole template also gives the template the
// categories of the options' MPEG type.
void FillMpeg(CMediaTemplate& preset, const CGraphOptions* options)
{
    if (options)
        CMediaTemplateVisitorMpg(options, true).VisitMediaTemplate(&preset);
}

// A Windows Media template's profile hangs on the template itself: the
// whole template is visited.
void ApplyWm(const CMediaTemplate& preset, CGraphOptions* options)
{
    ApplyWholeWmTemplate(&preset, options);
}

// Counterpart of ApplyWm. VisitMediaTemplate starts at the template itself, so the profile
// attached there is reached, which a walk of the children alone would miss.
void FillWm(CMediaTemplate& preset, const CGraphOptions* options)
{
    if (options)
        CMediaTemplateVisitorWmv(options, true).VisitMediaTemplate(&preset);
}

} // namespace

// These lines define the ...Base classes. The classes that CreateExporter instantiates carry no
// such suffix and get their CreateOptionPages below. MPEG is uneven on purpose of its categories:
// FillMpeg visits the whole template, while the way back needs the children alone.
VN_DEFINE_GRAPH_TEMPLATE(CGraphExportTemplateAviBase, CExportOptions::FileType_Avi, CGraphExportFileAvi,
                         FillChildren<CMediaTemplateVisitorAvi>, ApplyChildren<CMediaTemplateVisitorAvi>,
                         CAviTemplateInfoBuilder, CAviEstimatedSizeBuilder)
VN_DEFINE_GRAPH_TEMPLATE(CGraphExportTemplateMainConceptMpgBase, CExportOptions::FileType_Mpeg,
                         CGraphExportFileMainConceptMpg, FillMpeg, ApplyChildren<CMediaTemplateVisitorMpg>,
                         CMpgTemplateInfoBuilder, CMpgEstimatedSizeBuilder)
VN_DEFINE_GRAPH_TEMPLATE(CGraphExportTemplateWavBase, CExportOptions::FileType_Wav, CGraphExportFileWav,
                         FillChildren<CMediaTemplateVisitorAvi>, ApplyChildren<CMediaTemplateVisitorAvi>,
                         CAviTemplateInfoBuilder, CAviEstimatedSizeBuilder)
VN_DEFINE_GRAPH_TEMPLATE(CGraphExportTemplateMovBase, CExportOptions::FileType_QuickTime, CGraphExportFileMov,
                         FillChildren<CMediaTemplateVisitorMov>, ApplyChildren<CMediaTemplateVisitorMov>,
                         CMovTemplateInfoBuilder, CMovEstimatedSizeBuilder)
VN_DEFINE_GRAPH_TEMPLATE(CGraphExportTemplateWmvBase, CExportOptions::FileType_WindowsMedia, CGraphExportFileWmv,
                         FillWm, ApplyWm, CWmvTemplateInfoBuilder, CWmvEstimatedSizeBuilder)
#undef VN_DEFINE_GRAPH_TEMPLATE

CGraphOptionPages* CGraphExportTemplateAvi::CreateOptionPages()
{
    return new CAviExportOptionPages(GetExportConfig());
}

CGraphOptionPages* CGraphExportTemplateMainConceptMpg::CreateOptionPages()
{
    return new CMpgExportOptionPages(GetExportConfig());
}

CGraphOptionPages* CGraphExportTemplateWav::CreateOptionPages()
{
    return new CWavExportOptionPages(GetExportConfig());
}

CGraphOptionPages* CGraphExportTemplateMov::CreateOptionPages()
{
    return new CQuickTimeExportOptionPages(GetExportConfig());
}

// Both Windows Media types arrive here through the same class, so the type is tested again: "WMA"
// gets the audio pages and anything else the WMV pages.
CGraphOptionPages* CGraphExportTemplateWmv::CreateOptionPages()
{
    if (GetMediaTemplate().GetType() == L"WMA")
        return new CWmaExportOptionPages(GetExportConfig());
    return new CWmvExportOptionPages(GetExportConfig());
}

// ---------------------------------------------------------------------------
// Export files

bool CGraphExportFile::ConfigureExport()
{
    // This set is new for each call and separate from the one in the config, so writing the
    // working path into it leaves the config's options as they were.
    Kernel::CPtr<CExportOptions> options(CreateOptions());
    // Must come before ConfigureGraph, which uses the options without a check of its own.
    if (!options || !GetEngine())
        return false;
    // The options have to be complete before the engine gets them. The return value is not looked
    // at; success is what the engine reports on the next line.
    ConfigureGraph(options.Get());
    return GetEngine()->ConfigureExport(GetTemplate().GetExportConfig(), options.Get());
}

// Common part for all file types, which sets the output path alone. The format classes call it
// first and then add the template's values. The options must not be null.
long CGraphExportFile::ConfigureGraph(CGraphOptions* options)
{
    // The exporter writes the working file; the run puts it in place.
    options->Set(GO_FileName, GetWorkingPathName().GetString());
    return 0;
}

// Generates, for one format, the option class to create and the visitor that fills it. The base
// call supplies the working path and the visitor adds the settings from the template's children.
#define VN_DEFINE_GRAPH_FILE(Name, Options, Visitor)                                               \
    CExportOptions* Name::CreateOptions() const { return new Options; }                            \
    long Name::ConfigureGraph(CGraphOptions* options)                                              \
    {                                                                                              \
        CGraphExportFile::ConfigureGraph(options);                                                 \
        ApplyChildren<Visitor>(GetTemplate().GetMediaTemplate(), options);                         \
        return 0;                                                                                  \
    }

VN_DEFINE_GRAPH_FILE(CGraphExportFileAvi, CAviExportOptions, CMediaTemplateVisitorAvi)
VN_DEFINE_GRAPH_FILE(CGraphExportFileMainConceptMpg, CMpgExportOptions, CMediaTemplateVisitorMpg)
VN_DEFINE_GRAPH_FILE(CGraphExportFileWav, CWavExportOptions, CMediaTemplateVisitorWav)
VN_DEFINE_GRAPH_FILE(CGraphExportFileMov, CQuickTimeExportOptions, CMediaTemplateVisitorMov)
#undef VN_DEFINE_GRAPH_FILE

CExportOptions* CGraphExportFileWmv::CreateOptions() const
{
    return new CWmvExportOptions;
}

// Written out by hand because the macro applies the children alone, and a Windows Media profile
// sits on the template itself.
long CGraphExportFileWmv::ConfigureGraph(CGraphOptions* options)
{
    CGraphExportFile::ConfigureGraph(options);
    ApplyWm(GetTemplate().GetMediaTemplate(), options);
    return 0;
}

} // namespace QuarnAV::UI
