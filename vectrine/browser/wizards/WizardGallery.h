// The design-wizard gallery: the categories of the logo catalogue in the
// program's registry and, for the category shown, a thumbnail of each of its
// wizard files. One for the process, filled on first use.
#pragma once

#include "browser/wizards/WizardThumbnail.h"
#include "model/settings/Configurable.h"
#include "model/settings/FileName.h"

#include <afxcoll.h>

#include <memory>
#include <vector>

class CWizardGallery : public CConfigurable
{
public:
    CWizardGallery() = default;
    ~CWizardGallery() override;

    CString GetKeyName() const override { return L"Templates\\Logo"; }
    void LoadFrom(LPCTSTR key) override;
    void SaveTo(LPCTSTR) override {}

    // Shows the category; the one shown already only when forced.
    void SelectCategory(int index, bool force);

    const CStringArray& GetCategories() const { return m_categories; }
    int GetCurrentCategory() const { return m_currentCategory; }
    const CFileName& GetCurrentPath() const { return m_currentPath; }
    int GetThumbnailCount() const { return static_cast<int>(m_thumbnails.size()); }
    const CWizardThumbnail& GetThumbnail(int index) const { return *m_thumbnails[static_cast<size_t>(index)]; }

private:
    void LoadThumbnails();

    CString m_rootKey;
    CFileName m_currentPath;
    CStringArray m_categories;
    int m_currentCategory { -1 };
    std::vector<std::unique_ptr<CWizardThumbnail>> m_thumbnails;
};

// The gallery, made and loaded on first use.
CWizardGallery& GetWizardGallery();
