// The insertion commands of the file target: a picture from a file and a
// new embedded object. Neither adds anything itself: each hands a placeable
// to the place tool, which the user clicks or drags into the drawing.
#include "commands/targets/FileCt.h"

#include "Vectrine/MenuTargetsRes.h"
#include "browser/FileDialogs.h"
#include "browser/wizards/ImportWiz.h"
#include "dialogs/trace/BitmapTracerDlg.h"

#include "importexport/FilterRegistry.h"
#include "importexport/filters/PhotoCdFiles.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/pictures/GdiFile.h"
#include "model/settings/Preferences.h"
#include "tools/place/Placeable.h"
#include "view/VectrineView.h"

#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <afxdlgs.h>
#include <objbase.h>
#include <vnimaging.h>

#include <cstring>
#include <afxodlgs.h>

#include <algorithm>
#include <memory>

void CFileCt::OnInsertPicture() { InsertPictureFile(true, -1); }

void CFileCt::InsertPictureFile(bool option, int filterIndex)
{
    if (m_pView == nullptr)
        return;
    CImportDlg dialog(m_pView, FALSE);
    dialog.SetShowFilterOptionsBox(FALSE);
    if (filterIndex > 0)
        dialog.m_ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    // The picture the dialog imported for its preview is ours now.
    if (CGdiFile* pPicture = dialog.DetachPicture())
        PlaceImportedPicture(pPicture, option, 100);
}

// The picture wizard: where a picture comes from, asked step by step.

void CFileCt::OnPictureWizard()
{
    if (m_pView == nullptr)
        return;
    CImportWiz wizard(m_pView);
    wizard.m_importFilter = GetLastImportFilterIndex();
    if (wizard.DoModal() != ID_WIZFINISH)
        return;
    FollowPictureWizard(wizard);
}

void CFileCt::FollowPictureWizard(const CImportWiz& wizard)
{
    CPreferences::Wizards().SetImportWizard(wizard.m_dontShowAgain ? FALSE : TRUE);
    switch (wizard.m_source) {
    case CImportWiz::Scanner:
        OnTwainAcquire();
        break;
    case CImportWiz::PictureFile:
        InsertPictureFile(wizard.m_group != 0, wizard.m_importFilter);
        break;
    default:
        OnInsertPhotoCD();
        break;
    }
}

// AutoTrace: a picture traced into shapes.

void CFileCt::OnInsertAutoTrace()
{
    if (m_pView == nullptr)
        return;
    CImportDlg dialog(m_pView, TRUE);
    dialog.SetShowFilterOptionsBox(FALSE);
    if (dialog.DoModal() != IDOK)
        return;
    CString path = dialog.GetPathName();
    // A name typed without an extension takes the chosen type's.
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    if (path.Mid(slash + 1).Find(L'.') < 0 && dialog.m_ofn.lpstrDefExt != nullptr && *dialog.m_ofn.lpstrDefExt != 0)
        path += CString(L".") + dialog.m_ofn.lpstrDefExt;
    TracePicture(path);
}

