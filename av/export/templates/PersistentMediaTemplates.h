// The presets of one template file as the user interface edits them: the
// master copy as the file holds it, and a working copy that the user changes.
// A preset reaches the master (and the file, at the next save) only when it
// is committed or deleted.
#pragma once

#include <afxstr.h>

#include <memory>

namespace QuarnAV {

class CMediaTemplate;
class CMediaTemplates;

class CPersistentMediaTemplates
{
public:
    CPersistentMediaTemplates();
    virtual ~CPersistentMediaTemplates();
    CPersistentMediaTemplates(const CPersistentMediaTemplates&) = delete;
    CPersistentMediaTemplates& operator=(const CPersistentMediaTemplates&) = delete;

    // Discards both copies and reads the file. A file that cannot be read is
    // named, with the reason, through the engine's messages; it is left as it is.
    bool LoadTemplates(LPCWSTR path);
    // Writes the master when something was committed or deleted since the
    // last load or save. A failed write keeps the old file and leaves the
    // changes to be saved.
    bool SaveTemplates(LPCWSTR path, bool unused = false);
    // Copies the working preset into the master, in place of its namesake.
    bool CommitChanges(CMediaTemplate* preset);
    // Gives the working preset back the master's fields and parts, in place,
    // so that whoever holds the preset keeps a valid one.
    bool RevertChanges(CMediaTemplate* preset);
    // Removes the preset's namesakes from both copies.
    bool DeleteTemplate(CMediaTemplate* preset);

    CMediaTemplates* GetMediaTemplates();
    const CMediaTemplates* GetMediaTemplates() const;
    bool IsModified() const { return m_modified; }

protected:
    void DeleteTemplates();
    CMediaTemplate* FindMasterFromModified(const CMediaTemplate* preset);

private:
    std::unique_ptr<CMediaTemplates> m_master;
    std::unique_ptr<CMediaTemplates> m_working;
    bool m_modified { false };
};

} // namespace QuarnAV
