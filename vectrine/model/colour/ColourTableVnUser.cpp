/*
 * Ties a colour table to one palette file. The constructor settles the path, and without a
 * palettes folder it stays empty, which makes both loading and saving return false. Loading and
 * saving pass through the same archive form, so both have the pointer maps open around the table.
 */
#include "model/colour/ColourTableVnUser.h"

#include "model/settings/Configurable.h"
#include "model/settings/UnreadableCopies.h"

#include <Common/AppUserFile.h>
#include <Kernel/ArchiveMaps.h>

namespace {

constexpr UINT kPaletteBuffer = 4096;

// The table's archive form with the kernel's pointer maps open around it,
// as every palette file is read and written.
class CPaletteArchiveForm : public CObject
{
public:
    explicit CPaletteArchiveForm(CColourTableVn& table) : m_table(table) {}

    void Serialize(CArchive& ar) override
    {
        // Closes the maps even when the table throws. They must be open during a load, because a
        // linked colour of the older form leaves its scheme with them until the load ends.
        struct Maps {
            explicit Maps(CArchive& archive) : ar(archive) { Persist::CArchiveMaps::Instance().OpenArchive(ar); }
            ~Maps() { Persist::CArchiveMaps::Instance().CloseArchive(ar); }
            CArchive& ar;
        } maps(ar);
        m_table.Serialize(ar);
    }

private:
    CColourTableVn& m_table;
};

} // namespace

CColourTableVnUser::CColourTableVnUser(LPCTSTR fileName)
{
    CString folder;
    if (QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, L"PalettesDir", folder, TRUE))
        m_path = QCFileName::Join(folder, fileName);
}

bool CColourTableVnUser::LoadFromFile()
{
    if (m_path.IsEmpty() || !m_path.Exists())
        return false;
    CFile file;
    // Others may read the file meanwhile, nobody write it.
    if (file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite) && ReadFrom(file)) {
        CUnreadableCopies::Forget(m_path.GetPathName());
        return true;
    }
    SetDefaults();
    CUnreadableCopies::NoteFile(m_path.GetPathName());
    return false;
}

bool CColourTableVnUser::ReadFrom(CFile& file)
{
    CPaletteArchiveForm form(*this);
    try {
        CArchive ar(&file, CArchive::load, kPaletteBuffer);
        ar.m_strFileName = file.GetFilePath();
        form.Serialize(ar);
        // Closed inside the try, so an error raised on closing also counts as a failed read.
        ar.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

bool CColourTableVnUser::SaveToFile()
{
    if (m_path.IsEmpty())
        return false;
    // This must come before the write, which would otherwise replace the unreadable file's only
    // copy.
    if (!CUnreadableCopies::SetAsideFile(m_path.GetPathName()))
        return false;
    CPaletteArchiveForm form(*this);
    return m_path.Save(form) != FALSE;
}
