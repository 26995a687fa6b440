// One design-wizard file of the gallery: its name in the catalogue, its file
// and the preview picture its summary information holds.
#pragma once

#include "model/settings/FileName.h"

#include <memory>

class CGdiFile;

class CWizardThumbnail
{
public:
    // The value of the name under the catalogue key names the file (in the
    // design wizards' folder); anything from a "[" on is not part of it.
    CWizardThumbnail(const CString& name, const CString& key);
    virtual ~CWizardThumbnail();

    const CString& GetName() const { return m_name; }
    const CFileName& GetFile() const { return m_file; }
    const CGdiFile* GetPreview() const { return m_pPreview.get(); }

private:
    CString m_name;
    CFileName m_file;
    std::unique_ptr<CGdiFile> m_pPreview;
};
