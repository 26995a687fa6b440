/*
 * Reads the wizard catalogue from the user part of the registry: the subkeys of a root key become
 * the sorted categories, and the values of the current category's key become thumbnails. LoadFrom
 * and SelectCategory set the current category and path first and then call LoadThumbnails, which
 * works from those two alone. Each thumbnail opens its own file while it is constructed, so a
 * change of category also reads files.
 */
#include "browser/wizards/WizardGallery.h"

#include "model/base/KArrayG.h"
#include "model/file/KStorage.h"
#include "model/file/SummaryInfo.h"
#include "model/pictures/GdiFile.h"

#include <Common/AppRegistry.h>

#include <vector>

namespace {

QCRegistry& GalleryCatalogue() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

} // namespace

CWizardThumbnail::CWizardThumbnail(const CString& name, const CString& key) : m_name(name)
{
    CString text;
    if (GalleryCatalogue().Get(key, name, text) && !text.IsEmpty())
        m_file.LocateInRegistryDirectory(L"DesignWizardDir", text);
    CString path = m_file.GetPath();
    // A value such as "Star.dat[3]" gives the path "Star.dat".
    if (const int bracket = path.Find(L'['); bracket >= 0)
        path = path.Left(bracket);
    m_file = CFileName(path);
    if (path.IsEmpty())
        return;
    CKStorage storage(path, CKStorage::modeOpen);
    if (!storage.IsOpen())
        return;
    CSummaryInfo summary(L"");
    if (summary.ReadFromStorage(storage))
        m_pPreview.reset(summary.TakeThumbnail());
}

// Defined here because the unique_ptr needs the full CGdiFile type, which the header only
// declares.
CWizardThumbnail::~CWizardThumbnail() = default;

CWizardGallery::~CWizardGallery() = default;

void CWizardGallery::LoadFrom(LPCTSTR key)
{
    m_thumbnails.clear();
    m_categories.RemoveAll();
    m_currentCategory = -1;
    m_rootKey = key;
    std::vector<CString> names;
    GalleryCatalogue().GetKeyList(key, names);
    for (const CString& name : names)
        m_categories.Add(name);
    SortStringArray(m_categories);
    if (m_categories.GetSize() == 0)
        return;
    m_currentCategory = 0;
    m_currentPath = CFileName(m_rootKey + L"\\" + m_categories[0]);
    LoadThumbnails();
}

void CWizardGallery::SelectCategory(int index, bool force)
{
    if (index == m_currentCategory && !force)
        return;
    // A forced call on an empty gallery, with index -1, also ends here.
    if (index < 0 || index >= m_categories.GetSize())
        return;
    m_thumbnails.clear();
    m_currentCategory = index;
    m_currentPath = CFileName(m_rootKey + L"\\" + m_categories[index]);
    LoadThumbnails();
}

void CWizardGallery::LoadThumbnails()
{
    if (m_currentCategory < 0)
        return;
    std::vector<CString> values;
    GalleryCatalogue().GetValueNameList(m_currentPath.GetPath(), values);
    CStringArray names;
    // The unnamed value, names that begin with a dot and "Type" get no thumbnail.
    for (const CString& name : values)
        if (!name.IsEmpty() && name[0] != L'.' && name != L"Type")
            names.Add(name);
    SortStringArray(names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        m_thumbnails.push_back(std::make_unique<CWizardThumbnail>(names[i], m_currentPath.GetPath()));
}

CWizardGallery& GetWizardGallery()
{
    // The gallery is never deleted, so its destructor does not run at process exit.
    static CWizardGallery* gallery = [] {
        auto* made = new CWizardGallery;
        made->Load();
        return made;
    }();
    return *gallery;
}
