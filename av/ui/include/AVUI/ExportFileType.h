// The model behind the export dialog's choice: a factory lists the file types
// of one template category; a file type owns its template file, loaded into
// the engine's template store, and counts, names, selects, copies, changes,
// deletes, commits, reverts and saves its templates; a template wrapper joins
// one media template to the export configuration and does the per-format work.
#pragma once

#include "engine/time/TPos.h"
#include "export/ExportConfig.h"
#include "export/templates/PersistentMediaTemplates.h"

#include <Kernel/Ptr.h>
#include <afxcoll.h>
#include <afxstr.h>

#include <map>

class CWnd;

namespace QuarnAV {
class CAudioStreamInfo;
class CMediaTemplate;
class CVideoStreamInfo;
}

namespace QuarnAV::UI {

class CExportFile;
class CExportProgressDlg;
class CGraphOptionPages;

class CExportFileTypeInfo
{
public:
    CExportFileTypeInfo() = default;
    CExportFileTypeInfo(const CString& type, const CString& extension, const CString& description)
        : m_type(type), m_extension(extension), m_description(description)
    {
    }
    virtual ~CExportFileTypeInfo() = default;
    CExportFileTypeInfo(const CExportFileTypeInfo&) = default;
    CExportFileTypeInfo& operator=(const CExportFileTypeInfo& other);
    void Swap(CExportFileTypeInfo& other);

    // "Description (*.ext)".
    CString GetFilterString() const;
    const CString& GetType() const { return m_type; }
    void SetType(const CString& type) { m_type = type; }
    const CString& GetFileExtension() const { return m_extension; }
    void SetFileExtension(const CString& extension) { m_extension = extension; }
    const CString& GetFileDescription() const { return m_description; }
    void SetFileDescription(const CString& description) { m_description = description; }

private:
    CString m_type;
    CString m_extension;
    CString m_description;
};

class CExportTemplate
{
public:
    CExportTemplate(CMediaTemplate& preset, CExportConfig* config);
    virtual ~CExportTemplate();
    CExportTemplate(const CExportTemplate&) = delete;
    CExportTemplate& operator=(const CExportTemplate&) = delete;

    virtual const CMediaTemplate& GetMediaTemplate() const { return m_preset; }
    virtual CMediaTemplate& GetMediaTemplate() { return m_preset; }
    virtual CString GetName() const = 0;
    virtual CString GetEstimatedSize(const CTDur& length) const = 0;
    virtual CString GetInfo() const = 0;
    // A new set of the format's option pages (null when it has none).
    virtual CGraphOptionPages* CreateOptionPages() { return nullptr; }
    virtual CExportFile* CreateExportFile(const CString& path) = 0;
    virtual CExportProgressDlg* CreateExportProgessDlg(CExportFile& file) = 0;
    // The media template takes the option set's values.
    virtual void UpdateFromExportOptions() = 0;
    // The option set takes the media template's values.
    virtual void SetExportOptions() const = 0;

    CExportConfig* GetExportConfig() const { return m_config.Get(); }

private:
    CMediaTemplate& m_preset;
    Kernel::CPtr<CExportConfig> m_config;
};

class CExportFileType
{
public:
    CExportFileType();
    virtual ~CExportFileType();
    CExportFileType(const CExportFileType&) = delete;
    CExportFileType& operator=(const CExportFileType&) = delete;

    virtual bool Init(const wchar_t* category) = 0;
    virtual CExportFileTypeInfo GetFileTypeInfo() const = 0;
    virtual int GetCurrentTemplateIndex() const { return m_current; }
    virtual CExportTemplate* GetCurrentTemplate() const { return m_template; }
    virtual bool CommitTemplate(int index) = 0;
    virtual bool RevertTemplate(int index) = 0;
    // The new template's index, -1 when it could not be made.
    virtual int CopyTemplate(int index, const wchar_t* name) = 0;
    virtual bool ModifyTemplate(CMediaTemplate* preset) = 0;
    virtual bool DeleteTemplate(int index) = 0;
    virtual int GetTemplateCount() const = 0;
    virtual CString GetTemplateName(int index) const = 0;
    virtual int GetTemplateIndex(const wchar_t* name) const = 0;
    virtual bool SaveTemplates() = 0;
    virtual int GetSelectedExporterIndex() const { return m_current; }
    // Makes the template at the index current (none for an index without one).
    virtual CExportTemplate* SelectExporter(int index);
    virtual int FindNearestTemplateIndex(const CVideoStreamInfo& video, const CAudioStreamInfo& audio) = 0;
    virtual CExportTemplate* CreateExporter(int index) = 0;

