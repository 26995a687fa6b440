/*
 * Keeps the export templates of a file type together with the exporter made from the selected one,
 * and lets a factory choose among file types. Init loads the templates from an XML path and must
 * run before the index-based methods, which look templates up within m_category. m_savedNames
 * links template objects to the names they were last saved under, so that commit, revert and
 * delete can still find the stored entry after a rename. The selected exporter and file type are
 * held as raw pointers and replaced on the next selection, so callers may borrow but not keep
 * them.
 */
#include "AVUI/ExportFileType.h"

#include "export/templates/MTStreamInfoMatch.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateQueries.h"
#include "export/templates/MediaTemplateReadOnlyFlags.h"
#include "export/templates/MediaTemplates.h"

#include <Common/AppUserFile.h>
#include <Common/FileName.h>

namespace QuarnAV::UI {

// ---------------------------------------------------------------------------
// CExportFileTypeInfo

CExportFileTypeInfo& CExportFileTypeInfo::operator=(const CExportFileTypeInfo& other)
{
    // The copy is complete before the target changes, so an exception while copying leaves the
    // target as it was, and self-assignment works without a special case.
    CExportFileTypeInfo copy(other);
    Swap(copy);
    return *this;
}

void CExportFileTypeInfo::Swap(CExportFileTypeInfo& other)
{
    std::swap(m_type, other.m_type);
    std::swap(m_extension, other.m_extension);
    std::swap(m_description, other.m_description);
}

CString CExportFileTypeInfo::GetFilterString() const
{
    CString text;
    // A description of "Movie" with the extension "avi" gives "Movie (*.avi)", so m_extension has
    // to be stored without its dot.
    text.Format(L"%s (*.%s)", m_description.GetString(), m_extension.GetString());
    return text;
}

// ---------------------------------------------------------------------------
// CExportTemplate

CExportTemplate::CExportTemplate(CMediaTemplate& preset, CExportConfig* config) : m_preset(preset), m_config(config) {}

CExportTemplate::~CExportTemplate() = default;

// ---------------------------------------------------------------------------
// CExportFileType

CExportFileType::CExportFileType() : m_config(new CExportConfig) {}

CExportFileType::~CExportFileType()
{
    // SelectExporter hands out this same pointer, so its callers must not delete it.
    delete m_template;
}

CExportTemplate* CExportFileType::SelectExporter(int index)
{
    // A failed creation still drops the previous exporter and sets m_current to -1, so an earlier
    // selection never survives a bad index. SelectFileType below behaves differently and keeps its
    // old object.
    CExportTemplate* made = CreateExporter(index);
    delete m_template;
    m_template = made;
    m_current = made ? index : -1;
    return made;
}

// ---------------------------------------------------------------------------
// CExportFileTypeXML

CExportFileTypeXML::CExportFileTypeXML(const CString& xmlPath) : m_xmlPath(xmlPath) {}

bool CExportFileTypeXML::Init(const wchar_t* category)
{
    m_category = category ? category : L"";
    if (m_xmlPath.IsEmpty())
        return false;
    m_store.LoadTemplates(m_xmlPath);
    // The keys are addresses of templates, so entries from an earlier load must not mix with those
    // of the new one.
    m_savedNames.clear();
    CMediaTemplates* set = m_store.GetMediaTemplates();
    if (!set)
        return false;
    // Just the direct children are visited, and the cast skips those that are not templates.
    for (CMediaTemplateObject* child = set->GetFirstChild(); child; child = child->GetNextSibling())
        if (auto* preset = dynamic_cast<CMediaTemplate*>(child))
            m_savedNames[preset] = preset->GetName();
    return true;
}

// Carries a rename over to the store and to m_savedNames. For a template saved as "A" and now
// called "B", the stored "A" is deleted and the saved name becomes "B". A change of case alone,
// "A" to "a", returns early and alters nothing.
void CExportFileTypeXML::ForgetOldName(CMediaTemplate* preset)
{
    const auto saved = m_savedNames.find(preset);
    CMediaTemplates* set = m_store.GetMediaTemplates();
    if (saved == m_savedNames.end() || !set || saved->second.CompareNoCase(preset->GetName()) == 0)
        return;
    // Only the saved entry goes: a template that took the old name since
    // keeps it.
    if (!set->FindTemplate(saved->second)) {
        // The store is asked with a temporary template that bears the old name, so the live preset
        // is not the object handed over for deletion.
        CMediaTemplate byName;
        byName.SetName(saved->second);
        m_store.DeleteTemplate(&byName);
    }
    saved->second = preset->GetName();
}

CExportFileTypeInfo CExportFileTypeXML::GetFileTypeInfo() const
{
    const CMediaTemplates* set = m_store.GetMediaTemplates();
    if (!set)
        return {};
    return { set->GetName(), set->GetFileExtension(), set->GetFileDescription() };
}

const CMediaTemplate* CExportFileTypeXML::GetTemplate(int index) const
{
    const CMediaTemplates* set = m_store.GetMediaTemplates();
    if (!set || index < 0)
        return nullptr;
    return CMediaTemplateVisitorGetTemplateFromIndex::StaticGetTemplate(set, index, m_category);
}

CMediaTemplate* CExportFileTypeXML::GetTemplate(int index)
{
    CMediaTemplates* set = m_store.GetMediaTemplates();
    if (!set || index < 0)
        return nullptr;
    return CMediaTemplateVisitorGetTemplateFromIndex::StaticGetTemplate(set, index, m_category);
}

// Passes the same category as GetTemplate, so the count and the indexes refer to the same
// selection of templates. Without a loaded set the count is 0.
int CExportFileTypeXML::GetTemplateCount() const
{
    const CMediaTemplates* set = m_store.GetMediaTemplates();
    return set ? CMediaTemplateVisitorGetTemplateCount::StaticGetCount(set, m_category) : 0;
}

CString CExportFileTypeXML::GetTemplateName(int index) const
{
    const CMediaTemplate* preset = GetTemplate(index);
    return preset ? preset->GetName() : CString();
}

// Goes from name to template and from template to index, both within m_category. A null name, a
// missing set and an unknown name all give -1.
int CExportFileTypeXML::GetTemplateIndex(const wchar_t* name) const
{
    const CMediaTemplates* set = m_store.GetMediaTemplates();
    if (!set || !name)
        return -1;
    const CMediaTemplate* preset = CMediaTemplateVisitorGetTemplateFromName::StaticGetTemplate(set, name, m_category);
    if (!preset)
        return -1;
    return CMediaTemplateVisitorGetIndexFromTemplate::StaticGetTemplate(set, preset, m_category);
}

CExportTemplate* CExportFileTypeXML::CreateExporter(int index)
{
    CMediaTemplate* preset = GetTemplate(index);
    return preset ? CreateExporter(preset) : nullptr;
}

bool CExportFileTypeXML::CommitTemplate(int index)
{
    CMediaTemplate* preset = GetTemplate(index);
    if (!preset)
        return false;
    // Has to see the old saved name, so that a rename does not leave the template stored under
    // both names.
    ForgetOldName(preset);
    return m_store.CommitChanges(preset);
}

bool CExportFileTypeXML::RevertTemplate(int index)
{
    CMediaTemplate* preset = GetTemplate(index);
    if (!preset)
        return false;
    // A renamed template finds its saved self under the old name.
    const auto saved = m_savedNames.find(preset);
    if (saved != m_savedNames.end())
        preset->SetName(saved->second);
    return m_store.RevertChanges(preset);
}

// Frees a template from its generic one. Without a generic template the read-only flags are
// cleared; otherwise they are copied from the generic template, whose category is taken over as
// well. If the generic template is not found or its category does not match, the result is false
// and the preset stays unchanged.
bool CExportFileTypeXML::ModifyTemplate(CMediaTemplate* preset)
{
    if (!preset)
        return false;
    if (preset->GetGenericTemplate().IsEmpty()) {
        CClearMediaTemplateReadOnlyFlags clear;
        clear.Traverse(preset, -1);
        return true;
    }
    CMediaTemplates* set = m_store.GetMediaTemplates();
    CMediaTemplate* generic = set ? set->FindTemplate(preset->GetGenericTemplate()) : nullptr;
    if (!generic || !CMediaTemplateVisitorTemplateByCategory::CategoryMatch(m_category, generic->GetCategory()))
        return false;
    CCopyMediaTemplateReadOnlyFlags::StaticCopy(generic, preset);
    preset->SetGenericTemplate(L"");
    preset->SetCategory(generic->GetCategory());
    return true;
}

// Returns the index of the new template, or -1 for a null or empty name, a bad index or a copy
// that the set does not accept.
int CExportFileTypeXML::CopyTemplate(int index, const wchar_t* name)
{
    const CMediaTemplate* source = GetTemplate(index);
    if (!name || !*name || !source)
        return -1;
    CMediaTemplates* set = m_store.GetMediaTemplates();
    if (!set)
        return -1;
    std::unique_ptr<CMediaTemplate> copy(source->Clone());
    copy->SetCustomTemplate(true);
    copy->SetName(name);
    ModifyTemplate(copy.get());
    copy->SetState(CMediaTemplate::State_Unchanged);
    CMediaTemplate* added = copy.get();
    // Until the set accepts the copy, the unique_ptr owns it and frees it on the early return.
    // After that, release() prevents a second delete, and added keeps the address for the steps
    // below.
    if (!set->AddNewTemplate(copy.get()))
        return -1;
    copy.release();
    m_store.CommitChanges(added);
    m_savedNames[added] = added->GetName();
    return CMediaTemplateVisitorGetIndexFromTemplate::StaticGetTemplate(set, added, m_category);
}

bool CExportFileTypeXML::DeleteTemplate(int index)
{
    CMediaTemplate* preset = GetTemplate(index);
    if (!preset)
        return false;
    // The wrapper refers to the template that is about to go.
    if (index == m_current) {
        delete m_template;
        m_template = nullptr;
        m_current = -1;
    }
    // Reads the preset's name and so must run before the store deletes the object. The erase after
    // it keeps a dangling address out of the map.
    ForgetOldName(preset);
    m_savedNames.erase(preset);
    if (!m_store.DeleteTemplate(preset))
        return false;
    // Later templates move down by one: with 5 selected, deleting 2 makes the selection 4. If the
    // selected template itself was deleted, m_current is already -1 and stays so.
    if (index < m_current)
        --m_current;
    return true;
}

bool CExportFileTypeXML::SaveTemplates()
{
    return m_store.SaveTemplates(m_xmlPath, false);
}

// Gives -1 just when no set is loaded. Without a match, or when the match has no index in
// m_category, it falls back to index 0.
int CExportFileTypeXML::FindNearestTemplateIndex(const CVideoStreamInfo& video, const CAudioStreamInfo& audio)
{
    CMediaTemplates* set = m_store.GetMediaTemplates();
    if (!set)
        return -1;
    CMTStreamInfoMatch match;
    match.SetCategory(m_category);
    const CMediaTemplate* best = match.MatchTemplate(set, video, audio, nullptr, false);
    if (!best)
        return 0;
    return std::max(0, CMediaTemplateVisitorGetIndexFromTemplate::StaticGetTemplate(set, best, m_category));
}

// ---------------------------------------------------------------------------
// Factories

CExportFileTypeFactory::CExportFileTypeFactory(const CVideoStreamInfo& video, const CAudioStreamInfo& audio)
    : m_video(video), m_audio(audio)
{
}

CExportFileTypeFactory::~CExportFileTypeFactory()
{
    delete m_fileType;
}

CExportFileTypeInfo CExportFileTypeFactory::GetFileTypeInfo(int index) const
{
    // A temporary file type is made just to be asked, so the selected one stays untouched.
    std::unique_ptr<CExportFileType> type(CreateFileType(index));
    return type ? type->GetFileTypeInfo() : CExportFileTypeInfo();
}

CExportFileType* CExportFileTypeFactory::SelectFileType(int index)
{
    CExportFileType* made = CreateFileType(index);
    // On failure the earlier file type and index stay in place. On success the earlier object is
    // deleted, which ends the life of pointers returned before.
    if (!made)
        return nullptr;
    delete m_fileType;
    m_fileType = made;
    m_current = index;
    return made;
}

CExportFileTypeFactoryXML::CExportFileTypeFactoryXML(const wchar_t* category, const CVideoStreamInfo& video,
                                                     const CAudioStreamInfo& audio)
    : CExportFileTypeFactory(video, audio), m_category(category ? category : L"")
{
}

void CExportFileTypeFactoryXML::AddFileType(const wchar_t* name)
{
    if (!name)
        return;
    // Adding "AVI" and then "avi" keeps the first entry alone, and indexes already given out do
    // not shift.
    for (INT_PTR i = 0; i < m_names.GetSize(); ++i)
        if (m_names[i].CompareNoCase(name) == 0)
            return;
    m_names.Add(name);
}

CString CExportFileTypeFactoryXML::GetFileTypeName(int index) const
{
    return index >= 0 && index < m_names.GetSize() ? m_names[index] : CString();
}

// An empty result stands for a bad index or a failed lookup; a CExportFileTypeXML built with it
// returns false from Init.
CString CExportFileTypeFactoryXML::GetXMLPathName(int index) const
{
    if (index < 0 || index >= m_names.GetSize())
        return CString();
    QCFileName file;
    if (!QCAppUserFile::Instance().GetUserRegFile(m_category, m_names[index], file, nullptr, FALSE))
        return CString();
    return file.GetPathName();
}

} // namespace QuarnAV::UI
