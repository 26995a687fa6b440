/*
 * Holds two copies of a preset file so that edits can be committed or undone one preset at a time.
 * LoadTemplates reads the master and clones the working copy from it; CommitChanges clones a
 * preset into the master, and RevertChanges copies the master's state back. SaveTemplates writes
 * only the master, and only while the modified flag is set. The two copies are tied together by
 * preset names alone.
 */
#include "export/templates/PersistentMediaTemplates.h"

#include "engine/module/MessageSink.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplates.h"

#include <afx.h>

namespace QuarnAV {

CPersistentMediaTemplates::CPersistentMediaTemplates() = default;

CPersistentMediaTemplates::~CPersistentMediaTemplates()
{
    m_master.reset();
    m_working.reset();
}

// Pointers obtained from GetMediaTemplates are invalid after this.
void CPersistentMediaTemplates::DeleteTemplates()
{
    m_master.reset();
    m_working.reset();
    m_modified = false;
}

CMediaTemplates* CPersistentMediaTemplates::GetMediaTemplates()
{
    return m_working.get();
}

const CMediaTemplates* CPersistentMediaTemplates::GetMediaTemplates() const
{
    return m_working.get();
}

// Looks up the preset's current name, so a renamed preset no longer finds the master it came from.
CMediaTemplate* CPersistentMediaTemplates::FindMasterFromModified(const CMediaTemplate* preset)
{
    return m_master && preset ? m_master->FindTemplate(preset->GetName()) : nullptr;
}

bool CPersistentMediaTemplates::LoadTemplates(LPCWSTR path)
{
    // The old presets go first, so a failed load leaves none rather than the previous ones.
    DeleteTemplates();
    try {
        CString why;
        m_master.reset(CMediaTemplates::Load(path, &why));
        if (m_master)
            m_working.reset(m_master->Clone());
        if (m_master && m_working)
            return true;
        DeleteTemplates();
        if (!why.IsEmpty()) {
            CString text;
            text.Format(L"The export presets in \"%ls\" could not be read: %ls.", path ? path : L"", why.GetString());
            ShowEngineMessage(text, MB_ICONWARNING | MB_OK);
        }
        return false;
    } catch (CException* e) {
        e->Delete();
    } catch (std::bad_alloc&) {
    }
    DeleteTemplates();
    return false;
}

bool CPersistentMediaTemplates::SaveTemplates(LPCWSTR path, bool)
{
    if (!m_master || !m_working)
        return false;
    // Nothing to write counts as success, and the file is not touched.
    if (!m_modified)
        return true;
    try {
        // The flag is cleared only once the file holds the changes.
        if (!m_master->Save(path))
            return false;
        m_modified = false;
        return true;
    } catch (CException* e) {
        e->Delete();
    } catch (std::bad_alloc&) {
    }
    DeleteTemplates();
    return false;
}

bool CPersistentMediaTemplates::CommitChanges(CMediaTemplate* preset)
{
    if (!preset || !m_master)
        return false;
    // Set before cloning, so the master's copy is made from a preset already marked unchanged. The
    // caller's preset is not handed over.
    preset->SetState(CMediaTemplate::State_Unchanged);
    m_master->ReplaceTemplate(preset->Clone());
    m_modified = true;
    return true;
}

bool CPersistentMediaTemplates::RevertChanges(CMediaTemplate* preset)
{
    if (!preset || !m_working)
        return false;
    // A preset that was never committed or loaded has no master and cannot be reverted.
    const CMediaTemplate* master = FindMasterFromModified(preset);
    if (!master)
        return false;
    CMediaTemplate* working = m_working->FindTemplate(preset->GetName());
    if (!working) {
        m_working->AddNewTemplate(master->Clone());
        return true;
    }
    // The old children are removed before the master's are cloned in, otherwise both sets would
    // remain. The cast selects the virtual assignment declared for CMediaTemplateObject.
    working->DeleteChildren();
    static_cast<CMediaTemplateObject&>(*working) = *master;
    for (const CMediaTemplateObject* child = master->GetFirstChild(); child; child = child->GetNextSibling())
        working->AppendChild(CMediaTemplateObject::Clone(child));
    return true;
}

bool CPersistentMediaTemplates::DeleteTemplate(CMediaTemplate* preset)
{
    if (!preset || !m_working)
        return false;
    // The preset may be the very one the first deletion destroys, so its name is copied and a
    // temporary preset carries it through both deletions.
    const CString name = preset->GetName();
    CMediaTemplate byName;
    byName.SetName(name);
    const bool deleted = m_working->DeleteTemplate(&byName);
    if (m_master)
        m_master->DeleteTemplate(&byName);
    m_modified = true;
    return deleted;
}

} // namespace QuarnAV
