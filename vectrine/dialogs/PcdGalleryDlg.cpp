/*
 * Shows the pictures of a Photo CD overview and turns the selected one into a file name, using
 * functions looked up by name in the library. The constructor opens the overview and hands the
 * same handle to the gallery control, OnControlsReady ties that control to the dialog's list and
 * fills it, and OnOK asks the library for the name. A null m_overview marks an overview that did
 * not open, and the later steps pass over it.
 */
#include "dialogs/PcdGalleryDlg.h"

#include "Vectrine/PictureFiltersRes.h"
#include "dialogs/controls/McGalleryLb.h"
#include "model/base/LibraryLoader.h"

#include <iterator>

namespace {

// Entry is the function pointer type that the name is fetched as, so the two have to agree.
template <typename Entry> Entry GalleryEntry(CLibraryLoader& library, const char* name)
{
    return library.GetEntryAs<Entry>(name);
}

} // namespace

CPcdGalleryDlg::CPcdGalleryDlg(CLibraryLoader& library, LPCTSTR overview, CWnd* pParent)
    : CAnsweredDialog(IDD_PHOTOCD_GALLERY, pParent), m_library(library), m_strOverview(overview ? overview : L"")
{
    // The name goes to the library as it is, never through a code page.
    if (auto open = GalleryEntry<PCDOopen_t>(library, "PCDOopen"); open && open(m_strOverview, &m_overview) != PCD_OK)
        m_overview = nullptr;
    PhotoCdOverviewEntries entries;
    entries.getCount = GalleryEntry<PCDOgetCount_t>(library, "PCDOgetCount");
    entries.setSelect = GalleryEntry<PCDOsetSelect_t>(library, "PCDOsetSelect");
    entries.loadImage = GalleryEntry<PCDOloadImage_t>(library, "PCDOloadImage");
    entries.freeBitmap = GalleryEntry<PCDfreeBitmap_t>(library, "PCDfreeBitmap");
    // Only the object is made here; it gets its window in OnControlsReady.
    m_pGallery = std::make_unique<CMcGalleryLb>(entries, m_overview);
}

// The order matters: the gallery was given the overview handle, so its window and object go before
// the handle is closed.
CPcdGalleryDlg::~CPcdGalleryDlg()
{
    if (m_pGallery && m_pGallery->GetSafeHwnd() != nullptr)
        m_pGallery->DestroyWindow();
    m_pGallery.reset();
    if (m_overview != nullptr)
        if (auto close = GalleryEntry<PCDOclose_t>(m_library, "PCDOclose"))
            close(m_overview);
}

void CPcdGalleryDlg::OnControlsReady()
{
    if (m_pGallery->GetSafeHwnd() == nullptr && !m_pGallery->SubclassDlgItem(IDC_PHOTOCD_THUMBNAILS, this))
        return;
    m_pGallery->LayoutGrid(2, 3);
    if (m_overview == nullptr)
        return;
    if (auto resolution = GalleryEntry<PCDOsetResolution_t>(m_library, "PCDOsetResolution"))
        resolution(m_overview, PCD_OVERVIEW_RESOLUTION);
    int count = 0;
    if (auto getCount = GalleryEntry<PCDOgetCount_t>(m_library, "PCDOgetCount"); getCount && getCount(m_overview, &count) == PCD_OK)
        m_pGallery->AddItems(count);
}

void CPcdGalleryDlg::OnOK()
{
    // The selection is read while the list is still there.
    m_strChosen.Empty();
    // LB_ERR is negative, so a missing list and an empty selection both fail the test below.
    const int selected = m_pGallery->GetSafeHwnd() != nullptr ? m_pGallery->GetCurSel() : LB_ERR;
    auto select = GalleryEntry<PCDOsetSelect_t>(m_library, "PCDOsetSelect");
    auto name = GalleryEntry<PCDOgetFriend_t>(m_library, "PCDOgetFriend");
    wchar_t chosen[64] = {};
    // List items count from 0 and the library's pictures from 1, so item 0 selects picture 1. The
    // name call takes no picture number, so it must follow a successful select. Any failure leaves
    // the chosen name empty though the dialog still ends with OK, and CPhotoCDFilter::ChooseImage
    // treats an empty name as nothing chosen.
    if (m_overview != nullptr && selected >= 0 && select != nullptr && name != nullptr &&
        select(m_overview, selected + 1) == PCD_OK && name(m_overview, chosen, int(std::size(chosen))) == PCD_OK)
        m_strChosen = chosen;
    CAnsweredDialog::OnOK();
}