bool CFileCt::TracePicture(const CString& path)
{
    if (m_pView == nullptr)
        return false;
    QuarnGDI::CLtBitmap picture;
    {
        CWaitCursor wait;
        if (!picture.Load(path, 32))
            return false;
    }
    return CBitmapTracerDlg::TraceAndPlace(m_pView, picture, 0);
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

// Scanning.

namespace {

IMGTWAINAPPID ScannerIdentity(HWND hWnd)
{
    IMGTWAINAPPID identity {};
    identity.uStructSize = sizeof(identity);
    identity.hWnd = hWnd;
    std::strcpy(identity.szManufacturer, "Quarn");
    std::strcpy(identity.szProductFamily, "Vectrine");
    std::strcpy(identity.szVersion, "Version 8.1");
    std::strcpy(identity.szAppName, "Vectrine Application");
    return identity;
}

} // namespace

CSize CFileCt::ScannedSize(LONG width, LONG height, LONG xResolution, LONG yResolution)
{
    const LONG x = xResolution < 1 ? 96 : xResolution;
    const LONG y = yResolution < 1 ? 96 : yResolution;
    return CSize(::MulDiv(width, 72000, x), ::MulDiv(height, 72000, y));
}

// The scanner service chooses its device itself: there is one source to
// choose, and choosing it is opening and closing a session.
void CFileCt::OnTwainSelectSource()
{
    HWND hWnd = m_pView != nullptr ? m_pView->GetSafeHwnd() : nullptr;
    if (!ImgIsTwainAvailable(hWnd))
        return;
    const IMGTWAINAPPID identity = ScannerIdentity(hWnd);
    HIMGTWAINSESSION session = nullptr;
    if (ImgTwainInitSession(&session, &identity) == IMG_SUCCESS)
        ImgTwainEndSession(&session);
}

void CFileCt::OnTwainAcquire()
{
    HWND hWnd = m_pView != nullptr ? m_pView->GetSafeHwnd() : nullptr;
    if (m_pView == nullptr || !ImgIsTwainAvailable(hWnd))
        return;
    const IMGTWAINAPPID identity = ScannerIdentity(hWnd);
    HIMGTWAINSESSION session = nullptr;
    if (ImgTwainInitSession(&session, &identity) != IMG_SUCCESS)
        return;
    IMGBITMAPHANDLE scanned {};
    scanned.uStructSize = sizeof(scanned);
    const int result = ImgTwainAcquire(session, &scanned, nullptr);
    ImgTwainEndSession(&session);
    if (result != IMG_SUCCESS)
        return;
    const CSize size = ScannedSize(scanned.Width, scanned.Height, scanned.XResolution, scanned.YResolution);
    // The scan's rows (24 bits, blue first, top row first) into the drawing's bitmap.
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap(new QuarnGDI::CLtBitmap);
    const bool made = scanned.Data != nullptr && scanned.BitsPerPixel == 24 &&
                      bitmap->Create(scanned.Width, scanned.Height, 24);
    if (made)
        for (LONG y = 0; y < scanned.Height; ++y)
            std::memcpy(bitmap->GetBits(CPoint(0, y)), scanned.Data + static_cast<size_t>(y) * scanned.BytesPerLine,
                        static_cast<size_t>(scanned.Width) * 3);
    ImgFreeBitmap(&scanned);
    if (!made)
        return;
    Kernel::CPtr<CNewBitmapDo> object(new CNewBitmapDo(new QuarnGDI::BitmapResource(bitmap.Get())));
    BeginPlace(m_pView, new CPlaceableBaseDo(object.Get()), size.cx, size.cy, 0);
}

// Pictures of the older graphics library.

void CFileCt::PlaceImportedPicture(CGdiFile* pPicture, bool option, int scale)
{
    std::unique_ptr<CGdiFile> picture(pPicture);
    if (!picture || m_pView == nullptr || picture->GetUnitsPerInch() <= 0)
        return;
    const CRect bounds = picture->GetBounds();
    const int perInch = picture->GetUnitsPerInch();
    const int width = ::MulDiv(bounds.Width(), 72000, perInch);
    const int height = ::MulDiv(bounds.Height(), 72000, perInch);
    auto* pPlaceable = new CPlaceableGdiFile(picture.release());
    pPlaceable->SetByteOption(option);
    pPlaceable->SetIntOption(scale);
    BeginPlace(m_pView, pPlaceable, width, height, 0);
}

// Photo CD.

void CFileCt::OnInsertPhotoCD()
{
    // The user is asked for the disc while its drive is empty.
    CString overview;
    if (!FindPhotoCdOverview(overview))
        return;
    // Through the filter of its extension: the Photo CD filter lets the user
    // pick one of the disc's pictures.
    CGdiFile* pPicture = nullptr;
    if (GetFilterRegistry().ImportFile(overview, pPicture, -1, INT_PTR(0), static_cast<LONG*>(nullptr)) == CFilter::Done && pPicture != nullptr)
        PlaceImportedPicture(pPicture, false, 100);
    else
        delete pPicture;
}

// The sibling 3-D program's objects, where that program is registered.

namespace {

bool FindCubaryClass(CLSID& clsid)
{
    static int known = -1;  // looked up once a run
    static CLSID found {};
    if (known < 0)
        known = SUCCEEDED(::CLSIDFromProgID(L"QuarnCubary", &found)) ? 1 : 0;
    clsid = found;
    return known == 1;
}

} // namespace

void CFileCt::OnInsertCubary()
{
    CLSID clsid;
    if (m_pView == nullptr || m_pDoc == nullptr || !FindCubaryClass(clsid))
        return;
    BeginPlace(m_pView, new CPlaceableOleDo(m_pDoc, clsid, true), 0, 0, 0);
}

void CFileCt::OnUpdateInsertCubary(CCmdUI* pCmdUI)
{
    CLSID clsid;
    pCmdUI->Enable(FindCubaryClass(clsid));
}
