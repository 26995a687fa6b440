// The export file types, templates and export files of each format: which
// option set a format uses, how its media template and option set are copied
// into one another, and the export file that configures one run.
#pragma once

#include "AVUI/ExportFile.h"
#include "AVUI/ExportFileType.h"

#include "export/options/ExportOptions.h"

namespace QuarnAV::UI {

// AVI, MPEG, WAV and QuickTime template files.
class CGraphExportFileType : public CExportFileTypeXML
{
public:
    using CExportFileTypeXML::CExportFileTypeXML;
    using CExportFileTypeXML::CreateExporter;
    // By the media template's type, compared with letter case.
    CExportTemplate* CreateExporter(CMediaTemplate* preset) override;
};

class CGraphExportTemplate : public CExportTemplate
{
public:
    using CExportTemplate::CExportTemplate;
    CString GetName() const override;
    CString GetEstimatedSize(const CTDur& length) const override;
    CString GetInfo() const override;
    CExportProgressDlg* CreateExportProgessDlg(CExportFile& file) override;
};

#define VN_DECLARE_GRAPH_TEMPLATE(Name)                                                            \
    class Name : public CGraphExportTemplate                                                       \
    {                                                                                              \
    public:                                                                                        \
        Name(CMediaTemplate& preset, CExportConfig* config);                                       \
        CString GetEstimatedSize(const CTDur& length) const override;                              \
        CString GetInfo() const override;                                                          \
        CExportFile* CreateExportFile(const CString& path) override;                               \
        void UpdateFromExportOptions() override;                                                   \
        void SetExportOptions() const override;                                                    \
    };

VN_DECLARE_GRAPH_TEMPLATE(CGraphExportTemplateAviBase)
VN_DECLARE_GRAPH_TEMPLATE(CGraphExportTemplateMainConceptMpgBase)
VN_DECLARE_GRAPH_TEMPLATE(CGraphExportTemplateWavBase)
VN_DECLARE_GRAPH_TEMPLATE(CGraphExportTemplateMovBase)
VN_DECLARE_GRAPH_TEMPLATE(CGraphExportTemplateWmvBase)
#undef VN_DECLARE_GRAPH_TEMPLATE

// Windows Media video, or sound alone for a "WMA" template.
class CGraphExportTemplateWmv : public CGraphExportTemplateWmvBase
{
public:
    using CGraphExportTemplateWmvBase::CGraphExportTemplateWmvBase;
    CGraphOptionPages* CreateOptionPages() override;
};

class CGraphExportTemplateMov : public CGraphExportTemplateMovBase
{
public:
    using CGraphExportTemplateMovBase::CGraphExportTemplateMovBase;
    CGraphOptionPages* CreateOptionPages() override;
};

class CGraphExportTemplateAvi : public CGraphExportTemplateAviBase
{
public:
    using CGraphExportTemplateAviBase::CGraphExportTemplateAviBase;
    CGraphOptionPages* CreateOptionPages() override;
};

class CGraphExportTemplateMainConceptMpg : public CGraphExportTemplateMainConceptMpgBase
{
public:
    using CGraphExportTemplateMainConceptMpgBase::CGraphExportTemplateMainConceptMpgBase;
    CGraphOptionPages* CreateOptionPages() override;
};

class CGraphExportTemplateWav : public CGraphExportTemplateWavBase
{
public:
    using CGraphExportTemplateWavBase::CGraphExportTemplateWavBase;
    CGraphOptionPages* CreateOptionPages() override;
};

// An export run of a format: a fresh option set from the media template,
// writing to the export file's working name, handed to the engine.
class CGraphExportFile : public CExportFile
{
public:
    using CExportFile::CExportFile;
    bool ConfigureExport() override;
    virtual CExportOptions* CreateOptions() const = 0;
    virtual long ConfigureGraph(CGraphOptions* options);
};

#define VN_DECLARE_GRAPH_FILE(Name)                                                                \
    class Name : public CGraphExportFile                                                           \
    {                                                                                              \
    public:                                                                                        \
        using CGraphExportFile::CGraphExportFile;                                                  \
        CExportOptions* CreateOptions() const override;                                            \
        long ConfigureGraph(CGraphOptions* options) override;                                      \
    };

VN_DECLARE_GRAPH_FILE(CGraphExportFileAvi)
VN_DECLARE_GRAPH_FILE(CGraphExportFileMainConceptMpg)
VN_DECLARE_GRAPH_FILE(CGraphExportFileWav)
VN_DECLARE_GRAPH_FILE(CGraphExportFileMov)
VN_DECLARE_GRAPH_FILE(CGraphExportFileWmv)
#undef VN_DECLARE_GRAPH_FILE

} // namespace QuarnAV::UI