    CExportConfig* GetExportConfig() const { return m_config.Get(); }

protected:
    int m_current { -1 };
    CExportTemplate* m_template { nullptr };
    Kernel::CPtr<CExportConfig> m_config;
};

// A file type over one template file; indexes count the templates of its
// category in file order.
class CExportFileTypeXML : public CExportFileType
{
public:
    explicit CExportFileTypeXML(const CString& xmlPath);

    bool Init(const wchar_t* category) override;
    CExportFileTypeInfo GetFileTypeInfo() const override;
    bool CommitTemplate(int index) override;
    bool RevertTemplate(int index) override;
    int CopyTemplate(int index, const wchar_t* name) override;
    bool ModifyTemplate(CMediaTemplate* preset) override;
    bool DeleteTemplate(int index) override;
    int GetTemplateCount() const override;
    CString GetTemplateName(int index) const override;
    int GetTemplateIndex(const wchar_t* name) const override;
    bool SaveTemplates() override;
    int FindNearestTemplateIndex(const CVideoStreamInfo& video, const CAudioStreamInfo& audio) override;
    CExportTemplate* CreateExporter(int index) override;

    // The per-format wrapper of a media template; null for a type it does not take.
    virtual CExportTemplate* CreateExporter(CMediaTemplate* preset) = 0;
    virtual const CMediaTemplate* GetTemplate(int index) const;
    virtual CMediaTemplate* GetTemplate(int index);

    const CString& GetXMLPath() const { return m_xmlPath; }
    const CString& GetCategory() const { return m_category; }

protected:
    // The store knows a template by its name: a renamed template's saved
    // entry goes under its old name when it is committed or deleted, so
    // that no stale copy stays in the file.
    void ForgetOldName(CMediaTemplate* preset);

    CString m_xmlPath;
    CString m_category;
    CPersistentMediaTemplates m_store;
    std::map<const CMediaTemplate*, CString> m_savedNames;
};

class CExportFileTypeFactory
{
public:
    CExportFileTypeFactory(const CVideoStreamInfo& video, const CAudioStreamInfo& audio);
    virtual ~CExportFileTypeFactory();
    CExportFileTypeFactory(const CExportFileTypeFactory&) = delete;
    CExportFileTypeFactory& operator=(const CExportFileTypeFactory&) = delete;

    virtual bool Init() = 0;
    virtual CString GetPathName() const { return m_path; }
    virtual void SetPathName(const wchar_t* path) { m_path = path ? path : L""; }
    virtual int GetCurrentFileTypeIndex() const { return m_current; }
    virtual CExportFileType* GetCurrentFileType() const { return m_fileType; }
    virtual int GetFileTypeCount() const = 0;
    // A file type made for the question and thrown away; empty texts when
    // none could be made.
    virtual CExportFileTypeInfo GetFileTypeInfo(int index) const;
    // The new current file type; null, keeping the current one, when none
    // could be made.
    virtual CExportFileType* SelectFileType(int index);
    virtual CExportFileType* CreateFileType(int index) const = 0;

    const CVideoStreamInfo& GetVideoFormat() const { return m_video; }
    const CAudioStreamInfo& GetAudioFormat() const { return m_audio; }

private:
    const CVideoStreamInfo& m_video;
    const CAudioStreamInfo& m_audio;
    CString m_path;
    int m_current { -1 };
    CExportFileType* m_fileType { nullptr };
};

// File types named by the user-file registry's section (category) and their
// type names.
class CExportFileTypeFactoryXML : public CExportFileTypeFactory
{
public:
    CExportFileTypeFactoryXML(const wchar_t* category, const CVideoStreamInfo& video, const CAudioStreamInfo& audio);

    bool Init() override { return true; }
    int GetFileTypeCount() const override { return static_cast<int>(m_names.GetSize()); }

    // A name already listed (in any letter case) is not added again.
    virtual void AddFileType(const wchar_t* name);
    // The template file of the file type at the index; empty when none.
    virtual CString GetXMLPathName(int index) const;
    // The template category a type shows; null for all.
    virtual const wchar_t* GetCategory(const wchar_t* type) const = 0;

    CString GetFileTypeName(int index) const;

protected:
    CString m_category;
    CStringArray m_names;
};

} // namespace QuarnAV::UI
