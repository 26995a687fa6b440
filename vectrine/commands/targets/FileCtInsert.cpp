// The insertion commands of the file target: a picture from a file and a
// new embedded object. Neither adds anything itself: each hands a placeable
// to the place tool, which the user clicks or drags into the drawing.
#include "commands/targets/FileCt.h"

#include "importexport/FilterRegistry.h"
#include "importexport/LoadGdiFile.h"
#include "model/pictures/GdiFile.h"
#include "tools/place/Placeable.h"
#include "view/VectrineView.h"

#include <afxdlgs.h>
#include <afxodlgs.h>

#include <memory>

CGdiFile* CFileCt::LoadInsertedPicture(LPCTSTR path)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    // A raster picture by its signature, else a metafile.
    CGdiFile* pPicture = nullptr;
    if (GetFilterRegistry().ImportFile(path, pPicture) && pPicture != nullptr)
        return pPicture;
    return LoadGdiFile(path);
}

void CFileCt::OnInsertPicture()
{
    if (m_pView == nullptr)
        return;
    CString filters;
    GetFilterRegistry().BuildImportFilterString(filters);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filters, m_pView);
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    std::unique_ptr<CGdiFile> picture(LoadInsertedPicture(dialog.GetPathName()));
    if (!picture || picture->GetUnitsPerInch() <= 0)
        return;
    auto* pPlaceable = new CPlaceableGdiFile(picture.release());
    const CSize size = pPlaceable->GetNaturalSize();
    BeginPlace(m_pView, pPlaceable, size.cx, size.cy, 0);
}

void CFileCt::OnInsertObject()
{
    if (m_pView == nullptr || m_pDoc == nullptr)
        return;
    // Create new chosen; no links and no icons.
    COleInsertDialog dialog(IOF_SELECTCREATENEW | IOF_DISABLELINK | IOF_DISABLEDISPLAYASICON, m_pView);
    if (dialog.DoModal() != IDOK)
        return;
    auto* pPlaceable = new CPlaceableOleDo(m_pDoc, dialog);
    const CSize extent = pPlaceable->GetExtent();
    BeginPlace(m_pView, pPlaceable, extent.cx, extent.cy, 0);
}
