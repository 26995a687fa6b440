// The Photo CD filter's two steps: the options dialog for the picture, and
// the gallery of a disc's overview.
#include "dialogs/PcdGalleryDlg.h"
#include "dialogs/PcdOptionsDlg.h"
#include "importexport/filters/PhotoCDFilter.h"
#include "model/base/LibraryLoader.h"

BOOL CPhotoCDFilter::ShowOptions(CLibraryLoader& library, void* image, int& resolution, int& colours)
{
    CPcdOptionsDlg dialog(library, static_cast<HPCD>(image), AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return FALSE;
    resolution = dialog.m_nResolution;
    colours = dialog.m_nFormat;
    return TRUE;
}

BOOL CPhotoCDFilter::ChooseImage(CLibraryLoader& library, LPCTSTR overview, CString& imageName)
{
    CPcdGalleryDlg dialog(library, overview, AfxGetMainWnd());
    if (dialog.DoModal() != IDOK || dialog.GetChosenName().IsEmpty())
        return FALSE;
    imageName = dialog.GetChosenName();
    return TRUE;
}
